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

// The file named on the command line: opened once the window shows, or refused with a
// box, and by the program itself started on it.
class TestOpenAtStart : public QObject
{
    Q_OBJECT

private slots:
    void openedAtStart_data();
    void openedAtStart();
    void openAtStartFails_data();
    void openAtStartFails();
    void paintedBeforeOpenAtStart();
    void nothingOpenedAtStart();
    void programOpensNamedFile_data();
    void programOpensNamedFile();

private:
    QTemporaryDir dir;
};

void TestOpenAtStart::openedAtStart_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute name") << false << "three.db";
    QTest::newRow("name in the current folder") << true << "three.db";
    QTest::newRow("name beyond ASCII") << false << QString::fromUtf8("Wagen é 日本.db");
}

void TestOpenAtStart::openedAtStart()
{
    QFETCH(bool, relative);
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    makeCatalogue(path, threeTrains());
    const QString startedIn = QDir::currentPath();
    struct FolderKept
    {
        QString folder;
        ~FolderKept() { QDir::setCurrent(folder); }
    } kept {startedIn};
    if (relative)
        QVERIFY(QDir::setCurrent(folder.path()));

    WindowDriver driver;
    ModalScript quiet;
    // As the command line gives the name: on Windows in UTF-8, from the wide command line.
    const QString named = relative ? name : path;
#ifdef Q_OS_WIN
    driver.window.openAtStart(named.toUtf8());
#else
    driver.window.openAtStart(QFile::encodeName(named));
#endif
    // Not before the event loop runs: the window is on the screen by then.
    QVERIFY(!driver.model());
    QTRY_VERIFY(driver.model());
    QCoreApplication::processEvents();
    QCOMPARE(quiet.seen().size(), 0);

    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    QCOMPARE(driver.model()->rowCount(), 3);
    QCOMPARE(driver.row(0), QStringList({"ATSF", "1234", "50", "Boxcar", "red"}));
    QCOMPARE(driver.window.windowTitle(), name + " - Consistra");
    // The named file is the open one, also once the current folder is another.
    QVERIFY(QDir::setCurrent(startedIn));
    driver.click("pushButton");
    QCOMPARE(storedTrains(path).size(), 4);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({name}));
}

// The table as it is first painted, and whether a catalogue was open by then.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QTableView *table) : table(table)
    {
        table->viewport()->installEventFilter(this);
    }
    bool painted = false;
    bool modelThen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            modelThen = table->model() != nullptr;
        }
        return false;
    }

private:
    QTableView *table;
};

void TestOpenAtStart::paintedBeforeOpenAtStart()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    makeCatalogue(path, threeTrains());

    // As main starts it: placed, shown, then given the file.
    Consistra window(nullptr);
    auto *table = window.findChild<QTableView *>("trainTable");
    const FirstPaint first(table);
    placeOnScreen(&window);
    window.show();
    window.openAtStart(QFile::encodeName(path));
    QTRY_VERIFY(table->model());
    QVERIFY(first.painted);
    QVERIFY(!first.modelThen);
    QCOMPARE(table->model()->rowCount(), 3);
}

void TestOpenAtStart::openAtStartFails_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QByteArray()
                                  << "Can't open database: unable to open database file";
    QTest::newRow("not a database")
        << QByteArray("Rolling stock, written down by hand.\n").repeated(64)
        << "Can't create prepared statement: file is not a database";
}

void TestOpenAtStart::openAtStartFails()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath("named.db");
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    WindowDriver driver;
    BoxSeen error;
    QWidget *parent = nullptr;
    bool windowShown = false;
    ModalScript script;
    script.then([&](QWidget *box) {
        parent = box->parentWidget();
        windowShown = driver.window.isVisible();
        noteBox(&error, QMessageBox::Ok)(box);
    });
    driver.window.openAtStart(QFile::encodeName(path));
    QVERIFY(script.waitFinished());
    QCOMPARE(script.unexpected(), 0);

    QCOMPARE(error.title, QString("ERROR"));
    QCOMPARE(error.text, message);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(parent, &driver.window);
    QVERIFY(windowShown);
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    // Opened as Open Database opens: a missing file is not made.
    QCOMPARE(QFileInfo::exists(path), !contents.isEmpty());
    QCOMPARE(descriptorsInto(folder.path()), QStringList());
}

void TestOpenAtStart::nothingOpenedAtStart()
{
    WindowDriver driver;
    ModalScript quiet;
    driver.window.openAtStart(QByteArray());
    QCoreApplication::processEvents();
    QCOMPARE(quiet.seen().size(), 0);
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
}

void TestOpenAtStart::programOpensNamedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "three.db";
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Güterwagen 貨車 Ø.db");
}

// The program itself, started the way a file manager starts it on a file: its main hands the
// first argument on, and a relative name is taken in the folder it starts in.
void TestOpenAtStart::programOpensNamedFile()
{
    QFETCH(QString, name);

    // The build puts the program in src/ beside the tests' tests/.
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).filePath("../src/" CONSISTRA_PROGRAM);
    QVERIFY2(QFileInfo::exists(program), qPrintable(program + " is missing"));
    QTemporaryDir folder;
    makeCatalogue(folder.filePath(name), threeTrains());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder.path());
    // Were the second argument the one opened, the program would show an error and hold no file.
    child.start(program, {name, "missing.db"});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(!descriptorsInto(folder.path(), child.processId()).isEmpty()
                                 || child.state() == QProcess::NotRunning,
                             30000);
    const QStringList open = descriptorsInto(folder.path(), child.processId());
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(open.size(), 1);
    QCOMPARE(QFileInfo(open.first()).fileName(), name);
    QCOMPARE(storedTrains(folder.filePath(name)).size(), 3);
}

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    TestOpenAtStart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openatstart.moc"