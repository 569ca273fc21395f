#include "windowkeys.h"

#include "selectiontext.h"
#include "textredokeys.h"
#include "ui_consistra.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>

#include <memory>

namespace {

// The platform's keys for a command with the one the user expects on every platform first,
// so that the menu shows that one.
QList<QKeySequence> keysWith(const QList<QKeySequence> &first, QKeySequence::StandardKey standard)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (auto key = first.crbegin(); key != first.crend(); ++key) {
        keys.removeAll(*key);
        keys.prepend(*key);
    }
    return keys;
}

QList<QKeySequence> keysWith(const QKeySequence &first, QKeySequence::StandardKey standard)
{
    return keysWith(QList<QKeySequence>({first}), standard);
}

} // namespace

WindowKeys::WindowKeys(Ui::Consistra &ui, QMainWindow *window)
    : QObject(window), table(ui.trainTable), window(window)
{
    ui.actionOpen_Database->setShortcuts(QKeySequence::Open);
    ui.actionNew_Database->setShortcut(QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_N));
    ui.actionClose->setShortcuts(keysWith(QKeySequence(Qt::CTRL + Qt::Key_W), QKeySequence::Close));
    // QKeySequence::Quit has no key on Windows; Alt+F4 is the window system's own there.
    ui.actionExit->setShortcuts(keysWith(QKeySequence(Qt::CTRL + Qt::Key_Q), QKeySequence::Quit));
    ui.actionAbout_This_Program->setShortcut(QKeySequence(Qt::Key_F1));
    // The window's shortcuts: a line edit with the focus takes these keys for its own text.
    ui.actionUndo->setShortcuts(QKeySequence::Undo);
    ui.actionRedo->setShortcuts(keysWith(
        {QKeySequence(Qt::CTRL + Qt::Key_Y), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z)},
        QKeySequence::Redo));
    new TextRedoKeys(ui.actionRedo->shortcuts(), window);

    auto *newRecord = new QAction("New Record", window);
    newRecord->setObjectName("actionNew_Record");
    newRecord->setShortcuts(QKeySequence::New);
    window->addAction(newRecord);
    connect(newRecord, &QAction::triggered, ui.pushButton, &QPushButton::click);
    connect(tableKey({Qt::Key_Insert}, "actionInsert_Record"), &QAction::triggered, ui.pushButton,
            &QPushButton::click);
    connect(tableKey({Qt::Key_Delete}, "actionDelete_Records"), &QAction::triggered,
            ui.deleteButton, &QPushButton::click);
    // On the Edit menu too, where they act on a text field that has the focus.
    connect(tableKey(ui.actionCopy_Cells, QKeySequence::keyBindings(QKeySequence::Copy)),
            &QAction::triggered, this, &WindowKeys::copySelection);
    tableKey(ui.actionPaste_Cells, QKeySequence::keyBindings(QKeySequence::Paste));

    // Tab goes on to the buttons; the arrows move between cells.
    table->setTabKeyNavigation(false);
}

QAction *WindowKeys::tableKey(const QList<QKeySequence> &keys, const char *name)
{
    auto *action = new QAction(table);
    action->setObjectName(name);
    return tableKey(action, keys);
}

QAction *WindowKeys::tableKey(QAction *action, const QList<QKeySequence> &keys)
{
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(action);
    return action;
}

void WindowKeys::copySelection()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus); line && window->isAncestorOf(line)) {
        line->copy();
        return;
    }
    if (auto *text = qobject_cast<QPlainTextEdit *>(focus); text && window->isAncestorOf(text)) {
        text->copy();
        return;
    }
    if (!table->model() || !table->selectionModel())
        return;
    const QItemSelection selection = table->selectionModel()->selection();
    const QModelIndex cell = SelectionText::singleCell(*table->model(), selection);
    if (!cell.isValid()) {
        const QString text = SelectionText::of(*table->model(), selection);
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        return;
    }
    // A cell's value alone, as a spreadsheet's cell editor would take it.
    auto data = std::make_unique<QMimeData>();
    data->setText(cell.data(Qt::EditRole).toString());
    data->setData(SelectionText::cellMimeType, QByteArray("1"));
    QApplication::clipboard()->setMimeData(data.release());
}
