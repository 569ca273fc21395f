/*
 * Puts the clipboard's text into an editable line editor, without its one trailing line break.
 */
#include "editorpaste.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

QString EditorPaste::withoutLastBreak(const QString &text)
{
    if (text.endsWith(QLatin1String("\r\n")))
        return text.left(text.size() - 2);
    if (text.endsWith(QLatin1Char('\n')))
        return text.left(text.size() - 1);
    return text;
}

void EditorPaste::into(QLineEdit *editor)
{
    if (editor->isReadOnly())
        return;
    const QString text = withoutLastBreak(QApplication::clipboard()->text());
    // Inserting an empty text still deletes the selection, as a paste over it would.
    if (!text.isEmpty() || editor->hasSelectedText())
        editor->insert(text);
}
