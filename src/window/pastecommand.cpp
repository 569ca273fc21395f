/*
 * Turns the clipboard's text into one block write on the table. run first offers the paste to a
 * focused text field, then reads the clipboard as a single cell or as a block and hands it to
 * paste. There the values are matched to visible columns and shown rows and converted, all before
 * the database is touched, so a refusal has nothing to take back. After the write, the change it
 * reports becomes the undo step and the focus moves to the first row written.
 */
#include "pastecommand.h"

#include "blockstep.h"
#include "cellvalues.h"
#include "dbaccess.h"
#include "editorpaste.h"
#include "selectiontext.h"
#include "shownrows.h"
#include "tablefocus.h"
#include "trainitemdelegate.h"
#include "traintablemodel.h"
#include "tsvblock.h"
#include "undocommands.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A text field of the window with the focus pastes for itself.
bool pastedIntoField(const QWidget *window)
{
    // isAncestorOf stays within one window, so a focused field in a separate dialog does not
    // count, even if the dialog is a child of this window.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !window->isAncestorOf(focus))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        EditorPaste::into(line);
        return true;
    }
    if (auto *text = qobject_cast<QPlainTextEdit *>(focus)) {
        text->paste();
        return true;
    }
    return false;
}

// The model under the table's proxies.
TrainTableModel *trainModel(const QTableView *table)
{
    QAbstractItemModel *model = table->model();
    // Proxies can be stacked, so this goes down until a model is no proxy. The result is null when
    // there is no model or the last one is of another type.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<TrainTableModel *>(model);
}

QString cellCount(size_t cells)
{
    return cells == 1 ? QString("1 Cell") : QString("%1 Cells").arg(cells);
}

} // namespace

PasteCommand::PasteCommand(QAction *action, QTableView *table, UndoCommands *undo,
                           std::function<DBAccess *()> catalogue, QWidget *window)
    : QObject(window), table(table), undo(undo), catalogue(std::move(catalogue)), window(window)
{
    connect(action, &QAction::triggered, this, &PasteCommand::run);
}

void PasteCommand::run()
{
    if (pastedIntoField(window))
        return;
    DBAccess *db = catalogue();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!db || !table->model() || !data || !data->hasText())
        return;
    // The table's own copy of one cell is that value whole, tabs and line breaks included.
    if (data->hasFormat(SelectionText::cellMimeType))
        paste(*db, {QStringList(data->text())});
    else
        paste(*db, TsvBlock::parse(data->text()));
}

void PasteCommand::paste(DBAccess &db, const std::vector<QStringList> &block)
{
    const QAbstractItemModel *model = table->model();
    if (block.empty() || !model)
        return;
    // Rows may differ in length; the longest decides whether the block fits, and a shorter one
    // simply names fewer cells.
    int width = 0;
    for (const QStringList &values : block)
        width = std::max(width, static_cast<int>(values.size()));

    // The columns from the current one rightwards, as the header shows them.
    const QHeaderView *header = table->horizontalHeader();
    const QModelIndex current = table->currentIndex();
    // Without a current cell the block starts at the top row and the leftmost section.
    const int startRow = current.isValid() ? current.row() : 0;
    const int startVisual = current.isValid() ? header->visualIndex(current.column()) : 0;
    std::vector<int> columns;
    // Walks positions on screen but collects logical columns. With the header showing 2, 0, 1, 3,
    // column 1 hidden and column 0 current, this gives 0 and 3, so a block three values wide is
    // refused.
    for (int visual = startVisual; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    if (width > static_cast<int>(columns.size())) {
        refuse(QString("The pasted rows have %1 values, but only %2 columns are there from the "
                       "current one rightwards.")
                   .arg(width)
                   .arg(columns.size()));
        return;
    }

    const ShownRows shown(table);
    const TrainTableModel *trains = trainModel(table);
    const int shownRows = model->rowCount();
    std::vector<BlockRow> rows;
    rows.reserve(block.size());
    for (size_t r = 0; r < block.size(); ++r) {
        // With 10 rows shown and the current cell in row 8, a block of three fills rows 8 and 9;
        // its third line gets 10, which is past the end, and becomes an added record.
        const int row = startRow + static_cast<int>(r);
        BlockRow written;
        if (row < shownRows) {
            // A row on screen need not have the same number in the model beneath the proxies, so
            // it is translated before the record is looked up.
            written.listRow = shown.listRow(row);
            const TrainRecord *record = trains ? trains->record(written.listRow) : nullptr;
            if (!record)
                return;
            written.id = record->getId();
        } else {
            written.added = true;
        }
        const QStringList &values = block[r];
        for (int c = 0; c < values.size(); ++c) {
            const int column = columns[static_cast<size_t>(c)];
            const std::optional<QVariant> value
                = TrainItemDelegate::typedValue(column, values.at(c));
            // Tests the optional, not the QVariant in it: a null QVariant would still count as a
            // value that was taken.
            if (!value) {
                const QString name = model->headerData(column, Qt::Horizontal).toString();
                // The three strings go in with one arg call; in chained calls a %4 within the
                // pasted text would be taken for a place marker.
                refuse(
                    QString("Row %1, %2: \"%3\" is not taken there. %4.")
                        .arg(row + 1)
                        .arg(name, values.at(c).left(40), TrainItemDelegate::refusalText(column)));
                return;
            }
            written.cells.push_back({fieldOfColumn(column), CellValues::of(*value)});
        }
        rows.push_back(std::move(written));
    }

    BlockChange change;
    int first = -1;
    try {
        first = db.blockWrite().write(rows, change);
    } catch (const DBException &e) {
        // The table shows what the file holds before the user reads why.
        if (TrainTableModel *trains = trainModel(table))
            trains->follow();
        QMessageBox::critical(window, "ERROR", QString::fromUtf8(e.getMessage()), QMessageBox::Ok,
                              QMessageBox::NoButton);
        return;
    }
    const int column = columns.front();
    // std::move is only a cast here: the change is moved from inside make_unique, after cellCount
    // has been read, whatever order the arguments are evaluated in.
    undo->push(std::make_unique<BlockStep>("Paste of " + cellCount(change.cellCount),
                                           std::move(change), column));
    // Built anew because the earlier ShownRows dates from before the write. If the written cell
    // has no valid index in the table, the table as a whole gets the focus.
    const QModelIndex start = ShownRows(table).shown(first, column);
    if (start.isValid())
        TableFocus(table).toCell(start.row(), start.column());
    else
        TableFocus(table).toTable();
}

void PasteCommand::refuse(const QString &text)
{
    QMessageBox::warning(window, "Can't Paste", text + " Nothing was pasted.");
}
