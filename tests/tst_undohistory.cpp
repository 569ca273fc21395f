// The Undo history's limits, over real edits of a real file: past its count of steps or its
// memory the oldest steps go, and what Undo names and does stays true.

#include "cataloguefolder.h"
#include "cellstep.h"
#include "dbaccess.h"
#include "sqlitefile.h"
#include "undohistory.h"

#include <QtTest>

#include <memory>

namespace {

const std::string longText(64 * 1024, 'x');

} // namespace

class TestUndoHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oldestStepsGo_data();
    void oldestStepsGo();

private:
    // Writes value into the field of the one record, as a cell edit does; its step.
    std::unique_ptr<UndoStep> edit(TrainField field, const std::string &value);
    QVariant stored(TrainField field) const;

    CatalogueFolder folder;
    QString path;
    std::unique_ptr<DBAccess> db;
};

void TestUndoHistory::init()
{
    QVERIFY(folder.begin());
    path = folder.catalogue("one.db", {{7, "OLD", 1, "Boxcar", 5, "old notes"}});
    db = std::make_unique<DBAccess>(path.toUtf8().constData(), false);
}

void TestUndoHistory::cleanup()
{
    db.reset();
    folder.end();
}

std::unique_ptr<UndoStep> TestUndoHistory::edit(TrainField field, const std::string &value)
{
    StoredValues values;
    values.appendText(stored(field).toString().toStdString());
    values.appendText(value);
    db->updateText(db->getRecord(0), field, value);
    return std::make_unique<CellStep>(7, field, std::move(values));
}

QVariant TestUndoHistory::stored(TrainField field) const
{
    const QVariantList values = storedTrains(path).value(0);
    const int at = field == TrainField::ReportingMark ? 1 : field == TrainField::Type ? 3 : 5;
    return values.value(at);
}

void TestUndoHistory::oldestStepsGo_data()
{
    QTest::addColumn<bool>("byMemory");
    QTest::newRow("past the count of steps") << false;
    QTest::newRow("past the memory") << true;
}

void TestUndoHistory::oldestStepsGo()
{
    QFETCH(bool, byMemory);
    // Three edits, each of a long text; room for two of them.
    std::vector<std::unique_ptr<UndoStep>> made;
    made.push_back(edit(TrainField::Notes, "notes " + longText));
    made.push_back(edit(TrainField::Type, "type " + longText));
    made.push_back(edit(TrainField::ReportingMark, "mark " + longText));
    UndoHistory history;
    if (byMemory)
        history.setLimits(UndoHistory::maxSteps,
                          made[1]->memoryBytes() + made[2]->memoryBytes() + 1);
    else
        history.setLimits(2, UndoHistory::maxBytes);
    for (auto &step : made)
        history.push(std::move(step));
    QCOMPARE(history.size(), size_t(2));
    QCOMPARE(history.undoName(), QString("Edit of Reporting Mark"));
    history.undo(*db);
    QCOMPARE(stored(TrainField::ReportingMark).toString(), QString("OLD"));
    QCOMPARE(history.undoName(), QString("Edit of Type"));
    history.undo(*db);
    QCOMPARE(stored(TrainField::Type).toString(), QString("Boxcar"));
    // The Notes edit went first: nothing more to undo, and the file keeps it.
    QVERIFY(!history.canUndo());
    QCOMPARE(history.undoName(), QString());
    QCOMPARE(stored(TrainField::Notes).toString().toStdString(), "notes " + longText);
    QCOMPARE(history.redoName(), QString("Edit of Type"));
    // A step larger than all the room still stays, alone.
    history.setLimits(UndoHistory::maxSteps, 1);
    history.push(edit(TrainField::Notes, "again"));
    QCOMPARE(history.size(), size_t(1));
    QCOMPARE(history.undoName(), QString("Edit of Notes"));
    history.undo(*db);
    QCOMPARE(stored(TrainField::Notes).toString().toStdString(), "notes " + longText);
}

QTEST_MAIN(TestUndoHistory)
#include "tst_undohistory.moc"
