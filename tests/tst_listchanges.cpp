// ListChanges on its own: fed the file's rows in train_id order, it finds what brings a record
// list in line with them, whatever order the list is in and whatever the ids are.
//
// Lists and rows are written as words: "4" is the row with train_id 4 and its plain values,
// "4=x" the same row with Reporting_Mark "x". Removed runs are "first-last", changed rows
// "position=mark" and added rows are written as the rows are.

#include "listchanges.h"
#include "trainrecord.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {

// A row's values, with texts that stay where they are while ListChanges reads them.
struct Values
{
    int32_t id;
    std::string mark;
    StoredNumber road;
    std::string type;
    StoredNumber cost;
    std::string notes;

    // The Values object has to stay alive and unchanged while the image is in use; changesOf and
    // everyFieldCounts both hold it in a variable of their own across take().
    RowImage image() const { return {id, mark, road, type, cost, notes}; }
};

// Every value follows from the id: 4 gives mark "M4", road number 40, type "T", cost 4 and notes
// "n4". wordOf calls this again to tell which values of a record are not the plain ones.
Values plain(int32_t id)
{
    return {id, "M" + std::to_string(id), id * 10, "T", id, "n" + std::to_string(id)};
}

// "4=x" splits into "4" and "x": the plain row 4 with its mark replaced. "4" alone has one part
// and keeps "M4".
Values parse(const QString &word)
{
    const QStringList parts = word.split('=');
    Values values = plain(parts.at(0).toInt());
    if (parts.size() > 1)
        values.mark = parts.at(1).toStdString();
    return values;
}

std::unique_ptr<TrainRecord> recordOf(const Values &values)
{
    // The texts go in through the setters below as whole strings, length included, since
    // everyFieldCounts stores notes with a zero byte inside.
    auto record = std::make_unique<TrainRecord>(values.id, nullptr, values.road, nullptr,
                                                values.cost, nullptr);
    record->setReportingMark(values.mark);
    record->setType(values.type);
    record->setNotes(values.notes);
    return record;
}

QStringList words(const QString &text)
{
    // Skipping empty parts makes "" a list of no words. Otherwise it would be one empty word,
    // which parse would read as a row with id 0.
    return text.split(' ', Qt::SkipEmptyParts);
}

// Records stand in the order written, which need not be that of their ids. The positions in the
// expected results are zero-based indexes into this list.
ListChanges::List listOf(const QString &text)
{
    ListChanges::List list;
    for (const QString &word : words(text))
        list.push_back(recordOf(parse(word)));
    return list;
}

// A record written back as a word: "id", or "id=mark" when the mark is not the plain one; any
// other difference from the plain values is spelled out so that it cannot pass unseen.
QString wordOf(const TrainRecord &record)
{
    const Values expected = plain(record.getId());
    QString word = QString::number(record.getId());
    if (record.getReportingMark() != expected.mark)
        word += "=" + QString::fromStdString(record.getReportingMark());
    if (record.getRoadNumber() != expected.road || record.getType() != expected.type
        || record.getCost() != expected.cost || record.getNotes() != expected.notes)
        word += "(other values)";
    return word;
}

struct Found
{
    QString removed;
    QString changed;
    QString added;
    // Taken from the three containers themselves, not from the texts above.
    bool empty;
};

// Runs one whole comparison: construct over the list, take() once for each row in file order,
// finish(), and only then read the results. With an empty file take() is not called at all, yet
// the whole list must still come out as removed.
Found changesOf(const ListChanges::List &list, const QVector<Values> &rows)
{
    ListChanges changes(list);
    for (const Values &row : rows)
        changes.take(row.image());
    changes.finish();
    QStringList removed;
    for (const auto &[first, last] : changes.removedRuns())
        removed << QString("%1-%2").arg(first).arg(last);
    QStringList changed;
    for (const auto &[position, record] : changes.changed()) {
        // A changed row keeps its record's id; only its values are new.
        const QString word = wordOf(record);
        // Puts the position in place of the id: "5=y" at position 4 becomes "4=y". If the mark is
        // the plain one there is no "=", indexOf gives -1 and mid(-1) keeps the whole word, so the
        // entry shows up without a "=".
        changed << QString::number(position) + word.mid(word.indexOf('='));
        if (record.getId() != list[size_t(position)]->getId())
            changed.last() += "(id of another record)";
    }
    QStringList added;
    for (const auto &record : changes.added())
        added << wordOf(*record);
    return {removed.join(' '), changed.join(' '), added.join(' '),
            changes.removedRuns().empty() && changes.changed().empty() && changes.added().empty()};
}

// The rows reach take() in the order written here, so a test's text must list its ids in ascending
// order, with equal ids side by side.
QVector<Values> rowsOf(const QString &text)
{
    QVector<Values> rows;
    for (const QString &word : words(text))
        rows << parse(word);
    return rows;
}

} // namespace

class TestListChanges : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the _data method first, then the method of the same name once for each row of
    // data.
    void changes_data();
    void changes();
    void everyFieldCounts_data();
    void everyFieldCounts();
};

void TestListChanges::changes_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("added");

    QTest::newRow("empty list, empty file") << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "";
    QTest::newRow("empty list") << ""
                                << "1 2 5"
                                << ""
                                << ""
                                << "1 2 5";
    QTest::newRow("file emptied") << "1 2 3"
                                  << ""
                                  << "0-2"
                                  << ""
                                  << "";
    QTest::newRow("nothing changed") << "1 2 3"
                                     << "1 2 3"
                                     << ""
                                     << ""
                                     << "";
    // Ids 1 to 8 stand at positions 0 to 7. Rows 3, 6 and 7 keep positions 2, 5 and 6, which
    // leaves 0-1, 3-4 and the single position 7, written as the run 7-7.
    QTest::newRow("runs of removals") << "1 2 3 4 5 6 7 8"
                                      << "3 6 7"
                                      << "0-1 3-4 7-7"
                                      << ""
                                      << "";
    // Changed positions split the removed runs just as unchanged ones do, and all positions count
    // in the old list, before anything is removed.
    QTest::newRow("runs of removals and changes") << "1 2 3 4 5 6 7 8"
                                                  << "2=x 3 5=y 6=z 8"
                                                  << "0-0 3-3 6-6"
                                                  << "1=x 4=y 5=z"
                                                  << "";
    // Added rows carry no position; they are expected in the file's order, wherever their ids
    // would fall among the listed ones.
    QTest::newRow("additions between and after") << "2 4 6"
                                                 << "1 2 3 4=x 6 7"
                                                 << ""
                                                 << "1=x"
                                                 << "1 3 7";
    // A row that came back with an old id was appended after the others by an earlier
    // follow; the changes still come out by position, the removed run between them included.
    QTest::newRow("rows out of the list's order") << "1 3 4 5 2"
                                                  << "1 2=x 3=y 5"
                                                  << "2-2"
                                                  << "1=y 4=x"
                                                  << "";
    // The rows meet the list from its end: 1=a is at position 4, 4=b at 1 and 5=c at 0. The
    // changes must still come out by rising position, and id 3 at position 2 is the one left
    // without a row.
    QTest::newRow("list in reverse") << "5 4 3 2 1"
                                     << "1=a 2 4=b 5=c 6"
                                     << "2-2"
                                     << "0=c 1=b 4=a"
                                     << "6";
    // One id for several records: each row takes the first record of that id that no row
    // has taken yet.
    QTest::newRow("ids that are no key") << "1=A 1=B 2"
                                         << "1=B 1=D 2"
                                         << ""
                                         << "0=B 1=D"
                                         << "";
    // The only row with id 1 takes the first record, so the second, at position 1, is left over
    // and removed.
    QTest::newRow("ids that are no key, one row fewer") << "1=A 1=B 2"
                                                        << "1=A 2"
                                                        << "1-1"
                                                        << ""
                                                        << "";
    // The first row takes the only record with id 1. The second finds none free and counts as
    // added, although its id is in the list.
    QTest::newRow("ids that are no key, one row more") << "1=A 2"
                                                       << "1=A 1=C 2"
                                                       << ""
                                                       << ""
                                                       << "1=C";
    // Ids compare as signed numbers: -5 comes before 0, and -2, which has no row, is removed from
    // position 1.
    QTest::newRow("negative ids") << "-5 -2 0 3"
                                  << "-5=x 0 3 4"
                                  << "1-1"
                                  << "0=x"
                                  << "4";
}

void TestListChanges::changes()
{
    QFETCH(QString, list);
    QFETCH(QString, rows);
    QFETCH(QString, removed);
    QFETCH(QString, changed);
    QFETCH(QString, added);

    const ListChanges::List records = listOf(list);
    // Written down before the comparison, to be held against the same records afterwards.
    const QString before = [&] {
        QStringList all;
        for (const auto &record : records)
            all << wordOf(*record);
        return all.join(' ');
    }();
    const Found found = changesOf(records, rowsOf(rows));
    QCOMPARE(found.removed, removed);
    QCOMPARE(found.changed, changed);
    QCOMPARE(found.added, added);
    QCOMPARE(found.empty, removed.isEmpty() && changed.isEmpty() && added.isEmpty());
    // The list itself is not changed here.
    QStringList after;
    for (const auto &record : records)
        after << wordOf(*record);
    QCOMPARE(after.join(' '), before);
}

// The field number selects the case in everyFieldCounts; 10 reaches its default branch.
void TestListChanges::everyFieldCounts_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("differs");

    QTest::newRow("Reporting_Mark") << 0 << true;
    QTest::newRow("Road_Num") << 1 << true;
    QTest::newRow("Type") << 2 << true;
    QTest::newRow("Cost") << 3 << true;
    QTest::newRow("Notes") << 4 << true;
    QTest::newRow("text differing after a zero byte") << 5 << true;
    QTest::newRow("text ending in a zero byte") << 6 << true;
    // Numbers are compared as stored, of any size and type.
    QTest::newRow("road number -1 against 4294967295") << 7 << true;
    QTest::newRow("cost 3 against the real 3.0") << 8 << true;
    QTest::newRow("cost 3 against the text '3'") << 9 << true;
    // The counterpart to the cases above: equal real values on both sides must give no change.
    QTest::newRow("the same real cost") << 10 << false;
}

void TestListChanges::everyFieldCounts()
{
    QFETCH(int, field);
    QFETCH(bool, differs);

    Values stored = plain(3);
    // The explicit length keeps all five bytes; without it the string would end at the zero byte
    // as "ab".
    stored.notes = std::string("ab\0cd", 5);
    stored.road = -1;
    ListChanges::List list;
    list.push_back(recordOf(stored));
    // Copied after the edits to stored, so that row and record start equal and the switch alone
    // sets them apart.
    Values row = stored;
    switch (field) {
    case 0:
        row.mark += "x";
        break;
    case 1:
        row.road = 7;
        break;
    case 2:
        row.type = "";
        break;
    case 3:
        row.cost = 65535;
        break;
    case 4:
        row.notes = "other";
        break;
    case 5:
        // Same length and same bytes up to the zero byte, so a comparison that stopped there would
        // find no difference.
        row.notes = std::string("ab\0ce", 5);
        break;
    case 6:
        // Equal to the stored notes up to their zero byte; the lengths, 2 against 5, tell them
        // apart.
        row.notes = std::string("ab", 2);
        break;
    case 7:
        // In 32 bits this has the same bit pattern as the stored -1, so narrowing either number
        // before comparing would hide the change.
        row.road = 4294967295LL;
        break;
    case 8:
        row.cost = StoredNumber::real(3.0);
        break;
    case 9:
        row.cost = StoredNumber::text("3");
        break;
    default:
        // The record was already built from stored, so its cost is set in the list itself, and
        // before ListChanges is given the list.
        list.front()->setCost(StoredNumber::real(2.5));
        row.cost = StoredNumber::real(2.5);
        break;
    }

    ListChanges changes(list);
    changes.take(row.image());
    changes.finish();
    QCOMPARE(changes.changed().empty(), !differs);
    QVERIFY(changes.removedRuns().empty());
    QVERIFY(changes.added().empty());
    QCOMPARE(changes.changed().size(), size_t(differs ? 1 : 0));
    // Without a change there is no front element to read below.
    if (!differs)
        return;
    // Although one field differs at most, the new record must carry the complete row, so each
    // value is checked.
    const TrainRecord &record = changes.changed().front().second;
    QCOMPARE(changes.changed().front().first, 0);
    QCOMPARE(record.getId(), 3);
    QCOMPARE(record.getReportingMark(), row.mark);
    QVERIFY(record.getRoadNumber() == row.road);
    QCOMPARE(record.getType(), row.type);
    QVERIFY(record.getCost() == row.cost);
    QCOMPARE(record.getNotes(), row.notes);
}

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestListChanges)
#include "tst_listchanges.moc"
