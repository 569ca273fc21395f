#include "cataloguefolder.h"
#include "csvexport.h"
#include "csvexporter.h"
#include "dbaccess.h"
#include "exportcsv.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traintablemodel.h"
#include "windowdriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// File > Export CSV in the real window, in steps: the rows read in parts, a cancel that
// leaves the older file, and a failed write that leaves nothing under the chosen name and
// says which file and why.
class TestCsvExportSteps : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void failedWriteLeavesNoFile();
    void readInParts_data();
    void readInParts();
    void cancelLeavesOlderFile();
    void fullDiskNamesFileAndReason();

private:
    CatalogueFolder folder;
    QString csv;
};

void TestCsvExportSteps::init()
{
    QVERIFY(folder.begin());
    csv = folder->filePath("out.csv");
}

void TestCsvExportSteps::failedWriteLeavesNoFile()
{
#ifdef Q_OS_WIN
    QSKIP("chattr is Linux's; tst_csvwriting fails the writes themselves everywhere");
#endif
    const QString path = folder->filePath("three.db");
    makeCatalogue(path, threeTrains());
    QFile earlier(csv);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier\r\n");
    earlier.close();
    // Even root cannot replace an immutable file: the rename at the end fails, after the
    // whole file was written beside it.
    if (QProcess::execute("chattr", {"+i", csv}) != 0)
        QSKIP("chattr +i does not work here");
    WindowDriver driver;
    QVERIFY(driver.open(path));
    const QStringList errors = exportCsvTo(driver, csv);
    QProcess::execute("chattr", {"-i", csv});
    QCOMPARE(errors.size(), 1);
    // The file and the system's reason.
    QVERIFY2(errors[0].startsWith("ERROR: Could not write " + QDir::toNativeSeparators(csv) + ": "),
             qPrintable(errors[0]));
    QVERIFY2(!errors[0].endsWith(": Unknown error") && !errors[0].endsWith(": "),
             qPrintable(errors[0]));
    QCOMPARE(QDir(folder->path()).entryList({"*.csv*"}, QDir::Files | QDir::Hidden),
             QStringList {"out.csv"});
    QCOMPARE(contents(csv), QByteArray("earlier\r\n"));
}

void TestCsvExportSteps::readInParts_data()
{
    QTest::addColumn<int>("commits");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("no commit elsewhere") << 0 << false;
    QTest::newRow("one commit: read again") << 1 << false;
    QTest::newRow("two commits: read again in one go") << 2 << false;
    QTest::newRow("sorted, two commits") << 2 << true;
}

void TestCsvExportSteps::readInParts()
{
    QFETCH(int, commits);
    QFETCH(bool, sorted);
    // Parts of three rows, a step each: between two steps another program writes, which it
    // could not while the export held a read lock.
    const QString path = folder->filePath("ten.db");
    QVector<TrainRow> rows;
    for (int id = 1; id <= 10; ++id)
        rows.append({id, QString("M%1").arg(id), id, "Boxcar", id, QVariant()});
    makeCatalogue(path, rows);
    DBAccess db(path.toUtf8().constData(), false);
    TrainTableModel model(&db, nullptr);
    QSortFilterProxyModel order;
    order.setSourceModel(&model);
    if (sorted)
        order.sort(0, Qt::DescendingOrder);
    CsvExport exporter(db, order, {0, 2});
    exporter.setPartRows(3);
    QString error;
    QVERIFY(exporter.start(csv, error));
    int steps = 0;
    int committed = 0;
    while (!exporter.step(QDeadlineTimer(0))) {
        // A commit after the first part of each start: the second part finds it.
        const bool commit = committed < commits && ++steps % 2 == 1;
        QVERIFY(SqliteFile(path).exec("UPDATE Trains SET Cost = Cost + 100 WHERE train_id = 2"
                                      + QString(commit ? "" : " AND 0")));
        if (commit)
            ++committed;
        QVERIFY(steps < 50);
    }
    QVERIFY2(exporter.commit(error), qPrintable(error));
    QCOMPARE(committed, commits);
    QCOMPARE(exporter.readWhole(), commits >= 2);
    QCOMPARE(exporter.rows(), 10);
    // The rows of one moment, the last commit's.
    QByteArray expected = byteOrderMark + "Reporting Mark,Cost\r\n";
    QStringList lines;
    for (int id = 1; id <= 10; ++id)
        lines << QString("M%1,%2\r\n").arg(id).arg(id == 2 ? 2 + 100 * commits : id);
    if (sorted)
        std::sort(lines.begin(), lines.end(), std::greater<QString>());
    expected += lines.join(QString()).toUtf8();
    QCOMPARE(contents(csv), expected);
}

void TestCsvExportSteps::cancelLeavesOlderFile()
{
    // Past the rows that go quietly the export shows its progress; Cancel leaves the older
    // file of that name as it was, and nothing beside it.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, CsvExporter::quietRows + 50000);
    QFile older(csv);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older export\r\n");
    older.close();
    WindowDriver driver;
    QVERIFY(driver.open(path));
    ModalScript script;
    script.chooseFile(csv).then([](QWidget *window) {
        auto *progress = qobject_cast<QProgressDialog *>(window);
        if (!progress || progress->objectName() != "exportProgress")
            return ModalScript::stepFailed(
                window, "expected the export's progress, saw " + ModalScript::describe(window));
        progress->findChild<QPushButton *>()->click();
    });
    driver.trigger("actionExport_CSV");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(script.unexpected(), 0);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(contents(csv), QByteArray("an older export\r\n"));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"large.db", "out.csv"}));
}

void TestCsvExportSteps::fullDiskNamesFileAndReason()
{
#ifndef Q_OS_UNIX
    QSKIP("the file size limit is Unix's");
#else
    // Written files may not grow past 4 KiB: the disk is full for them. The export's last
    // write fails only as the file is closed.
    const QString path = folder->filePath("large.db");
    makeLargeCatalogue(path, 500);
    WindowDriver driver;
    QVERIFY(driver.open(path));
    rlimit before {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QStringList errors = exportCsvTo(driver, csv);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signalBefore);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0],
             "ERROR: Could not write " + QDir::toNativeSeparators(csv) + ": "
                 + QString::fromLocal8Bit(std::strerror(EFBIG)));
    QVERIFY(!QFile::exists(csv));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"large.db"}));
#endif
}

QTEST_MAIN(TestCsvExportSteps)
#include "tst_csvexportsteps.moc"
