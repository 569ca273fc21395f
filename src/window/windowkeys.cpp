#include "windowkeys.h"

#include "selectiontext.h"
#include "ui_consistra.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>

namespace {

// The platform's keys for a command with the one the user expects on every platform first,
// so that the menu shows that one.
QList<QKeySequence> keysWith(const QKeySequence &first, QKeySequence::StandardKey standard)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    keys.removeAll(first);
    keys.prepend(first);
    return keys;
}

} // namespace

WindowKeys::WindowKeys(Ui::Consistra &ui, QMainWindow *window)
    : QObject(window), table(ui.trainTable)
{
    ui.actionOpen_Database->setShortcuts(QKeySequence::Open);
    ui.actionNew_Database->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N));
    ui.actionClose->setShortcuts(keysWith(QKeySequence(Qt::CTRL + Qt::Key_W), QKeySequence::Close));
    // QKeySequence::Quit has no key on Windows; Alt+F4 is the window system's own there.
    ui.actionExit->setShortcuts(keysWith(QKeySequence(Qt::CTRL + Qt::Key_Q), QKeySequence::Quit));
    ui.actionAbout_This_Program->setShortcut(QKeySequence(Qt::Key_F1));
    // The window's shortcuts: a line edit with the focus takes these keys for its own text.
    ui.actionUndo->setShortcuts(QKeySequence::Undo);
    ui.actionRedo->setShortcuts(QKeySequence::Redo);

    auto *newRecord = new QAction("New Record", window);
    newRecord->setObjectName("actionNew_Record");
    newRecord->setShortcuts(QKeySequence::New);
    window->addAction(newRecord);
    connect(newRecord, &QAction::triggered, ui.pushButton, &QPushButton::click);
    connect(tableKey({Qt::Key_Insert}, "actionInsert_Record"), &QAction::triggered, ui.pushButton,
            &QPushButton::click);
    connect(tableKey({Qt::Key_Delete}, "actionDelete_Records"), &QAction::triggered,
            ui.deleteButton, &QPushButton::click);
    connect(tableKey(QKeySequence::keyBindings(QKeySequence::Copy), "actionCopy_Cells"),
            &QAction::triggered, this, &WindowKeys::copySelection);

    // Tab goes on to the buttons; the arrows move between cells.
    table->setTabKeyNavigation(false);
}

QAction *WindowKeys::tableKey(const QList<QKeySequence> &keys, const char *name)
{
    auto *action = new QAction(table);
    action->setObjectName(name);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(action);
    return action;
}

void WindowKeys::copySelection()
{
    if (!table->model() || !table->selectionModel())
        return;
    const QString text = SelectionText::of(*table->model(), table->selectionModel()->selection());
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
