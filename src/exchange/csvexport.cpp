#include "csvexport.h"

#include "celltext.h"
#include "csvwriter.h"
#include "dbaccess.h"
#include "statement.h"
#include "traincolumns.h"
#include "traintablemodel.h"

#include <QAbstractProxyModel>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// One row of the file, encoded, found by its train_id.
struct EncodedRow
{
    int32_t id;
    size_t offset;
    size_t size;
};

void appendValue(std::string &out, const Statement &row, TrainField field)
{
    const int column = selectIndex(field);
    switch (row.columnType(column)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        // As stored and as the table shows it, whatever its size or sign.
        CsvWriter::appendNumber(out, row.columnInt64(column));
        return;
    case SQLITE_FLOAT:
        // As the table shows it; a number, so never guarded as a formula.
        out.append(numberText(StoredNumber::real(row.columnDouble(column))));
        return;
    default:
        CsvWriter::appendText(out, row.columnTextView(column));
    }
}

} // namespace

CsvExport::CsvExport(DBAccess &db, const QAbstractItemModel &shown, std::vector<int> columns)
    : db(db), shown(shown), columns(std::move(columns))
{
}

std::vector<int> CsvExport::shownIds() const
{
    const QAbstractItemModel *model = &shown;
    std::vector<const QAbstractProxyModel *> proxies;
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    const auto *trains = qobject_cast<const TrainTableModel *>(model);
    std::vector<int> ids;
    if (!trains)
        return ids;
    const int rows = shown.rowCount();
    ids.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        int trainRow = row;
        if (!proxies.empty()) {
            QModelIndex index = shown.index(row, 0);
            for (const QAbstractProxyModel *proxy : proxies)
                index = proxy->mapToSource(index);
            trainRow = index.row();
        }
        if (const TrainRecord *record = trains->record(trainRow))
            ids.push_back(record->getId());
    }
    return ids;
}

bool CsvExport::write(QSaveFile &file, QString &error)
{
    written = 0;
    const std::vector<int> ids = shownIds();
    CsvWriter writer(file);
    if (!writer.open()) {
        error = writer.errorString();
        return false;
    }
    for (const int column : columns)
        writer.addText(shown.headerData(column, Qt::Horizontal).toString().toStdString());
    writer.endRow();

    std::string encoded;
    auto encode = [&](const Statement &row) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                encoded += ',';
            appendValue(encoded, row, fieldOfColumn(columns[i]));
        }
    };
    // A record whose row another program deleted meanwhile is no longer in the file, and a
    // row the table does not show is not written.
    if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end()) {
        // The table in the file's own order: each row written as it is read.
        size_t next = 0;
        db.readStoredRows([&](const Statement &row) {
            const int id = row.columnInt(0);
            while (next < ids.size() && ids[next] < id)
                ++next;
            if (next == ids.size() || ids[next] != id)
                return;
            ++next;
            encoded.clear();
            encode(row);
            writer.addRow(encoded);
            ++written;
        });
    } else {
        // Sorted otherwise: every row encoded once, in one read, then written in the
        // table's order.
        std::vector<EncodedRow> index;
        index.reserve(ids.size());
        db.readStoredRows([&](const Statement &row) {
            const size_t offset = encoded.size();
            encode(row);
            index.push_back({row.columnInt(0), offset, encoded.size() - offset});
        });
        // Kept stable, so that of two rows of one train_id the first counts.
        std::stable_sort(index.begin(), index.end(),
                         [](const EncodedRow &a, const EncodedRow &b) { return a.id < b.id; });
        for (const int id : ids) {
            const auto found = std::lower_bound(
                index.begin(), index.end(), id,
                [](const EncodedRow &row, int32_t wanted) { return row.id < wanted; });
            if (found == index.end() || found->id != id)
                continue;
            writer.addRow(std::string_view(encoded).substr(found->offset, found->size));
            ++written;
        }
    }
    if (!writer.commit()) {
        error = writer.errorString();
        written = 0;
        return false;
    }
    return true;
}
