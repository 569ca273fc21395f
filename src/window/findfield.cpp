/*
 * Passes the field's text to the proxy at each change, typed or cleared, then announces it.
 */
#include "findfield.h"

#include "findsortproxy.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

FindField::FindField(QLineEdit *field, FindSortProxy &proxy, QWidget *window) : field(field)
{
    auto *find = new QAction(window);
    find->setObjectName("actionFind");
    find->setShortcut(QKeySequence::Find);
    window->addAction(find);
    connect(find, &QAction::triggered, this, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this, &proxy](const QString &text) {
        // The proxy comes first, so that slots on findChanged already find the new text there.
        proxy.setFindText(text);
        emit findChanged();
    });
}

bool FindField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !field->text().isEmpty()) {
        // Clearing emits textChanged, which empties the proxy's text too; Escape in an empty field
        // passes on.
        field->clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
