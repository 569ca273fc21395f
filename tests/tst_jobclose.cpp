// Closing the window, or its Exit keys, while an import or an export runs under its progress
// dialog: a question, then the job cancelled (nothing imported, no file written) and the
// window closed; or, answered No, the job goes on to its end.

#include "cataloguefolder.h"
#include "csvexporter.h"
#include "csvimporter.h"
#include "largecatalogue.h"
#include "modalscript.h"
#include "sqlitefile.h"
#include "windowdriver.h"

#include <QProgressDialog>
#include <QtTest>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestJobClose : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closeDuringJob_data();
    void closeDuringJob();

private:
    CatalogueFolder folder;
};

void TestJobClose::init()
{
    QVERIFY(folder.begin());
}

void TestJobClose::closeDuringJob_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("import, window closed") << true << false << true;
    QTest::newRow("import, Ctrl+Q") << true << true << true;
    QTest::newRow("import, answered No") << true << false << false;
    QTest::newRow("export, window closed") << false << false << true;
    QTest::newRow("export, Ctrl+Q") << false << true << true;
}

void TestJobClose::closeDuringJob()
{
    QFETCH(bool, import);
    QFETCH(bool, byKey);
    QFETCH(bool, cancel);
    // Enough rows that the job shows its progress, and runs a few steps under it for the
    // script to see it; the close comes inside that script's step, between two of the job's.
    const int rows = import ? 50000 : CsvExporter::quietRows * 6;
    const QString catalogue = folder->filePath("trains.db");
    const QString csv = folder->filePath("trains.csv");
    if (import) {
        makeCatalogue(catalogue, {{1, "KEEP", 1, "Boxcar", 1, "kept"}});
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = "Reporting Mark,Road Number,Cost,Type,Notes\r\n";
        for (int row = 0; row < rows; ++row)
            text
                += "M" + QByteArray::number(row) + "," + QByteArray::number(row) + ",5,Boxcar,\r\n";
        file.write(text);
    } else {
        makeLargeCatalogue(catalogue, rows);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older export\r\n");
    }
    const QByteArray csvBefore = contents(csv);
    WindowDriver driver;
    QVERIFY(driver.open(catalogue));
    QWidget *window = driver.table()->window();
    const QString title = import ? "Import CSV" : "Export CSV";
    BoxSeen question;
    ModalScript script;
    script.chooseFile(csv).then([&question, cancel, byKey, window, title](QWidget *progress) {
        if (!qobject_cast<QProgressDialog *>(progress) || progress->windowTitle() != title)
            return ModalScript::stepFailed(progress,
                                           "expected the progress of " + title + ", saw "
                                               + ModalScript::describe(progress));
        ModalScript answers;
        answers.then(noteBox(&question, cancel ? QMessageBox::Yes : QMessageBox::No));
        closeInStep(progress, window, byKey, answers);
    });
    // Answered No, the job shows its progress again (the window the script saw last) and goes
    // on to its end: the import's box.
    if (!cancel)
        script.press(QMessageBox::Ok);
    driver.trigger(import ? "actionImport_CSV" : "actionExport_CSV");
    QVERIFY(script.waitFinished(60000));
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(question.title, title);
    QCOMPARE(question.text,
             QString("Cancel the %1 and close Consistra?").arg(import ? "import" : "export"));
    if (cancel) {
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(contents(csv), csvBefore);
        if (import)
            QCOMPARE(storedTrains(catalogue).size(), 1);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"trains.csv", "trains.db"}));
    } else {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isVisible());
        QCOMPARE(storedTrains(catalogue).size(), rows + 1);
    }
    if (cancel)
        QCOMPARE(script.unexpected(), 0);
    else
        QCOMPARE(script.seen().last().text, QString("Imported %1 records.").arg(rows));
}

QTEST_MAIN(TestJobClose)
#include "tst_jobclose.moc"
