#ifndef LONGTEXTEDITOR_H
#define LONGTEXTEDITOR_H

#include <QPlainTextEdit>

// The cell editor of a text too long for a line editor, which lays a text out as one line
// however long it is: a plain-text editor lays out only the lines it shows. It gives back
// exactly the text it was given, with what the user changed: its line breaks as they were
// ("\n" or "\r\n", also for new ones) and every other character as it is.
class LongTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LongTextEditor(QWidget *parent);

    // Whether the editor gives text back unchanged: a document takes a lone "\r", a mix of
    // line breaks, and its own separators (U+2028, U+2029) as line breaks of its own.
    static bool holdsExactly(const QString &text);

    void setText(const QString &text);
    QString text() const;

private:
    QString lineBreak = QStringLiteral("\n");
};

#endif // LONGTEXTEDITOR_H
