// A Delete of many records that runs past its quiet time shows a progress dialog until it
// ends, and the table does not follow the file meanwhile; a quick one shows none.

#include "dbaccess.h"
#include "deleteprogress.h"
#include "jobprogress.h"
#include "largecatalogue.h"
#include "sqlitefile.h"

#include <QProgressDialog>
#include <QtTest>

#include <vector>

class TestDeleteProgress : public QObject
{
    Q_OBJECT

private slots:
    void dialogPastQuietTime_data();
    void dialogPastQuietTime();
};

void TestDeleteProgress::dialogPastQuietTime_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("quiet");
    QTest::addColumn<bool>("shown");
    // Long enough for SQLite to ask its progress handler many times.
    QTest::newRow("past the quiet time") << 200000 << 0 << true;
    QTest::newRow("a quick delete") << 10 << int(DeleteProgress::quietMs) << false;
}

void TestDeleteProgress::dialogPastQuietTime()
{
    QFETCH(int, rows);
    QFETCH(int, quiet);
    QFETCH(bool, shown);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("many.db");
    makeLargeCatalogue(path, rows);
    DBAccess db(path.toUtf8().constData(), false);
    QCOMPARE(db.getListSize(), rows);
    QWidget window;
    window.show();
    std::vector<int> all(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        all[static_cast<size_t>(row)] = row;

    DeleteProgress progress(&window, rows, quiet);
    db.deleteRecords(all, &progress);
    QCOMPARE(SqliteFile(path).value("SELECT count(*) FROM Trains").toInt(), 0);
    QCOMPARE(db.getListSize(), 0);
    auto *dialog = window.findChild<QProgressDialog *>("deleteProgress");
    QCOMPARE(dialog != nullptr, shown);
    QCOMPARE(JobProgress::anyRunning(), shown);
    if (shown) {
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->labelText(), QString("Deleting %1 records…").arg(rows));
        QCOMPARE(dialog->windowTitle(), QString("Delete Selected"));
    }
    progress.close();
    QVERIFY(!window.findChild<QProgressDialog *>("deleteProgress"));
    QVERIFY(!JobProgress::anyRunning());
}

QTEST_MAIN(TestDeleteProgress)
#include "tst_deleteprogress.moc"
