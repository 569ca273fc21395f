#include "csvexport.h"

#include "celltext.h"
#include "csvwriter.h"
#include "dbaccess.h"
#include "dbexception.h"
#include "statement.h"
#include "traincolumns.h"
#include "traintablemodel.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace {

void appendValue(CsvBlock &out, sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        // As stored and as the table shows it, whatever its size or sign.
        out.appendNumber(sqlite3_value_int64(value));
        return;
    case SQLITE_FLOAT:
        // As the table shows it; a number, so never guarded as a formula.
        out.append(numberText(StoredNumber::real(sqlite3_value_double(value))));
        return;
    default: {
        // A blob as its bytes, as the table shows it; the length asked after the text.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        // Only where SQLite found no memory for it: never an empty text in its place.
        if (!text)
            throw failure("Can't read from database: %1", sqlite3_errstr(SQLITE_NOMEM));
        out.appendText(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))));
    }
    }
}

} // namespace

// One row of the file, encoded, found by its train_id.
struct CsvExport::EncodedRow
{
    int32_t id;
    size_t offset;
    size_t size;
};

CsvExport::CsvExport(DBAccess &db, const QAbstractItemModel &shown, std::vector<int> columns)
    : db(db), shown(shown), columns(std::move(columns)), ids(shownIds())
{
    for (const int column : this->columns)
        selected.push_back(selectIndex(fieldOfColumn(column)));
    // A record whose row another program deleted meanwhile is no longer in the file, and a
    // row the table does not show is not written. In the file's own order each row is
    // written as it is read; sorted otherwise, every row is encoded once, then written in
    // the table's order.
    inFileOrder
        = std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<int>()) == ids.end();
}

CsvExport::~CsvExport() = default;

std::vector<int> CsvExport::shownIds() const
{
    const QAbstractItemModel *model = &shown;
    std::vector<const QAbstractProxyModel *> proxies;
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(model)) {
        proxies.push_back(proxy);
        model = proxy->sourceModel();
    }
    const auto *trains = qobject_cast<const TrainRows *>(model);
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

bool CsvExport::start(const QString &name, QString &error)
{
    fileName = name;
    restarts = 0;
    whole = !db.readsInParts();
    if (open(error))
        return true;
    openError = error;
    return false;
}

bool CsvExport::open(QString &error)
{
    // A file of its own each time: what an earlier start wrote goes with its file.
    writer.reset();
    file = std::make_unique<QSaveFile>(fileName);
    writer = std::make_unique<CsvWriter>(*file);
    next = 0;
    written = 0;
    encoded.clear();
    index.clear();
    lastId = std::numeric_limits<int64_t>::min();
    version = -1;
    read = false;
    indexed = false;
    if (!writer->open()) {
        error = failure(writer->errorString());
        writer.reset();
        return false;
    }
    for (const int column : columns)
        writer->addText(shown.headerData(column, Qt::Horizontal).toString().toStdString());
    writer->endRow();
    return true;
}

void CsvExport::restart()
{
    // Rows of two moments of the file would mislead: all of them again, of one moment.
    if (++restarts >= 2)
        whole = true;
    open(openError);
}

bool CsvExport::step(const QDeadlineTimer &deadline)
{
    if (!writer)
        return true;
    if (whole && !read) {
        db.readStoredRows([this](const Statement &row) { take(row, row.columnInt64(0)); });
        read = true;
    }
    while (!read) {
        int count = 0;
        int64_t last = lastId;
        const int64_t at = db.readStoredPart(lastId, partRows, [&](const Statement &row) {
            ++count;
            last = row.columnInt64(0);
            take(row, last);
        });
        if (version >= 0 && at != version) {
            restart();
            return !writer;
        }
        version = at;
        lastId = last;
        if (count < partRows)
            read = true;
        else if (deadline.hasExpired())
            return false;
    }
    return inFileOrder || writeSorted(deadline);
}

void CsvExport::take(const Statement &row, int64_t rowId)
{
    // The file's ids fit in 32 bits, as the records' do.
    const int id = static_cast<int>(rowId);
    if (!inFileOrder) {
        const size_t offset = encoded.size();
        encode(row, encoded);
        index.push_back({id, offset, encoded.size() - offset});
        return;
    }
    while (next < ids.size() && ids[next] < id)
        ++next;
    if (next == ids.size() || ids[next] != id)
        return;
    ++next;
    // Straight into the file's buffer.
    encode(row, writer->rowBytes());
    writer->endRow();
    ++written;
}

void CsvExport::encode(const Statement &row, CsvBlock &out) const
{
    for (size_t i = 0; i < selected.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendValue(out, row.columnValue(selected[i]));
    }
}

bool CsvExport::writeSorted(const QDeadlineTimer &deadline)
{
    if (!indexed) {
        // Kept stable, so that of two rows of one train_id the first counts.
        std::stable_sort(index.begin(), index.end(),
                         [](const EncodedRow &a, const EncodedRow &b) { return a.id < b.id; });
        indexed = true;
        next = 0;
    }
    for (size_t done = 1; next < ids.size(); ++next, ++done) {
        if (done % 4096 == 0 && deadline.hasExpired())
            return false;
        const int id = ids[next];
        const auto found = std::lower_bound(
            index.begin(), index.end(), id,
            [](const EncodedRow &row, int32_t wanted) { return row.id < wanted; });
        if (found == index.end() || found->id != id)
            continue;
        writer->addRow(encoded.view().substr(found->offset, found->size));
        ++written;
    }
    return true;
}

bool CsvExport::commit(QString &error)
{
    if (!writer) {
        error = openError;
        return false;
    }
    if (!writer->commit()) {
        error = failure(writer->errorString());
        written = 0;
        return false;
    }
    return true;
}

double CsvExport::progress() const
{
    const double rows = std::max<double>(static_cast<double>(ids.size()), 1);
    if (inFileOrder)
        return read ? 1.0 : static_cast<double>(next) / rows;
    // Reading the whole file, then writing the rows shown.
    return indexed ? 0.5 + 0.5 * static_cast<double>(next) / rows
                   : std::min(0.5, 0.5 * static_cast<double>(index.size()) / rows);
}

bool CsvExport::write(const QString &name, QString &error)
{
    if (!start(name, error))
        return false;
    while (!step(QDeadlineTimer(QDeadlineTimer::Forever))) { }
    return commit(error);
}

QString CsvExport::failure(const QString &reason) const
{
    return QString("Could not write %1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}
