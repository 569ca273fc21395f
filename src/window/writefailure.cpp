/*
 * Tells the user that a cell edit was not written and keeps what was typed within reach. show()
 * chooses by what became of the row: if it is still there, a box and then the editor again; if it
 * is gone, an offer to add the record anew as an undoable step, with the clipboard as the way out
 * when the user declines or the new write fails. The edit itself is kept by the delegate, so
 * forgetUnwritten() comes last on both paths.
 */
#include "writefailure.h"

#include "blockstep.h"
#include "cellvalues.h"
#include "dbaccess.h"
#include "shownrows.h"
#include "tablefocus.h"
#include "trainitemdelegate.h"
#include "undocommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>

#include <memory>
#include <optional>

WriteFailure::WriteFailure(QTableView *table, TrainItemDelegate *editors, UndoCommands *undo,
                           QWidget *window)
    : table(table), editors(editors), undo(undo), window(window)
{
}

void WriteFailure::show(DBAccess *db, const QString &message)
{
    if (db && editors->unwrittenRowGone()) {
        offerToAddAgain(*db, message);
        editors->forgetUnwritten();
        return;
    }
    QMessageBox::critical(window, "ERROR", message, QMessageBox::Ok, QMessageBox::NoButton);
    // Enter tries again, Escape gives up.
    const QModelIndex cell = editors->unwrittenCell();
    // Asked after the box has closed. Without a catalogue, without a valid cell or with another
    // model on the table there is no cell to reopen, and the message is all the user gets.
    if (db && cell.isValid() && cell.model() == table->model()) {
        table->setCurrentIndex(cell);
        table->edit(cell);
    }
    editors->forgetUnwritten();
}

void WriteFailure::offerToAddAgain(DBAccess &db, const QString &message)
{
    const QString typed = editors->unwrittenEdit();
    QMessageBox box(QMessageBox::Warning, "ERROR",
                    message
                        + "\n\nAdd the record again, with what you typed? If not, what you "
                          "typed is put on the clipboard.",
                    QMessageBox::Yes | QMessageBox::No, window);
    box.button(QMessageBox::Yes)->setText("Add Again");
    box.button(QMessageBox::No)->setText("Don't Add");
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::Yes && addAgain(db))
        return;
    keepOnClipboard(typed);
}

bool WriteFailure::addAgain(DBAccess &db)
{
    const QVariantList shown = editors->unwrittenRow();
    const int edited = editors->unwrittenColumn();
    BlockRow row;
    row.added = true;
    for (int column = 0; column < shown.size() && column < TrainColumnCount; ++column) {
        QVariant value = shown.at(column);
        if (column == edited) {
            const std::optional<QVariant> typed
                = TrainItemDelegate::typedValue(column, editors->unwrittenEdit());
            // A text that gives no value for its column ends the attempt before the write, and the
            // caller then puts it on the clipboard.
            if (!typed)
                return false;
            value = *typed;
        }
        row.cells.push_back({fieldOfColumn(column), CellValues::of(value)});
    }
    BlockChange change;
    int listRow = -1;
    try {
        listRow = db.blockWrite().write({row}, change);
    } catch (const DBException &e) {
        QMessageBox::critical(window, "ERROR", QString::fromUtf8(e.getMessage()), QMessageBox::Ok,
                              QMessageBox::NoButton);
        return false;
    }
    undo->push(std::make_unique<BlockStep>("New Record", std::move(change), edited));
    // The record is written by now, so an invalid index just leaves the focus where it is; the
    // result is still true and the clipboard is left alone.
    const QModelIndex cell = ShownRows(table).shown(listRow, edited);
    if (cell.isValid())
        TableFocus(table).toCell(cell.row(), cell.column());
    return true;
}

void WriteFailure::keepOnClipboard(const QString &text)
{
    QApplication::clipboard()->setText(text);
    if (auto *main = qobject_cast<QMainWindow *>(window))
        main->statusBar()->showMessage("What you typed is on the clipboard.", 10000);
}
