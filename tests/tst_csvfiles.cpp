// File > Import CSV in the real window with files as spreadsheets and other programs leave
// them: UTF-16, Excel's sep= line, other scripts, a file that is UTF-8 but for a stray byte
// (asked about), and files that are no CSV at all; each checked with a second connection.

#include "cataloguefolder.h"
#include "csvfiles.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QtTest>

class TestCsvFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void encodings_data();
    void encodings();
    void notQuiteUtf8_data();
    void notQuiteUtf8();
    void noCsvFile_data();
    void noCsvFile();

private:
    CatalogueFolder folder;
    QString three;
    QString csv;
};

void TestCsvFiles::init()
{
    QVERIFY(folder.begin());
    three = folder.catalogue("three.db", threeTrains());
    csv = folder->filePath("trains.csv");
}

void TestCsvFiles::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("stored");

    QTest::newRow("Windows-1252")
        << QByteArray("Reporting Mark;Notes\r\nSNCF;\xE9t\xE9 \x80\r\n")
        << "Imported 1 record.\nThe file is not UTF-8: it was read as Windows-1252."
        << QVariantList {QByteArray("SNCF"), QByteArray("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC")};
    QTest::newRow("Cyrillic and Hebrew UTF-8") << QByteArray(
        "Reporting Mark,Notes\r\n\xD0\xA0\xD0\x96\xD0\x94,\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n")
                                               << "Imported 1 record."
                                               << QVariantList {
                                                      QByteArray("\xD0\xA0\xD0\x96\xD0\x94"),
                                                      QByteArray(
                                                          "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")};
    // Excel's "Unicode Text": UTF-16 LE with its mark, tabs.
    QTest::newRow("UTF-16 LE, tabs") << QByteArray(
        "\xFF\xFER\0e\0p\0o\0r\0t\0i\0n\0g\0 \0M\0a\0r\0k\0\t\0N\0o\0t\0e\0s\0\r\0\n\0"
        "U\0P\0\t\0\xFC\0\r\0\n\0",
        2 + 2 * 28) << "Imported 1 record."
                                     << QVariantList {QByteArray("UP"), QByteArray("\xC3\xBC")};
    QTest::newRow("UTF-16 BE, semicolons")
        << QByteArray("\xFE\xFF\0N\0o\0t\0e\0s\0;\0C\0o\0s\0t\0\n\0a\0;\0\x31\0\n", 2 + 2 * 15)
        << "Imported 1 record." << QVariantList {QVariant(), QByteArray("a")};
    QTest::newRow("Excel's sep= line")
        << QByteArray("sep=;\r\nReporting Mark;Notes\r\nUP;a,b\r\n") << "Imported 1 record."
        << QVariantList {QByteArray("UP"), QByteArray("a,b")};
    QTest::newRow("a zero byte in a heading")
        << QByteArray("Reporting Mark,Notes\0,train_id,\r\nUP,kept,7,\r\n", 45)
        << "Imported 1 record.\nThe columns \"train_id\", column 4 (no name) match no field "
           "and were skipped."
        << QVariantList {QByteArray("UP"), QByteArray("kept")};
}

void TestCsvFiles::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QVariantList, stored);

    writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    BoxSeen box;
    importCsv(driver, csv, &box);
    QCOMPARE(box.text, text);
    const QVector<QVariantList> rows = storedTrains(three);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(QVariantList({rows.last()[1], rows.last()[5]}), stored);
    driver.checkMatchesFile(three);
}

void TestCsvFiles::notQuiteUtf8_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestCsvFiles::notQuiteUtf8()
{
    QFETCH(bool, yes);
    const QMessageBox::StandardButton answer = yes ? QMessageBox::Yes : QMessageBox::No;

    // UTF-8 all through, but for one stray byte near the end.
    writeFile(csv, longFile(200, "K\xC3\xB6ln,1,2\r\nCaf\xE9,3,4\r\n"));
    WindowDriver driver;
    QVERIFY(driver.open(three));
    WatchedModel watch(driver.model());
    const QByteArray before = contents(three);

    BoxSeen question;
    BoxSeen done;
    ModalScript script;
    script.chooseFile(csv).then(noteBox(&question, answer));
    if (answer == QMessageBox::Yes)
        script.then(noteBox(&done, QMessageBox::Ok));
    driver.trigger("actionImport_CSV");
    QVERIFY2(script.waitFinished(), qPrintable(script.failures().join("; ")));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(question.title, QString("Import CSV"));
    QCOMPARE(question.text,
             QString::fromUtf8("The file is UTF-8 but for some bytes: line 203 is not UTF-8.\n\n"
                               "Read the whole file as Windows-1252? Its UTF-8 letters would "
                               "then be read as others (\"K\xC3\x83\xC2\xB6ln\" for "
                               "\"K\xC3\xB6ln\"). No imports nothing."));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
        QCOMPARE(contents(three), before);
        QCOMPARE(driver.model()->rowCount(), 3);
        return;
    }
    QCOMPARE(done.text,
             QString("Imported 202 records.\nThe file is not UTF-8: it was read as "
                     "Windows-1252."));
    const QVector<QVariantList> rows = storedTrains(three);
    QCOMPARE(rows.size(), 205);
    QCOMPARE(rows[203][1], QVariant(QByteArray("K\xC3\x83\xC2\xB6ln")));
    QCOMPARE(rows[204][1], QVariant(QByteArray("Caf\xC3\xA9")));
    driver.checkMatchesFile(three);
}

void TestCsvFiles::noCsvFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");

    const QString notText = "Nothing was imported: the file is not text, so no CSV file (it may "
                            "be an image, a database or a spreadsheet's own file).";
    QTest::newRow("empty") << QByteArray() << "Nothing was imported: the file is empty.";
    QTest::newRow("a byte-order mark alone")
        << QByteArray("\xEF\xBB\xBF")
        << "Nothing was imported: the file holds nothing but a "
           "byte-order mark.";
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06",
                                       26)
                         << notText;
    // Filled in by the test: a catalogue named .csv.
    QTest::newRow("SQLite") << QByteArray() << notText;
}

void TestCsvFiles::noCsvFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);

    if (QByteArray(QTest::currentDataTag()) == "SQLite")
        makeCatalogue(csv, threeTrains());
    else
        writeFile(csv, file);
    WindowDriver driver;
    QVERIFY(driver.open(three));
    const QByteArray before = contents(three);
    BoxSeen box;
    importCsv(driver, csv, &box);
    QCOMPARE(box.title, QString("ERROR"));
    QCOMPARE(box.text, text);
    QCOMPARE(contents(three), before);
    QCOMPARE(driver.model()->rowCount(), 3);
}

QTEST_MAIN(TestCsvFiles)
#include "tst_csvfiles.moc"
