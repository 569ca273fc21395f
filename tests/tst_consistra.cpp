/*
 * Drives the real window through its menu actions and scripted dialogs, and checks the totals, the
 * error text and how the program ends. The executable plays two parts: run normally it is the
 * test, while with --exit-child and a path it becomes a second process that leaves through Exit,
 * since a test could not outlive its own exit. The child answers by exit status, and the parent
 * then examines the database file it left behind.
 */
#include "consistra.h"
#include "modalscript.h"
#include "openfiles.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"
#include "windowplacement.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QWindow>
#include <QtTest>

#include <cstdlib>

namespace {

// The child process of exitEndsTheProcess: opens the file (unless it is "none"), adds a
// record and leaves through File, Exit from the event loop. Status 0 only comes from Exit.
int exitChild(const QString &path)
{
    // atexit takes a plain function, so the lambda can capture nothing and needs a static.
    // Constructed before the handler is registered, the string is also destroyed after the handler
    // has run.
    static QString folder;
    folder = path == "none" ? QString() : QFileInfo(path).absolutePath();
    // Runs inside exit(): the database must already be closed by then.
    std::atexit([] {
        // _Exit ends the process at once with status 5, where calling exit() again from a handler
        // would be undefined.
        if (!folder.isEmpty() && !descriptorsInto(folder).isEmpty())
            std::_Exit(5);
    });
    WindowDriver driver;
    if (!folder.isEmpty()) {
        if (!driver.open(path) || driver.count() != "3")
            return 3;
        driver.click("pushButton");
        if (driver.count() != "4")
            return 4;
    }
    // Queued, so that Exit is triggered once the event loop below is running.
    QTimer::singleShot(0, driver.find<QAction>("actionExit"), &QAction::trigger);
    QApplication::exec();
    return 6; // Exit came back
}

} // namespace

// The window as a whole: a file opened or refused, and its end through File > Exit or by
// closing the window.
class TestConsistra : public QObject
{
    Q_OBJECT

private slots:
    void openShowsTotals();
    void refusedFileShowsError();

    void exitEndsTheProcess_data();
    void exitEndsTheProcess();
    void closingWindowClosesDatabase();

private:
    QTemporaryDir dir;
};

void TestConsistra::openShowsTotals()
{
    const QString path = dir.filePath("three.db");
    makeCatalogue(path, threeTrains());
    Consistra window(nullptr);
    window.show();
    // The script must be ready before the trigger, which returns only when the dialogs are done.
    ModalScript script;
    script.chooseFile(path);
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(window.findChild<QLabel *>("numberOfTrains")->text(), QString("3"));
    // The sum is past 65535: kept in 16 bits it would show $49.
    QCOMPARE(window.findChild<QLabel *>("totalCost")->text(), QString("$65585"));
    QCOMPARE(window.findChild<QTableView *>("trainTable")->model()->rowCount(), 3);
}

void TestConsistra::refusedFileShowsError()
{
    const QString path = dir.filePath("notes.txt");
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a catalogue, just some words that are long enough to be a header......");
    text.close();
    Consistra window(nullptr);
    window.show();
    ModalScript script;
    script.chooseFile(path).press(QMessageBox::Ok);
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    QVERIFY(script.finished());
    // The file dialog is entry 0, the error box entry 1.
    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().at(1).title, QString("ERROR"));
    // SQLite reads a file's header only when it is first needed, so the refusal comes from the
    // first statement and not from opening.
    QCOMPARE(script.seen().at(1).text,
             QString("Can't create prepared statement: file is not a database"));
}

void TestConsistra::exitEndsTheProcess_data()
{
    QTest::addColumn<bool>("withDatabase");
    QTest::newRow("database open") << true;
    QTest::newRow("no database") << false;
}

void TestConsistra::exitEndsTheProcess()
{
    QFETCH(bool, withDatabase);

    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    if (withDatabase)
        makeCatalogue(path, threeTrains());
    const QVector<QVariantList> before
        = withDatabase ? storedTrains(path) : QVector<QVariantList>();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child shows its window where this test shows its own (offscreen, or Windows').
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--exit-child", withDatabase ? path : "none"});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardError();
    // Checked first because the exit code means nothing after a crash.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(child.exitCode() == 0,
             qPrintable(QString("status %1: %2").arg(child.exitCode()).arg(output.constData())));
    if (!withDatabase)
        return;
    // The record added before Exit is in the file, which was closed cleanly.
    const QVector<QVariantList> stored = storedTrains(path);
    QCOMPARE(stored.size(), 4);
    QCOMPARE(stored.mid(0, 3), before);
    QCOMPARE(stored.last().at(1).toByteArray(), QByteArray("NEW"));
    // A journal left beside the database would appear here as a second file.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"three.db"}));
    SqliteFile file(path);
    QVERIFY(file.integrityOk());
}

void TestConsistra::closingWindowClosesDatabase()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    makeCatalogue(path, threeTrains());
    auto driver = std::make_unique<WindowDriver>();
    QVERIFY(driver->open(path));
    // Proves that the check sees an open database; otherwise the empty list at the end would say
    // nothing.
    QVERIFY(!descriptorsInto(folder.path()).isEmpty());

    // As in main: closing the only window ends the event loop, then the window goes.
    QTimer::singleShot(0, &driver->window, &QWidget::close);
    QTimer guard;
    guard.setSingleShot(true);
    // If closing the window does not end the loop, this does after a minute, and 99 fails the
    // comparison instead of hanging the test.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    QCOMPARE(QApplication::exec(), 0);
    driver.reset();

    QCOMPARE(descriptorsInto(folder.path()), QStringList());
    SqliteFile file(path);
    // Refused while another connection still holds a write lock; the rollback leaves the file
    // unchanged.
    QCOMPARE(file.tryExec("BEGIN EXCLUSIVE; ROLLBACK"), 0);
    QCOMPARE(storedTrains(path).size(), 3);
}

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Decided before qExec, which would reject the unknown option.
    if (arguments.size() == 3 && arguments.at(1) == "--exit-child")
        return exitChild(arguments.at(2));
    TestConsistra test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_consistra.moc"
