#ifndef EDITORPASTE_H
#define EDITORPASTE_H

#include <QString>

class QLineEdit;

// A paste into a cell editor: a spreadsheet's copied cell, and a copied row of the table,
// end in a line break that belongs to no value, and the editor leaves it out.
class EditorPaste
{
public:
    // The text without the one line break ("\n" or "\r\n") it ends in, if any.
    static QString withoutLastBreak(const QString &text);
    // Pastes the clipboard's text so into the line editor, as its own paste does otherwise.
    static void into(QLineEdit *editor);
};

#endif // EDITORPASTE_H
