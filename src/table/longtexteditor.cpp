#include "longtexteditor.h"

#include "editorpaste.h"

#include <QMimeData>
#include <QMouseEvent>

namespace {

// The document's own marks for a frame's start and end.
constexpr char16_t frameStart = 0xfdd0;
constexpr char16_t frameEnd = 0xfdd1;

// A document takes some 30 ns a character to build, more for short lines: the first part is
// on the screen within a few milliseconds, and each further part keeps the window answering.
constexpr int firstPart = 64 * 1024;
constexpr int furtherPart = 256 * 1024;

} // namespace

LongTextEditor::LongTextEditor(QWidget *parent) : QPlainTextEdit(parent), loader(this)
{
    // Lines as long as the box is wide: a note of one long line is read without scrolling.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    loader.setInterval(0);
    connect(&loader, &QTimer::timeout, this, [this] { loadMore(furtherPart); });
}

bool LongTextEditor::holdsExactly(const QString &text)
{
    const int size = text.size();
    const char16_t *characters = reinterpret_cast<const char16_t *>(text.constData());
    // Most texts have none of the characters in question: one pass without branches finds out.
    bool special = false;
    for (int index = 0; index < size; ++index) {
        const char16_t character = characters[index];
        special |= (character == '\r')
            | (character >= QChar::LineSeparator && character <= QChar::ParagraphSeparator)
            | (character >= frameStart && character <= frameEnd);
    }
    if (!special)
        return true;
    bool crlf = false;
    bool lf = false;
    for (int index = 0; index < size; ++index) {
        switch (characters[index]) {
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
    // In a text it holds exactly, every carriage return starts a "\r\n".
    lineBreak
        = text.indexOf(QLatin1Char('\r')) >= 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    loader.stop();
    rest = text;
    restStart = 0;
    changedMark = false;
    // Adding the rest is no step the user can undo.
    document()->setUndoRedoEnabled(false);
    clear();
    document()->setModified(false);
    loadMore(firstPart);
}

void LongTextEditor::loadMore(int characters)
{
    // Parts end after a line break, so that they join up as they were (a "\r\n" stays whole);
    // a line longer than a part goes in whole.
    int end = restStart + characters;
    if (end < rest.size()) {
        const int lineEnd = rest.indexOf('\n', end - 1);
        end = lineEnd < 0 ? rest.size() : lineEnd + 1;
    } else {
        end = rest.size();
    }
    const bool changed = document()->isModified();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(rest.mid(restStart, end - restStart));
    document()->setModified(changed);
    restStart = end;
    if (restStart < rest.size()) {
        if (isVisible())
            loader.start();
        return;
    }
    rest.clear();
    restStart = 0;
    loader.stop();
    document()->setUndoRedoEnabled(true);
}

bool LongTextEditor::event(QEvent *event)
{
    // Keys that the table's editors take for themselves (Enter, Escape, Tab) never get here.
    bool changes = false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
        changes = true;
        break;
    case QEvent::MouseButtonRelease:
        // The middle button pastes X11's selection.
        changes = static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton;
        break;
    default:
        break;
    }
    if (changes && isLoading())
        loadMore(rest.size());
    return QPlainTextEdit::event(event);
}

void LongTextEditor::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    if (isLoading())
        loader.start();
}

void LongTextEditor::hideEvent(QHideEvent *event)
{
    loader.stop();
    QPlainTextEdit::hideEvent(event);
}

void LongTextEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // Paste, Cut and Delete on the menu change the text too.
    if (isLoading())
        loadMore(rest.size());
    QPlainTextEdit::contextMenuEvent(event);
}

QString LongTextEditor::text() const
{
    // The raw text: toPlainText() would also turn no-break spaces into spaces.
    QString text = document()->toRawText();
    // Between two lines the document keeps U+2029; Shift+Enter puts in U+2028.
    text.replace(QChar::ParagraphSeparator, lineBreak);
    text.replace(QChar::LineSeparator, lineBreak);
    return isLoading() ? text + rest.mid(restStart) : text;
}

void LongTextEditor::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = EditorPaste::withoutLastBreak(source->text());
    insertPlainText(text);
}
