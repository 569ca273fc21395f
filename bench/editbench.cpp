#include "editbench.h"

#include "benchsupport.h"
#include "openwindow.h"
#include "traintablemodel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTableView>

namespace bench {

// The next Cost for the edited row. SQLite leaves a page alone when a row is written back
// unchanged, and such a commit writes and syncs nothing: every write here stores a value the
// row does not hold yet.
int nextCost()
{
    static int value = 0;
    return ++value & 0xffff;
}

// A cell edit against its floors, in rounds that take turns on one file, so that the time a
// sync takes on a shared disk weighs on all three alike; each figure is its fastest round.
// The edit is one TrainTableModel::setData of a Cost as the view commits it, the window's
// db_updated refreshing the totals (getRecordCount and getTotalCost) from its dataChanged.
// The floors, on a connection of their own: one UPDATE of that column in BEGIN IMMEDIATE ...
// COMMIT; and one UPDATE committed by itself with COUNT and SUM asked fresh from the file.
EditFigures editFigures(int rows, int rounds)
{
    current.reset();
    const QString path = workingCopy(catalogue(rows), "edit");
    OpenWindow open(path);
    TrainTableModel *model = open.model();
    const int row = rows / 2;
    const QModelIndex cost = model->index(row, columnTitled(model, "Cost"));
    // The generated rows have the ids 1, 2, 3 ... in table order.
    const int id = row + 1;
    sqlite3 *bare = nullptr;
    sqliteOk(sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr),
             bare, "open");
    auto run = [bare, id](const char *sql, bool withValues, int expected) {
        sqlite3_stmt *statement = nullptr;
        sqliteOk(sqlite3_prepare_v2(bare, sql, -1, &statement, nullptr), bare, "prepare");
        if (withValues) {
            sqliteOk(sqlite3_bind_int(statement, 1, nextCost()), bare, "bind");
            sqliteOk(sqlite3_bind_int(statement, 2, id), bare, "bind");
        }
        const int result = sqlite3_step(statement);
        const int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        check(result == expected, QString("%1: %2").arg(sql, sqlite3_errmsg(bare)));
        return value;
    };
    auto edit
        = [&] { check(model->setData(cost, nextCost(), Qt::EditRole), "a cell edit failed"); };
    auto transaction = [&] {
        execOk(bare, "BEGIN IMMEDIATE");
        run("UPDATE Trains SET Cost = ? WHERE train_id = ?", true, SQLITE_DONE);
        execOk(bare, "COMMIT");
    };
    int64_t total = 0;
    auto updateCountSum = [&] {
        run("UPDATE Trains SET Cost = ? WHERE train_id = ?", true, SQLITE_DONE);
        total += run("SELECT COUNT( * ) FROM Trains", false, SQLITE_ROW);
        total += run("SELECT SUM( Cost ) FROM Trains", false, SQLITE_ROW);
    };
    auto storedCost = [&] {
        sqlite3_stmt *query = nullptr;
        sqliteOk(sqlite3_prepare_v2(bare, "SELECT Cost FROM Trains WHERE train_id = ?", -1, &query,
                                    nullptr),
                 bare, "prepare");
        const bool read
            = sqlite3_bind_int(query, 1, id) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW;
        const int stored = read ? sqlite3_column_int(query, 0) : -1;
        check(sqlite3_finalize(query) == SQLITE_OK && read, "cannot read the edited row");
        return stored;
    };
    // The window reads what the floors committed before its edits, outside the timing:
    // each edit then runs with nothing else committed.
    auto edits = [&] {
        model->follow();
        settle();
        const double seconds = perCall(20, edit);
        check(storedCost() == model->data(cost, Qt::DisplayRole).toInt(),
              "the edits did not reach the file");
        settle();
        return seconds;
    };
    const std::vector<double> fastest
        = fastestByTurns(rounds,
                         {edits, [&] { return perCall(20, transaction); },
                          [&] { return perCall(5, updateCountSum); }});
    EditFigures figures;
    figures.edit = fastest[0];
    figures.transaction = fastest[1];
    figures.updateCountSum = fastest[2];
    figures.rounds = rounds;
    benchmark::DoNotOptimize(total);
    closeOk(bare);
    return figures;
}

// New Record and Delete Selected change the catalogue: each run gets a fresh copy, and its
// fixed iteration count changes the row count by at most a tenth.
void newRecord(benchmark::State &state, int rows)
{
    current.reset();
    OpenWindow open(workingCopy(catalogue(rows), "new"));
    auto *button = open.window.findChild<QAbstractButton *>("pushButton");
    for (auto _ : state)
        button->click();
    check(open.model()->rowCount() == rows + static_cast<int>(state.iterations()),
          "New Record added no row");
}

// What Delete Selected does once the user answered Yes: the model removes the row of the
// first selected cell (here one in the middle) and the window refreshes its totals.
void deleteSelected(benchmark::State &state, int rows)
{
    current.reset();
    OpenWindow open(workingCopy(catalogue(rows), "delete"));
    TrainTableModel *model = open.model();
    for (auto _ : state)
        model->removeRecord(rows / 2);
    check(model->rowCount() == rows - static_cast<int>(state.iterations()),
          "Delete removed no row");
}

// Qt's own share of a row removal: the same table view over a model that holds nothing
// but its row count.
class BareRowsModel : public QAbstractTableModel
{
public:
    explicit BareRowsModel(int rows) : rows(rows) { }
    int rowCount(const QModelIndex & = QModelIndex()) const override { return rows; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row()) : QVariant();
    }
    void removeOne(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        --rows;
        endRemoveRows();
    }

private:
    int rows;
};

void qtRowRemoval(benchmark::State &state, int rows)
{
    QTableView view;
    BareRowsModel model(rows);
    view.resize(1000, 600);
    view.setModel(&model);
    view.show();
    settle();
    for (auto _ : state)
        model.removeOne(model.rowCount() / 2);
    settle();
}

int editsMode(int edits, const QString &path)
{
    OpenWindow open(workingCopy(path, "strace"));
    TrainTableModel *model = open.model();
    const QModelIndex cost = model->index(model->rowCount() / 2, 2);
    for (int i = 0; i < edits; ++i)
        check(model->setData(cost, i & 0xffff, Qt::EditRole), "a cell edit failed");
    return 0;
}

// The floor of the sync count: the same number of one-column UPDATEs, each committed by
// itself.
int bareEditsMode(int edits, const QString &path)
{
    const std::string copy = workingCopy(path, "strace-bare").toStdString();
    sqlite3 *db = nullptr;
    sqliteOk(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    for (int i = 0; i < edits; ++i) {
        sqlite3_stmt *update = nullptr;
        sqliteOk(sqlite3_prepare_v2(db, "UPDATE Trains SET Cost = ? WHERE train_id = 1", -1,
                                    &update, nullptr),
                 db, "prepare");
        const bool bound = sqlite3_bind_int(update, 1, i & 0xffff) == SQLITE_OK;
        const int result = bound ? sqlite3_step(update) : SQLITE_MISUSE;
        sqlite3_finalize(update);
        check(result == SQLITE_DONE, QString("update: %1").arg(sqlite3_errmsg(db)));
    }
    closeOk(db);
    return 0;
}

} // namespace bench
