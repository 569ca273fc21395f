/*
 * Makes test rows and long texts, and types into, reads and moves within cell editors of several
 * widget classes through the same calls.
 */
#include "editortyping.h"

#include "longtexteditor.h"
#include "threetrains.h"
#include "traincolumns.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QtTest>

QString longText(int n)
{
    const QString piece = QString::fromUtf8("Güterwagen Ölzug 貨車 ");
    // The extra copy covers the remainder: with a piece of 20 UTF-16 units, n = 50 repeats it
    // three times and cuts 60 to 50.
    return piece.repeated(n / piece.size() + 1).left(n);
}

QVector<TrainRow> trainsWith(int column, const QVariant &stored)
{
    return threeTrainsWith(fieldOfColumn(column), stored);
}

void type(QWidget *editor, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString editorText(QWidget *editor)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (auto *long_ = qobject_cast<LongTextEditor *>(editor))
        return long_->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
        return spin->text();
    // Other editors answer through their USER property; a null editor gives an empty string.
    return editor ? editor->metaObject()->userProperty().read(editor).toString() : QString();
}

QColor textColour(const QWidget *editor)
{
    return editor->palette().color(QPalette::Text);
}

void toEnd(QWidget *editor)
{
    // In text of several lines, End alone would stop at the current line's end.
    QTest::keyClick(editor, Qt::Key_End,
                    qobject_cast<LongTextEditor *>(editor) ? Qt::ControlModifier : Qt::NoModifier);
}
