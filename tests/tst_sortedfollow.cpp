// The sorted and found rows against a reference of the test's own: random steps of another
// program (inserts, deletes, scattered changes of any column), the user's edits, Delete, Undo
// and Redo, an import, sorts and finds. After each step the rows shown are the file's rows,
// filtered and sorted again here from what a second connection reads, ties in list order.

#include "dbaccess.h"
#include "fileimage.h"
#include "findsortproxy.h"
#include "history.h"
#include "sqlitefile.h"
#include "steprefused.h"
#include "textfold.h"
#include "textorder.h"
#include "trainimport.h"
#include "traintablemodel.h"
#include "underwine.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// Fewer steps where every step is much slower (a sanitizer build, a Windows build under
// wine), so that the test stays quick there too; the seeds stay.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool slowBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test needs an #if of its own: a compiler without __has_feature could not parse the call if
// it stood in one condition with the defined() check.
constexpr bool slowBuild = true;
#else
constexpr bool slowBuild = false;
#endif
#else
constexpr bool slowBuild = false;
#endif

// The number changes more than the length of a run: randomSteps() draws the import's place from
// this range, so a seed's 40 steps need not be the first 40 of its 200.
int stepsPerSeed()
{
    return slowBuild || !wineVersion().isEmpty() ? 40 : 200;
}

// Picked to make ordering hard: mixed case, accents, an empty mark, and numbers inside text, where
// plain byte order would put M10 before M9. The lists are short, so thousands of rows repeat the
// same values and ties are common.
const QStringList marks {"ATSF", "UP",  "BN",   "cn",    "Érié", "erie",
                         "M9",   "M10", "UP 9", "UP 10", ""};
const QStringList types {"Boxcar", "Flat", "Caboose", "tank", "Hopper"};
const QStringList notes {"note", "Zürich", "ÄBC", "first run", "x"};
// Three of the twelve are empty, so about a quarter of the finds show the whole list again. None
// of the texts above contains zz, so that one empties the table, which the edit and Delete steps
// have to allow for.
const QStringList finds {"", "", "", "up", "m1", "ER", "box", "7", "12", "ü", "note 3", "zz"};

} // namespace

class TestSortedFollow : public QObject
{
    Q_OBJECT

private slots:
    void randomSteps_data();
    void randomSteps();

private:
    QString text(int column);
    QString sqlText(const QString &value) const;
    void otherInserts(SqliteFile &other);
    void otherDeletes(SqliteFile &other, const FileImage &file);
    void otherChanges(SqliteFile &other, const FileImage &file);
    // edited: the step was the user's edit, whose row stays where it is.
    void check(sqlite3 *reader, const QString &what, bool edited = true);
    void checkValues(const FileImage &file, const std::vector<int> &list, const QString &what);

    // The one source of randomness, seeded from the data row, so a failing seed can be run again.
    // Adding or removing a draw anywhere changes everything that follows it.
    std::mt19937 random;
    // Both ends are included, and low must not exceed high. Callers that pick from a list
    // therefore make sure first that it is not empty.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    DBAccess *db = nullptr;
    // Set by randomSteps() to its own local objects, so the helpers may use these pointers only
    // while it runs.
    TrainTableModel *model = nullptr;
    FindSortProxy *proxy = nullptr;
    // Ids of rows the user has edited since the last sort or find. Such a row may stand out of
    // order or no longer match the find, so check() leaves it out of the order comparison.
    std::set<int> own;
    // The file as the previous check() read it. It serves to notice rows that changed since, and
    // as the list of ids the other program may delete or change.
    FileImage last;
    int checks = 0;
};

// For the text columns only: 0 is the mark, 3 the type, and anything else gives a note. Two marks
// in three get a number appended, and types never do, so a sort by type consists mostly of ties.
QString TestSortedFollow::text(int column)
{
    switch (column) {
    case 0:
        return marks[pick(0, marks.size() - 1)] + (pick(0, 2) ? QString::number(pick(0, 30)) : "");
    case 3:
        return types[pick(0, types.size() - 1)];
    default:
        return notes[pick(0, notes.size() - 1)] + ' ' + QString::number(pick(0, 99));
    }
}

// Doubles each quote inside the value, as SQL literals require: it's becomes 'it''s'. The copy is
// there because replace() changes the string it is called on.
QString TestSortedFollow::sqlText(const QString &value) const
{
    return "'" + QString(value).replace('\'', "''") + "'";
}

void TestSortedFollow::otherInserts(SqliteFile &other)
{
    QStringList rows;
    const int count = pick(0, 9) ? pick(1, 30) : pick(100, 300);
    for (int i = 0; i < count; ++i)
        rows << QString("(%1, %2, %3, %4, %5)")
                    .arg(sqlText(text(0)))
                    .arg(pick(0, 2000))
                    .arg(sqlText(text(3)))
                    .arg(pick(0, 500))
                    .arg(sqlText(text(4)));
    // One statement is one commit, so the model meets the whole batch at once. A failure here
    // leaves only this helper; randomSteps() stops after the check() that follows.
    QVERIFY(other.exec("INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) VALUES "
                       + rows.join(',')));
}

void TestSortedFollow::otherDeletes(SqliteFile &other, const FileImage &file)
{
    if (file.empty())
        return;
    std::vector<int> ids;
    for (const auto &entry : file)
        ids.push_back(entry.first);
    QStringList gone;
    if (pick(0, 4) == 0) {
        // A block of neighbours.
        const int first = pick(0, static_cast<int>(ids.size()) - 1);
        for (int i = first; i < std::min<int>(first + pick(10, 200), ids.size()); ++i)
            gone << QString::number(ids[static_cast<size_t>(i)]);
    } else {
        // Scattered rows, drawn with possible repeats. A repeated id does no harm inside IN, so up
        // to 40 rows go.
        for (int i = pick(1, 40); i > 0; --i)
            gone << QString::number(ids[static_cast<size_t>(pick(0, int(ids.size()) - 1))]);
    }
    QVERIFY(other.exec("DELETE FROM Trains WHERE train_id IN (" + gone.join(',') + ")"));
}

void TestSortedFollow::otherChanges(SqliteFile &other, const FileImage &file)
{
    if (file.empty())
        return;
    std::vector<int> ids;
    for (const auto &entry : file)
        ids.push_back(entry.first);
    // Mostly the sort column, scattered, in one commit.
    const int sortColumn = proxy->sortColumn();
    QStringList updates {"BEGIN"};
    const int every = pick(4, 30);
    // Takes every n-th id from a random start: with every at 10 and a start of 3, the ids at
    // places 3, 13, 23 and so on. In a list shorter than the start nothing is updated and the
    // transaction is empty.
    for (size_t i = static_cast<size_t>(pick(0, every - 1)); i < ids.size();
         i += static_cast<size_t>(every)) {
        const int column = pick(0, 2) && sortColumn >= 0 ? sortColumn : pick(0, 4);
        // In the table's column order, where Cost comes before Type. The INSERT statements in this
        // test name Type first, so their values are lined up differently.
        const QString name
            = QStringList {"Reporting_Mark", "Road_Num", "Cost", "Type", "Notes"}[column];
        const QString value = column == 1 ? QString::number(pick(0, 2000))
            : column == 2                 ? QString::number(pick(0, 500))
                                          : sqlText(text(column));
        updates << QString("UPDATE Trains SET %1 = %2 WHERE train_id = %3")
                       .arg(name, value)
                       .arg(ids[i]);
    }
    updates << "COMMIT";
    QVERIFY(other.exec(updates.join(';')));
}

// Compares the model's own rows, before any find or sort, with the file. check() has already made
// sure that each id in list is in file, which at() relies on. Cells are compared by hand and a
// message is built only for a mismatch, since QCOMPARE on every cell would be slow.
void TestSortedFollow::checkValues(const FileImage &file, const std::vector<int> &list,
                                   const QString &what)
{
    for (size_t row = 0; row < list.size(); ++row) {
        const FileRow &stored = file.at(list[row]);
        for (int column = 0; column < TrainColumnCount; ++column) {
            const QString cell
                = model->data(model->index(static_cast<int>(row), column), Qt::EditRole).toString();
            const QString expected = QString::fromStdString(stored.cell(column));
            if (cell != expected)
                QFAIL(qPrintable(QString("%1: train_id %2 shows %3 for %4")
                                     .arg(what)
                                     .arg(list[row])
                                     .arg(cell, expected)));
        }
    }
}

// Works in a fixed order: let a running find end, read the file, drop ids from own that no longer
// qualify, compare the list, then build the expected rows and compare the table. It returns at the
// first failure, so callers must ask currentTestFailed() before they go on.
void TestSortedFollow::check(sqlite3 *reader, const QString &what, bool edited)
{
    // A find runs in steps on the event loop: until it is done.
    QElapsedTimer waited;
    waited.start();
    while (proxy->isFinding() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QVERIFY(!proxy->isFinding());
    const FileImage file = readFile(reader);
    // Rows gone, and rows whose values another hand changed, are the user's own no longer.
    for (auto it = own.begin(); it != own.end();) {
        // Example: the user edits train 12, and edited keeps it in own although its values differ
        // from last. If the other program then changes train 12, was and is differ in a step that
        // is no edit, so it is dropped and must stand where it sorts.
        const auto was = last.find(*it);
        const auto is = file.find(*it);
        const bool same
            = is != file.end() && (edited || (was != last.end() && was->second == is->second));
        it = same ? std::next(it) : own.erase(it);
    }

    // The list holds the file's rows; every few steps, each with the file's values.
    std::vector<int> list;
    for (int row = 0; row < model->rowCount(); ++row) {
        const int id = model->record(row)->getId();
        if (!file.count(id))
            QFAIL(qPrintable(QString("%1: train_id %2 is not in the file").arg(what).arg(id)));
        list.push_back(id);
    }
    // The loop has shown that the listed ids are in the file; the equal size catches rows the list
    // lacks.
    QCOMPARE(list.size(), file.size());
    if (++checks % 4 == 0) {
        checkValues(file, list, what);
        if (QTest::currentTestFailed())
            return;
    }

    // The reference: found, then sorted by the column's value, ties in list order.
    const std::string needle = TextFold::of(proxy->findText().toStdString());
    const int column = proxy->sortColumn();
    // Road number and cost are compared as numbers, so 9 comes before 10. A sort column of -1
    // skips the sort below and leaves the found rows in list order.
    const bool numbers = column == 1 || column == 2;
    std::vector<int> expected;
    for (int id : list) {
        const FileRow &row = file.at(id);
        // An empty needle matches each row. Otherwise one cell is enough, numbers included, and
        // both sides are folded before they are compared.
        bool holds = needle.empty();
        for (int cell = 0; cell < TrainColumnCount && !holds; ++cell)
            holds = TextFold::of(row.cell(cell)).find(needle) != std::string::npos;
        if (holds)
            expected.push_back(id);
    }
    if (column >= 0) {
        const bool down = proxy->sortOrder() == Qt::DescendingOrder;
        // Each row's key once, by its place in expected.
        std::vector<qint64> number(expected.size());
        // The stored text follows its order key, so two texts with equal keys but different bytes
        // still have a definite order. Only identical texts are ties.
        std::vector<std::pair<std::string, std::string>> key(expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const FileRow &row = file.at(expected[i]);
            if (numbers)
                number[i] = row.numbers[column];
            else
                key[i] = {TextOrder::key(row.cells[column]), row.cells[column]};
        }
        std::vector<size_t> order(expected.size());
        std::iota(order.begin(), order.end(), size_t {0});
        // Descending order turns the comparison round instead of reversing the result, so ties
        // keep list order both ways. Costs 20, 5, 20 on trains 3, 4, 8 give 3, 8, 4 going down;
        // reversing the ascending result would give 8, 3, 4.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            if (numbers)
                return down ? number[a] > number[b] : number[a] < number[b];
            return down ? key[a] > key[b] : key[a] < key[b];
        });
        std::vector<int> sortedIds;
        for (size_t i : order)
            sortedIds.push_back(expected[i]);
        expected.swap(sortedIds);
    }

    // The user's own edited rows stay where they were; every other row is where it belongs.
    std::vector<int> shown;
    // Summed over the rows shown, edited ones included, before those are taken out of the
    // comparison below. The amounts come from the file, so a total the proxy failed to update
    // shows up at the end.
    qint64 cost = 0;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const int id = model->record(proxy->mapToSource(proxy->index(row, 0)).row())->getId();
        shown.push_back(id);
        cost += file.at(id).cost;
    }
    // An edit may leave a row that the find no longer matches, yet it has to stay in the table
    // until the next sort or find.
    for (int id : own) {
        if (std::find(shown.begin(), shown.end(), id) == shown.end())
            QFAIL(qPrintable(what + ": an edited row left the table"));
    }
    // True for ids that are in own, which are the ones remove_if takes out of both lists. What
    // remains must agree row by row.
    const auto notOwn = [&](int id) { return own.count(id) != 0; };
    shown.erase(std::remove_if(shown.begin(), shown.end(), notOwn), shown.end());
    expected.erase(std::remove_if(expected.begin(), expected.end(), notOwn), expected.end());
    if (shown != expected) {
        // Finds the first place where the lists part and reports four pairs from there, shown id
        // before expected id, with -1 past the end of a list.
        size_t at = 0;
        while (at < shown.size() && at < expected.size() && shown[at] == expected[at])
            ++at;
        QString near;
        for (size_t i = at; i < at + 4; ++i)
            near += QString(" %1/%2")
                        .arg(i < shown.size() ? shown[i] : -1)
                        .arg(i < expected.size() ? expected[i] : -1);
        QFAIL(qPrintable(QString("%1: the rows shown differ from row %2 on (sorted by %3)")
                             .arg(what)
                             .arg(at)
                             .arg(column)
                         + near));
    }
    QCOMPARE(proxy->shownCost(), cost);
    // Replaced only after everything above has used the previous image, so the next call compares
    // against this one.
    last = file;
}

void TestSortedFollow::randomSteps_data()
{
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 20; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestSortedFollow::randomSteps()
{
    QFETCH(unsigned, seed);
    random.seed(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("catalogue.db");
    makeCatalogue(path);
    SqliteFile other(path);
    // The other program's commits need not reach the disk for this test.
    QVERIFY(other.exec("PRAGMA synchronous = OFF"));
    {
        QStringList rows;
        // Most seeds small, a few large: the steps matter more than the rows.
        for (int i = seed % 7 == 0 ? pick(4000, 5000) : pick(2000, 2300); i > 0; --i)
            rows << QString("(%1, %2, %3, %4, %5)")
                        .arg(sqlText(text(0)))
                        .arg(pick(0, 2000))
                        .arg(sqlText(text(3)))
                        .arg(pick(0, 500))
                        .arg(sqlText(text(4)));
        QVERIFY(other.exec("INSERT INTO Trains (Reporting_Mark, Road_Num, Type, Cost, Notes) "
                           "VALUES "
                           + rows.join(',')));
    }
    sqlite3 *reader = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY,
                             nullptr),
             SQLITE_OK);
    // QVERIFY and QCOMPARE return early on failure, so the connection is closed by a guard and not
    // at the end of the function.
    const auto closeReader = qScopeGuard([&] { sqlite3_close_v2(reader); });

    // The model reads through access and the proxy reads the model. Declared in this order, they
    // are destroyed in reverse, each before what it depends on.
    DBAccess access(QFile::encodeName(path).constData(), false);
    TrainTableModel trains(&access, nullptr);
    FindSortProxy rows;
    rows.setSourceModel(&trains);
    // Fatal: QtTest's reporting formats every value it compares, which at thousands of rows
    // and a walk of them all at each announcement would take minutes.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    History history;
    access.setRecorder(&history);
    db = &access;
    model = &trains;
    proxy = &rows;
    // The same test object runs all twenty seeds, so ids and file contents from the previous seed
    // have to be cleared before the first check.
    own.clear();
    last.clear();
    rows.sort(pick(0, 4), pick(0, 1) ? Qt::AscendingOrder : Qt::DescendingOrder);
    check(reader, "open");

    const int steps = stepsPerSeed();
    // One step is always an import, whatever the seed draws; kind 7 can also come up by chance in
    // other steps.
    const int importAt = pick(0, steps - 1);
    for (int step = 0; step < steps; ++step) {
        const int kind = step == importAt ? 7 : pick(0, 12);
        // Nothing has written to the file since the last check, so these ids are current. The
        // reference stays good until check() stores the next image.
        const FileImage &before = last;
        QString what = QString("step %1 ").arg(step);
        bool edited = false;
        switch (kind) {
        case 0:
            what += "other's inserts";
            otherInserts(other);
            // The model is told to read the other connection's commit here, so the test does not
            // wait for anything to notice it.
            QVERIFY(trains.follow());
            break;
        case 1:
            what += "other's deletes";
            otherDeletes(other, before);
            QVERIFY(trains.follow());
            break;
        case 2:
        case 3:
        case 4:
            what += "other's scattered changes";
            otherChanges(other, before);
            QVERIFY(trains.follow());
            break;
        case 5: {
            if (rows.rowCount() == 0)
                continue;
            // Half the edits in a sorted table aim at the sort column, where a new value would
            // move the row if it were sorted again at once.
            const int column
                = pick(0, 1) && rows.sortColumn() >= 0 ? rows.sortColumn() : pick(0, 4);
            const QModelIndex cell = rows.index(pick(0, rows.rowCount() - 1), column);
            const QVariant value = column == 1 ? QVariant(pick(0, 2000))
                : column == 2                  ? QVariant(pick(0, 500))
                                               : QVariant(text(column));
            what += QString("edit of column %1").arg(column);
            // Taken before setData(), while the index is sure to mean the row about to be edited.
            const int id = trains.record(rows.mapToSource(cell).row())->getId();
            QVERIFY(rows.setData(cell, value, Qt::EditRole));
            own.insert(id);
            edited = true;
            break;
        }
        case 6: {
            if (rows.rowCount() == 0)
                continue;
            std::vector<int> gone;
            const bool block = pick(0, 3) == 0;
            const int first = pick(0, rows.rowCount() - 1);
            const int count = block ? pick(1, rows.rowCount() / 3 + 1) : pick(1, 20);
            for (int i = 0; i < count; ++i) {
                const int row = block ? first + i : pick(0, rows.rowCount() - 1);
                // Translates table rows to list rows before anything is deleted, as the numbers
                // shift afterwards. A block may run past the last row and is cut off there;
                // scattered picks may name a row twice.
                if (row < rows.rowCount())
                    gone.push_back(rows.mapToSource(rows.index(row, 0)).row());
            }
            what += QString("Delete of %1 rows").arg(gone.size());
            // No follow() after this, nor after an import, Undo or Redo: these changes go through
            // access itself, and check() expects the list to hold them already.
            access.deleteRecords(gone);
            break;
        }
        case 7: {
            TrainImport import(access);
            for (int i = pick(10, 300); i > 0; --i) {
                ImportedTrain train;
                train.reportingMark = text(0).toStdString();
                train.roadNumber = static_cast<uint32_t>(pick(0, 2000));
                train.type = text(3).toStdString();
                train.cost = static_cast<uint16_t>(pick(0, 500));
                train.notes = text(4).toStdString();
                import.add(train);
            }
            import.commit();
            what += "import";
            break;
        }
        case 8:
        case 9:
            // The name is read before the step runs, since running it changes which step is next.
            // With nothing to undo or redo the step does nothing, and the check still has to pass.
            what += kind == 8 ? "Undo " + history.steps.undoName()
                              : "Redo " + history.steps.redoName();
            try {
                if (kind == 8 && history.steps.canUndo())
                    history.steps.undo(access);
                else if (kind == 9 && history.steps.canRedo())
                    history.steps.redo(access);
            } catch (const StepRefused &) {
                // Another program changed those rows since: nothing was written.
            }
            break;
        case 10:
        case 11:
            what += "sort";
            // Column -1 asks for list order. A sort places each row anew, the edited ones too, so
            // none is exempt afterwards.
            rows.sort(pick(-1, 4), pick(0, 1) ? Qt::AscendingOrder : Qt::DescendingOrder);
            own.clear();
            break;
        default:
            what += "find";
            // Only starts the find; check() runs the event loop until it is done. As rows are
            // filtered afresh, edited rows lose their exemption here as well.
            rows.setFindText(finds[pick(0, finds.size() - 1)]);
            own.clear();
            break;
        }
        // Runs after each step that got this far; the steps that continue on an empty table have
        // changed nothing.
        check(reader, what, edited);
        if (QTest::currentTestFailed())
            return;
    }
    // Every value once more at the end.
    checks = 3;
    // The counter goes from 3 to 4 inside, and 4 % 4 is 0, so this call compares the cell values
    // too.
    check(reader, "the end");
}

QTEST_MAIN(TestSortedFollow)
#include "tst_sortedfollow.moc"
