#include "longtexteditor.h"

namespace {

// The document's own marks for a frame's start and end.
constexpr char16_t frameStart = 0xfdd0;
constexpr char16_t frameEnd = 0xfdd1;

} // namespace

LongTextEditor::LongTextEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    // Lines as long as the box is wide: a note of one long line is read without scrolling.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

bool LongTextEditor::holdsExactly(const QString &text)
{
    bool crlf = false;
    bool lf = false;
    const int size = text.size();
    const QChar *characters = text.constData();
    for (int index = 0; index < size; ++index) {
        switch (characters[index].unicode()) {
        case '\r':
            if (index + 1 == size || characters[index + 1] != '\n')
                return false;
            crlf = true;
            ++index;
            break;
        case '\n':
            lf = true;
            break;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case frameStart:
        case frameEnd:
            return false;
        default:
            break;
        }
        if (crlf && lf)
            return false;
    }
    return true;
}

void LongTextEditor::setText(const QString &text)
{
    lineBreak
        = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // Not a step the user can undo.
    setPlainText(text);
}

QString LongTextEditor::text() const
{
    // The raw text: toPlainText() would also turn no-break spaces into spaces.
    QString text = document()->toRawText();
    // Between two lines the document keeps U+2029; Shift+Enter puts in U+2028.
    text.replace(QChar::ParagraphSeparator, lineBreak);
    text.replace(QChar::LineSeparator, lineBreak);
    return text;
}
