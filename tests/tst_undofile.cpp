// A step of Undo larger than the history's memory on its own keeps its values in a temporary
// file of its own, in the system's temporary folder: Undo and Redo of it restore the file
// exactly, and the temporary file goes with the step.

#include "blockchange.h"
#include "blockstep.h"
#include "changerecorder.h"
#include "dbaccess.h"
#include "rowsstep.h"
#include "sqlitefile.h"
#include "steprefused.h"
#include "undohistory.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Pushes each deletion the catalogue commits onto the history as the window does.
class Recorder : public ChangeRecorder
{
public:
    // Only a reference is kept, so the history has to be made first; init() does so.
    explicit Recorder(UndoHistory &history) : history(history) { }

    // Edits of a cell and imports leave no step here; the tests below delete records, add one, or
    // push a step of their own.
    void cellWritten(int32_t, TrainField, StoredValues) override { }
    void rowsAdded(StoredValues rows, Added how) override
    {
        push(RowsStep::Kind::Added, how, std::move(rows), {});
    }
    void rowsImported(RowPrints) override { }
    void rowsDeleted(StoredValues rows, ExtraValues extra) override
    {
        push(RowsStep::Kind::Deleted, Added::NewRecord, std::move(rows), std::move(extra));
    }

    // Not owned: the history owns the step, and this pointer dangles once the history drops it.
    // Callers take a copy of the file name while the step is alive.
    RowsStep *last = nullptr;

private:
    void push(RowsStep::Kind kind, Added how, StoredValues rows, ExtraValues extra)
    {
        auto step = std::make_unique<RowsStep>(kind, how, std::move(rows), std::move(extra));
        // Read before the move, which leaves step empty.
        last = step.get();
        history.push(std::move(step));
    }

    UndoHistory &history;
};

const int rowCount = 40;

} // namespace

class TestUndoFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void largeStepKeptInFile_data();
    void largeStepKeptInFile();
    void refusedWhenFileChanged();
    void fileGoesWithStep_data();
    void fileGoesWithStep();
    void smallStepStaysInMemory();
    void largePasteKeptInFile();

private:
    // Deletes every record; the temporary file of its step.
    QString deleteAll();

    std::unique_ptr<QTemporaryDir> folder;
    QString path;
    std::unique_ptr<UndoHistory> history;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<DBAccess> db;
};

void TestUndoFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    path = folder->filePath("many.db");
    QVector<TrainRow> rows;
    for (int row = 0; row < rowCount; ++row) {
        // train_id runs 1, 4, 7 up to 118. Row 6, for example, has train_id 19, Road Number 42,
        // Cost 1 and "notes of 6 " three times, as arg() fills in every repeated %1.
        TrainRow train {row * 3 + 1, QString("M%1").arg(row),
                        row * 7,     "Boxcar",
                        row % 5,     QString("notes of %1 ").repeated(row % 4 + 1).arg(row)};
        // Values of every kind, as another tool may store them.
        if (row == 1)
            train.notes = QVariant();
        if (row == 2)
            train.cost = 12.5;
        // The length is given because the first byte is zero; without it the array would be empty.
        if (row == 3)
            train.notes = QByteArray("\x00\x01 blob", 7);
        if (row == 4)
            train.roadNumber = QString("not a number");
        rows.append(train);
    }
    makeCatalogue(path, rows);
    history = std::make_unique<UndoHistory>();
    // Any step of more than a few rows is past this.
    history->setLimits(UndoHistory::maxSteps, 1024);
    recorder = std::make_unique<Recorder>(*history);
}

void TestUndoFile::cleanup()
{
    // The connection goes first, as it calls the recorder, which refers to the history. The
    // history takes its steps with it, and the folder is removed last, with no connection of db's
    // left in it.
    db.reset();
    history.reset();
    recorder.reset();
    folder.reset();
}

QString TestUndoFile::deleteAll()
{
    db = std::make_unique<DBAccess>(path.toUtf8().constData(), false);
    db->setRecorder(recorder.get());
    std::vector<int> all;
    for (int row = 0; row < db->getListSize(); ++row)
        all.push_back(row);
    // One call for all rows, so the history gets a single step of 40 records.
    db->deleteRecords(all);
    // QVERIFY contains a plain return, which does not compile in a function that returns a
    // QString, so it sits in a lambda. A failure leaves only the lambda, hence the test for null
    // in the next line.
    [&] { QVERIFY(recorder->last); }();
    return recorder->last ? recorder->last->fileName() : QString();
}

void TestUndoFile::largeStepKeptInFile_data()
{
    QTest::addColumn<bool>("otherColumn");
    QTest::newRow("the program's own table") << false;
    QTest::newRow("another tool's column") << true;
}

void TestUndoFile::largeStepKeptInFile()
{
    QFETCH(bool, otherColumn);
    if (otherColumn) {
        SqliteFile file(path);
        // Even train_ids get a value, such as 'owner 4', and odd ones keep NULL, so both have to
        // survive the deletion.
        QVERIFY(file.exec("ALTER TABLE Trains ADD COLUMN Owner; UPDATE Trains SET Owner = "
                          "'owner ' || train_id WHERE train_id % 2 = 0"));
    }
    // The types are read for the columns where init() put odd values, so that a 12.5 returning as
    // the text '12.5' would be noticed.
    const QVector<QVariantList> before = SqliteFile(path).rows(
        "SELECT * , typeof(Cost), typeof(Notes), typeof(Road_Num) FROM Trains ORDER BY train_id");
    QCOMPARE(before.size(), rowCount);

    const QString stepFile = deleteAll();
    QVERIFY(!stepFile.isEmpty());
    QVERIFY(QFileInfo::exists(stepFile));
    // In the system's temporary folder, nothing beside the catalogue.
    QCOMPARE(QFileInfo(stepFile).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList({"many.db"}));
    QVERIFY(recorder->last->valuesWritten());
    QVERIFY(QFileInfo(stepFile).size() > 0);
    // Below the limit set in init(), so the step no longer counts its 40 records as memory. On
    // failure the message gives the size.
    QVERIFY2(recorder->last->memoryBytes() < 1024,
             QByteArray::number(qulonglong(recorder->last->memoryBytes())));
    QCOMPARE(history->undoName(), QString("Delete of %1 Records").arg(rowCount));
    QCOMPARE(SqliteFile(path).value("SELECT count(*) FROM Trains").toInt(), 0);

    // Twice round, since the temporary file has to serve every Undo, not just the first.
    for (int turn = 0; turn < 2; ++turn) {
        history->undo(*db);
        QCOMPARE(SqliteFile(path).rows("SELECT * , typeof(Cost), typeof(Notes), typeof(Road_Num) "
                                       "FROM Trains ORDER BY train_id"),
                 before);
        QCOMPARE(db->getListSize(), rowCount);
        QCOMPARE(db->getRecordCount(), rowCount);
        history->redo(*db);
        QCOMPARE(SqliteFile(path).value("SELECT count(*) FROM Trains").toInt(), 0);
        QCOMPARE(db->getListSize(), 0);
    }
    QVERIFY(QFileInfo::exists(stepFile));
}

void TestUndoFile::refusedWhenFileChanged()
{
    const QString stepFile = deleteAll();
    QVERIFY(!stepFile.isEmpty());
    SqliteFile file(path);
    // train_id 4 was row 1 of the deleted records, so its place is taken when Undo wants to put it
    // back.
    QVERIFY(file.exec("INSERT INTO Trains (train_id, Reporting_Mark) VALUES (4, 'THEIRS')"));
    QVERIFY_EXCEPTION_THROWN(history->undo(*db), StepRefused);
    // Refused as a whole: none of the other 39 records was written either.
    QCOMPARE(file.rows("SELECT train_id, Reporting_Mark FROM Trains"),
             QVector<QVariantList>({{4, QByteArray("THEIRS")}}));
    QVERIFY(history->canUndo());
    // Once the other program's row is gone again, the same step goes through.
    QVERIFY(file.exec("DELETE FROM Trains"));
    history->undo(*db);
    QCOMPARE(file.value("SELECT count(*) FROM Trains").toInt(), rowCount);
    // Changed again under the redo: refused, the rows stay.
    QVERIFY(file.exec("UPDATE Trains SET Notes = 'changed' WHERE train_id = 7"));
    QVERIFY_EXCEPTION_THROWN(history->redo(*db), StepRefused);
    QCOMPARE(file.value("SELECT count(*) FROM Trains").toInt(), rowCount);
    QVERIFY(history->canRedo());
}

void TestUndoFile::fileGoesWithStep_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("past the count of steps") << "limit";
    QTest::newRow("a new step after its undo") << "new step";
    QTest::newRow("the catalogue closed") << "clear";
    QTest::newRow("the history gone") << "destroyed";
}

void TestUndoFile::fileGoesWithStep()
{
    QFETCH(QString, how);
    const QString stepFile = deleteAll();
    QVERIFY(QFileInfo::exists(stepFile));
    if (how == "limit") {
        // Room for one step, so the new record pushes the deletion out.
        history->setLimits(1, 1024);
        db->newRecord();
        QCOMPARE(history->size(), size_t(1));
        QCOMPARE(history->undoName(), QString("New Record"));
    } else if (how == "new step") {
        // An undone step still needs its file for Redo. The new record then ends that Redo, and
        // the file goes too.
        history->undo(*db);
        QVERIFY(QFileInfo::exists(stepFile));
        db->newRecord();
        QVERIFY(!history->canRedo());
    } else if (how == "clear") {
        history->clear();
    } else {
        // The recorder still refers to the history that is gone, so nothing more may be committed
        // through db before cleanup().
        history.reset();
    }
    QVERIFY(!QFileInfo::exists(stepFile));
}

void TestUndoFile::smallStepStaysInMemory()
{
    // Lifts the limit of 1024 bytes from init(), under which this same deletion would go to a
    // file.
    history->setLimits(UndoHistory::maxSteps, UndoHistory::maxBytes);
    QVERIFY(deleteAll().isEmpty());
    history->undo(*db);
    QCOMPARE(SqliteFile(path).value("SELECT count(*) FROM Trains").toInt(), rowCount);
}

void TestUndoFile::largePasteKeptInFile()
{
    const QString all = "SELECT *, typeof(Notes) FROM Trains ORDER BY train_id";
    const QVector<QVariantList> before = SqliteFile(path).rows(all);
    db = std::make_unique<DBAccess>(path.toUtf8().constData(), false);
    // Every record's Notes and a record added, as a paste of a long block writes them.
    std::vector<BlockRow> rows;
    for (int row = 0; row < db->getListSize(); ++row) {
        CellValue pasted;
        pasted.kind = CellValue::Kind::Text;
        pasted.text = "pasted " + std::to_string(row);
        // An existing record is named by its row and its train_id; the added one below has neither
        // and passes -1 and 0.
        rows.push_back({false, row, db->record(row)->getId(), {{TrainField::Notes, pasted}}});
    }
    CellValue mark;
    mark.kind = CellValue::Kind::Text;
    mark.text = "ADDED";
    rows.push_back({true, -1, 0, {{TrainField::ReportingMark, mark}}});
    BlockChange change;
    // No recorder is set on this connection, so the write leaves no step by itself. It fills
    // change, from which the step is made by hand.
    db->blockWrite().write(rows, change);
    const QVector<QVariantList> pasted = SqliteFile(path).rows(all);
    QCOMPARE(pasted.size(), rowCount + 1);

    // 40 cells of Notes and one Reporting Mark make the 41 in the name.
    auto step = std::make_unique<BlockStep>("Paste of 41 Cells", std::move(change), 4);
    BlockStep *kept = step.get();
    history->push(std::move(step));
    // Asked after the push, because the step was built without knowing the history's limit.
    const QString stepFile = kept->fileName();
    QVERIFY(!stepFile.isEmpty());
    QVERIFY(QFileInfo::exists(stepFile));
    QVERIFY(kept->memoryBytes() < 1024);
    for (int turn = 0; turn < 2; ++turn) {
        history->undo(*db);
        QCOMPARE(SqliteFile(path).rows(all), before);
        history->redo(*db);
        QCOMPARE(SqliteFile(path).rows(all), pasted);
    }
    // Destroys the step, so kept must not be used from here on; the file name is a copy.
    history->clear();
    QVERIFY(!QFileInfo::exists(stepFile));
}

QTEST_MAIN(TestUndoFile)
#include "tst_undofile.moc"
