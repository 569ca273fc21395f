#ifndef EDITORTYPING_H
#define EDITORTYPING_H

#include "sqlitefile.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVector>

class QWidget;

// n characters of text beyond ASCII, none of them outside the Basic Multilingual Plane, so
// that n is both the count of characters and of QChars.
QString longText(int n);

// The row under test is the middle one; the others show that nothing else is touched.
QVector<TrainRow> trainsWith(int column, const QVariant &stored);

// Types text into the editor key by key, characters beyond Latin-1 included.
void type(QWidget *editor, const QString &text);

// The text an editor shows, whatever kind of widget it is.
QString editorText(QWidget *editor);

// The colour the editor draws its text in.
QColor textColour(const QWidget *editor);

// To the end of the text: End in a line editor, Ctrl+End in a plain-text editor, where End
// ends the line and a line editor leaves Ctrl+End to the view.
void toEnd(QWidget *editor);

#endif // EDITORTYPING_H
