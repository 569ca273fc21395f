/*
 * Watches the whole application's events and turns Redo's keys into a redo of the text field they
 * are typed in. One key press passes the filter twice: first as a ShortcutOverride, claimed for
 * the field, then as the KeyPress that does the redo.
 */
#include "textredokeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A text field of the window's, with what it does for Redo.
QWidget *textField(QObject *object, const QWidget *window)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Fields in other windows, such as dialogs, are left alone.
    if (!widget || !window->isAncestorOf(widget))
        return nullptr;
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
        return widget;
    return nullptr;
}

void redo(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->redo();
    else if (auto *text = qobject_cast<QPlainTextEdit *>(field))
        text->redo();
}

} // namespace

TextRedoKeys::TextRedoKeys(const QList<QKeySequence> &keys, QWidget *window)
    : QObject(window), keys(keys), window(window)
{
    // Filtering at the application also covers cell editors created later.
    qApp->installEventFilter(this);
}

bool TextRedoKeys::isRedoKey(const QKeyEvent &key) const
{
    // Other modifier bits, such as the keypad's, would keep the key from matching the list.
    const Qt::KeyboardModifiers modifiers = key.modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(static_cast<int>(modifiers) | key.key());
    return keys.contains(pressed);
}

bool TextRedoKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    QWidget *field = textField(watched, window);
    // In a read-only field the key stays with the window's Redo.
    if (!field || field->property("readOnly").toBool())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isRedoKey(*key))
        return false;
    // Unless accepted, the key would go on to the shortcuts and might not return as a KeyPress.
    if (type == QEvent::ShortcutOverride) {
        // The key comes to the field, not to the window's Redo.
        event->accept();
        return true;
    }
    // The platform's own key the field handles itself.
    if (key->matches(QKeySequence::Redo))
        return false;
    redo(field);
    return true;
}
