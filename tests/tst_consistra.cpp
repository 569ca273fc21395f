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

// The text a form object shows: a menu's title, otherwise its text property, if any.
QString shownText(const QObject *object)
{
    if (auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    return object->property("text").toString();
}

// Gives a file dialog's name field keyboard focus the moment the dialog shows, as a window
// manager that activates new windows at once does.
class FocusOnNameField : public QObject
{
public:
    FocusOnNameField() { qApp->installEventFilter(this); }
    ~FocusOnNameField() override { qApp->removeEventFilter(this); }
    bool focused = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit")) {
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                focused = name->hasFocus();
            }
        }
        return false;
    }
};

// The child process of exitEndsTheProcess: opens the file (unless it is "none"), adds a
// record and leaves through File, Exit from the event loop. Status 0 only comes from Exit.
int exitChild(const QString &path)
{
    static QString folder;
    folder = path == "none" ? QString() : QFileInfo(path).absolutePath();
    // Runs inside exit(): the database must already be closed by then.
    std::atexit([] {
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
    QTimer::singleShot(0, driver.find<QAction>("actionExit"), &QAction::trigger);
    QApplication::exec();
    return 6; // Exit came back
}

} // namespace

class TestConsistra : public QObject
{
    Q_OBJECT

private slots:
    void openShowsTotals();
    void refusedFileShowsError();

    void formObjects_data();
    void formObjects();
    void layoutPlaces();
    void menus();
    void slotsInOrder();
    void startState();
    void startsWithinScreen_data();
    void startsWithinScreen();
    void openedAtStart_data();
    void openedAtStart();
    void openAtStartFails_data();
    void openAtStartFails();
    void paintedBeforeOpenAtStart();
    void nothingOpenedAtStart();
    void programOpensNamedFile_data();
    void programOpensNamedFile();
    void fileDialogs_data();
    void fileDialogs();
    void newDatabaseCreatesCatalogue_data();
    void newDatabaseCreatesCatalogue();
    void catalogueInFolderBeyondAscii();
    void cancelKeepsDatabase_data();
    void cancelKeepsDatabase();
    void newDatabaseOnCatalogueFails();
    void chosenWhileNameFieldHasFocus_data();
    void chosenWhileNameFieldHasFocus();
    void refusedAfterGoodFile_data();
    void refusedAfterGoodFile();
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
    ModalScript script;
    script.chooseFile(path);
    window.findChild<QAction *>("actionOpen_Database")->trigger();
    QVERIFY(script.finished());
    QCOMPARE(window.findChild<QLabel *>("numberOfTrains")->text(), QString("3"));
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
    QCOMPARE(script.seen().size(), 2);
    QCOMPARE(script.seen().at(1).title, QString("ERROR"));
    QCOMPARE(script.seen().at(1).text,
             QString("Can't create prepared statement: file is not a database"));
}

void TestConsistra::formObjects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");

    const struct
    {
        const char *name, *className, *parent, *text;
    } objects[] = {
        {"actionOpen_Database", "QAction", "Consistra", "&Open Database"},
        {"actionExit", "QAction", "Consistra", "E&xit"},
        {"actionAbout_This_Program", "QAction", "Consistra", "&About This Program"},
        {"actionNew_Database", "QAction", "Consistra", "&New Database"},
        {"actionClose", "QAction", "Consistra", "&Close"},
        {"actionImport_CSV", "QAction", "Consistra", "&Import CSV…"},
        {"actionExport_CSV", "QAction", "Consistra", "&Export CSV…"},
        {"actionPrint", "QAction", "Consistra", "&Print…"},
        {"actionExport_PDF", "QAction", "Consistra", "Export P&DF…"},
        {"actionUndo", "QAction", "Consistra", "&Undo"},
        {"actionRedo", "QAction", "Consistra", "&Redo"},
        {"actionCopy_Cells", "QAction", "Consistra", "&Copy"},
        {"actionPaste_Cells", "QAction", "Consistra", "&Paste"},
        {"centralWidget", "QWidget", "Consistra", ""},
        {"gridLayout_2", "QGridLayout", "centralWidget", ""},
        {"findLayout", "QHBoxLayout", "gridLayout_2", ""},
        {"findField", "QLineEdit", "centralWidget", ""},
        {"findCount", "QLabel", "centralWidget", ""},
        {"trainTable", "QTableView", "centralWidget", ""},
        {"statsWidget", "QWidget", "centralWidget", ""},
        {"horizontalLayout", "QHBoxLayout", "statsWidget", ""},
        {"numberOfTrainsLbl", "QLabel", "statsWidget", "Total Number of Trains:"},
        {"numberOfTrains", "QLabel", "statsWidget", "0"},
        {"totalCostLbl", "QLabel", "statsWidget", "Total Cost:"},
        {"totalCost", "QLabel", "statsWidget", "0"},
        {"pushButton", "QPushButton", "statsWidget", "&New Record"},
        {"deleteButton", "QPushButton", "statsWidget", "&Delete Selected"},
        {"menuBar", "QMenuBar", "Consistra", ""},
        {"menuConsistra", "QMenu", "menuBar", "&File"},
        {"menuRecent", "QMenu", "menuConsistra", "Open &Recent"},
        {"menuEdit", "QMenu", "menuBar", "&Edit"},
        {"menuSort", "QMenu", "menuBar", "&Sort"},
        {"menuAbout", "QMenu", "menuBar", "&About"},
        {"statusBar", "QStatusBar", "Consistra", ""},
    };
    for (const auto &object : objects)
        QTest::newRow(object.name)
            << object.name << object.className << object.parent << object.text;
}

void TestConsistra::formObjects()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);

    WindowDriver driver;
    const QList<QObject *> found = driver.window.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QObject *object = found.first();
    QCOMPARE(QString(object->metaObject()->className()), className);
    QVERIFY(object->parent());
    QCOMPARE(object->parent()->objectName(), parentName);
    QCOMPARE(shownText(object), text);
    if (auto *widget = qobject_cast<QWidget *>(object); widget && className != "QMenu")
        QVERIFY(!widget->isWindow());
}

void TestConsistra::layoutPlaces()
{
    WindowDriver driver;
    QMainWindow &window = driver.window;
    auto *central = driver.find<QWidget>("centralWidget");
    auto *stats = driver.find<QWidget>("statsWidget");
    QCOMPARE(window.centralWidget(), central);
    QCOMPARE(window.menuBar(), driver.find<QMenuBar>("menuBar"));
    QCOMPARE(window.statusBar(), driver.find<QStatusBar>("statusBar"));
    QCOMPARE(window.statusBar()->currentMessage(), QString());

    auto *grid = qobject_cast<QGridLayout *>(central->layout());
    QVERIFY(grid);
    QCOMPARE(grid->objectName(), QString("gridLayout_2"));
    QCOMPARE(grid->spacing(), 6);
    QCOMPARE(grid->contentsMargins(), QMargins(11, 11, 11, 11));
    QCOMPARE(grid->count(), 3);
    // The find row above the table, then the table, then the totals and the buttons.
    auto *findRow = grid->findChild<QHBoxLayout *>("findLayout");
    QVERIFY(findRow);
    QCOMPARE(findRow->count(), 2);
    QCOMPARE(findRow->itemAt(0)->widget(), driver.find<QWidget>("findField"));
    QCOMPARE(findRow->itemAt(1)->widget(), driver.find<QWidget>("findCount"));
    QCOMPARE(driver.find<QLineEdit>("findField")->placeholderText(), QString("Find"));
    const QLayoutItem *cells[] = {findRow, grid->itemAt(grid->indexOf(driver.table())),
                                  grid->itemAt(grid->indexOf(stats))};
    for (int row = 0; row < 3; ++row) {
        int index = -1;
        for (int i = 0; i < grid->count(); ++i)
            if (grid->itemAt(i) == cells[row])
                index = i;
        QVERIFY(index >= 0);
        int r, c, rowSpan, columnSpan;
        grid->getItemPosition(index, &r, &c, &rowSpan, &columnSpan);
        QCOMPARE(QVector<int>({r, c, rowSpan, columnSpan}), QVector<int>({row, 0, 1, 1}));
        QCOMPARE(grid->itemAt(index)->alignment(), Qt::Alignment());
    }

    auto *row = qobject_cast<QHBoxLayout *>(stats->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QString("horizontalLayout"));
    QCOMPARE(row->spacing(), 6);
    QCOMPARE(row->contentsMargins(), QMargins(11, 11, 11, 11));
    QStringList order;
    for (int i = 0; i < row->count(); ++i) {
        QVERIFY(row->itemAt(i)->widget());
        order << row->itemAt(i)->widget()->objectName();
        QCOMPARE(row->stretch(i), 0);
        QCOMPARE(row->itemAt(i)->alignment(), Qt::Alignment());
    }
    QCOMPARE(order,
             QStringList({"numberOfTrainsLbl", "numberOfTrains", "totalCostLbl", "totalCost",
                          "pushButton", "deleteButton"}));

    // The menu bar spans the top of the window.
    const QRect bar = window.menuBar()->geometry();
    QCOMPARE(bar.topLeft(), QPoint(0, 0));
    QCOMPARE(bar.width(), 1024);
}

void TestConsistra::menus()
{
    WindowDriver driver;
    auto *file = driver.find<QMenu>("menuConsistra");
    auto *edit = driver.find<QMenu>("menuEdit");
    auto *sort = driver.find<QMenu>("menuSort");
    auto *about = driver.find<QMenu>("menuAbout");
    QCOMPARE(driver.window.menuBar()->actions(),
             QList<QAction *>({file->menuAction(), edit->menuAction(), sort->menuAction(),
                               about->menuAction()}));

    QStringList fileEntries;
    for (const QAction *action : file->actions())
        fileEntries << (action->isSeparator()
                            ? "separator"
                            : (action->menu() ? action->menu()->objectName() : action->objectName())
                                + " " + action->text());
    QCOMPARE(fileEntries,
             QStringList({"actionOpen_Database &Open Database", "menuRecent Open &Recent",
                          "actionNew_Database &New Database", "actionClose &Close", "separator",
                          "actionImport_CSV &Import CSV…", "actionExport_CSV &Export CSV…",
                          "separator", "actionPrint &Print…", "actionExport_PDF Export P&DF…",
                          "separator", "actionExit E&xit"}));
    QStringList editEntries;
    for (const QAction *action : edit->actions())
        editEntries << (action->isSeparator() ? "separator"
                                              : action->objectName() + " " + action->text());
    QCOMPARE(editEntries,
             QStringList({"actionUndo &Undo", "actionRedo &Redo", "separator",
                          "actionCopy_Cells &Copy", "actionPaste_Cells &Paste"}));
    QCOMPARE(about->actions(),
             QList<QAction *>({driver.find<QAction>("actionAbout_This_Program")}));
    QCOMPARE(about->actions().first()->text(), QString("&About This Program"));
}

void TestConsistra::slotsInOrder()
{
    const QMetaObject &meta = Consistra::staticMetaObject;
    QCOMPARE(QString(meta.className()), QString("Consistra"));
    QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
    QStringList declared;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Void));
        declared << QString(method.methodSignature());
    }
    QCOMPARE(
        declared,
        QStringList({"on_actionExit_triggered()", "on_actionOpen_Database_triggered()",
                     "on_actionAbout_This_Program_triggered()", "on_actionNew_Database_triggered()",
                     "on_pushButton_clicked()", "db_updated(Totals)", "on_deleteButton_clicked()",
                     "on_actionImport_CSV_triggered()", "on_actionExport_CSV_triggered()",
                     "on_actionClose_triggered()"}));
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
}

void TestConsistra::startState()
{
    WindowDriver driver;
    QCOMPARE(driver.window.objectName(), QString("Consistra"));
    // The form's size, which the window starts at where the screen has room for it and its
    // frame. This one is shown as the form makes it, not placed on the screen as in main.
    QCOMPARE(driver.window.size(), QSize(1024, 768));
    QCOMPARE(driver.window.windowTitle(), QString("Consistra"));
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    // The table keeps the toolkit's selection and editing defaults.
    QCOMPARE(driver.table()->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(driver.table()->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(driver.table()->editTriggers(), QTableView().editTriggers());
}

void TestConsistra::startsWithinScreen_data()
{
    QTest::addColumn<bool>("frameLate");
    QTest::newRow("frame known before the window is shown") << false;
    // As on X11, where a window manager puts its frame around the window only once it is shown:
    // the first placement had no frame to go by and left the window too large.
    QTest::newRow("frame known only once shown") << true;
}

// Placed as main places it, on a screen too small for 1024 x 768: the offscreen platform's one
// screen is 800 x 600, with frames 2 px wide. Elsewhere (Windows) the screen is what it is.
void TestConsistra::startsWithinScreen()
{
    QFETCH(bool, frameLate);

    Consistra window(nullptr);
    placeOnScreen(&window);
    const QRect placed = window.geometry();
    if (frameLate)
        window.setGeometry(QRect(0, 0, 1024, 768));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    const QMargins frame = window.windowHandle()->frameMargins();
    if (QGuiApplication::platformName() == "offscreen") {
        QCOMPARE(available, QRect(0, 0, 800, 600));
        QCOMPARE(frame, QMargins(2, 2, 2, 2));
    }
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QString("frame %1, %2 %3 x %4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
    // As large as the area allows, up to the form's size.
    const QSize room = available.size().shrunkBy(frame);
    QCOMPARE(window.size(), room.boundedTo(QSize(1024, 768)));
    // Where the frame was known, the window was in its place before it showed.
    if (!frameLate)
        QCOMPARE(window.geometry(), placed);
}

void TestConsistra::openedAtStart_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute name") << false << "three.db";
    QTest::newRow("name in the current folder") << true << "three.db";
    QTest::newRow("name beyond ASCII") << false << QString::fromUtf8("Wagen é 日本.db");
}

void TestConsistra::openedAtStart()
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

void TestConsistra::paintedBeforeOpenAtStart()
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

void TestConsistra::openAtStartFails_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QByteArray()
                                  << "Can't open database: unable to open database file";
    QTest::newRow("not a database")
        << QByteArray("Rolling stock, written down by hand.\n").repeated(64)
        << "Can't create prepared statement: file is not a database";
}

void TestConsistra::openAtStartFails()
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

void TestConsistra::nothingOpenedAtStart()
{
    WindowDriver driver;
    ModalScript quiet;
    driver.window.openAtStart(QByteArray());
    QCoreApplication::processEvents();
    QCOMPARE(quiet.seen().size(), 0);
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
}

void TestConsistra::programOpensNamedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "three.db";
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Güterwagen 貨車 Ø.db");
}

// The program itself, started the way a file manager starts it on a file: its main hands the
// first argument on, and a relative name is taken in the folder it starts in.
void TestConsistra::programOpensNamedFile()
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

void TestConsistra::fileDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");

    QTest::newRow("open") << "actionOpen_Database"
                          << "Open database" << int(QFileDialog::AcceptOpen);
    QTest::newRow("new") << "actionNew_Database"
                         << "Choose File" << int(QFileDialog::AcceptSave);
}

void TestConsistra::fileDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, mode);

    WindowDriver driver;
    FileDialogSeen dialog;
    ModalScript script;
    script.then([&dialog](QWidget *window) {
        if (auto *fileDialog = qobject_cast<QFileDialog *>(window))
            dialog = {fileDialog->windowTitle(), fileDialog->acceptMode(),
                      fileDialog->directory().absolutePath(), fileDialog->nameFilters()};
        window->close();
    });
    driver.trigger(qPrintable(action));
    QVERIFY(script.finished());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(script.seen().first().className, QString("QFileDialog"));
    QCOMPARE(dialog.title, title);
    QCOMPARE(int(dialog.mode), mode);
    QCOMPARE(dialog.filters,
             QStringList({"Catalogues (*.db *.sqlite *.sqlite3)", "All Files (*)"}));
    // The first time (no folder kept yet): the user's Documents, or home where there is none;
    // never the program's own folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(dialog.directory,
             QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QDir::homePath());
}

void TestConsistra::newDatabaseCreatesCatalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "fresh.db";
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Güterwagen – Ölzüge.db");
}

void TestConsistra::newDatabaseCreatesCatalogue()
{
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    WindowDriver driver;
    FileDialogSeen dialog;
    ModalScript script;
    script.chooseFile(path, &dialog);
    driver.trigger("actionNew_Database");
    QVERIFY(script.finished());
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(dialog.title, QString("Choose File"));

    // The name reached the data store as UTF-8: exactly this file, no other.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({name}));
    {
        SqliteFile file(path);
        QCOMPARE(file.value("SELECT sql FROM sqlite_master WHERE name = 'Trains'").toByteArray(),
                 QByteArray("CREATE TABLE \"Trains\" (train_id INTEGER PRIMARY KEY NOT NULL,\n"
                            " Reporting_Mark TEXT,\n Road_Num INTEGER,\n Type TEXT,\n"
                            " Cost INTEGER,\n Notes TEXT )"));
        QVERIFY(file.integrityOk());
    }
    QVERIFY(storedTrains(path).isEmpty());
    QVERIFY(driver.model());
    QCOMPARE(driver.model()->rowCount(), 0);
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("$0"));

    // The new file is the open one.
    driver.click("pushButton");
    QCOMPARE(storedTrains(path).size(), 1);
    QCOMPARE(driver.count(), QString("1"));
}

// Windows hands the chosen path over as UTF-16; the data store takes UTF-8. Letters outside
// every single-byte code page show a path that went through the system's ANSI one.
void TestConsistra::catalogueInFolderBeyondAscii()
{
    const QString name = QString::fromUtf8("Güterwagen 貨車 Ψ");
    QVERIFY(QDir(dir.path()).mkdir(name));
    const QString folder = dir.filePath(name);
    const QString made = folder + "/three.db";
    makeCatalogue(made, threeTrains());
    const QString created = folder + QString::fromUtf8("/Wagen Ø.db");

    {
        WindowDriver driver;
        QVERIFY(driver.open(made));
        QCOMPARE(driver.count(), QString("3"));
        QCOMPARE(driver.row(0).at(0), QString("ATSF"));
        QVERIFY(driver.editCell(0, 0, "GN"));
        QCOMPARE(storedTrains(made).at(0).at(1).toByteArray(), QByteArray("GN"));

        QVERIFY(driver.create(created));
        QCOMPARE(driver.count(), QString("0"));
        driver.click("pushButton");
        QCOMPARE(driver.count(), QString("1"));
    }
    // Exactly these two files, under exactly these names: no other file was made instead.
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QStringList expected = {"three.db", QString::fromUtf8("Wagen Ø.db")};
    expected.sort();
    QCOMPARE(files, expected);
    QCOMPARE(storedTrains(created).size(), 1);
    QCOMPARE(storedTrains(created).at(0).at(1).toByteArray(), QByteArray("NEW"));
    QCOMPARE(storedTrains(made).size(), 3);
}

void TestConsistra::cancelKeepsDatabase_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("open") << "actionOpen_Database";
    QTest::newRow("new") << "actionNew_Database";
}

void TestConsistra::cancelKeepsDatabase()
{
    QFETCH(QString, action);

    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    makeCatalogue(path, threeTrains());
    WindowDriver driver;
    QVERIFY(driver.open(path));
    QAbstractItemModel *model = driver.model();
    const QStringList secondRow = driver.row(1);

    ModalScript script;
    script.cancel();
    driver.trigger(qPrintable(action));
    QVERIFY(script.finished());
    QCOMPARE(script.seen().size(), 1);

    QCOMPARE(driver.model(), model);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(driver.row(1), secondRow);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    // Still open and still the same file.
    driver.click("pushButton");
    QCOMPARE(storedTrains(path).size(), 4);
    QCOMPARE(driver.count(), QString("4"));
    QCOMPARE(driver.row(3).first(), QString("NEW"));
}

void TestConsistra::newDatabaseOnCatalogueFails()
{
    QTemporaryDir folder;
    const QString open = folder.filePath("open.db");
    const QString existing = folder.filePath("existing.db");
    makeCatalogue(open, threeTrains());
    makeCatalogue(existing, {{7, "CN", 70, "Flat", 25, "x"}});
    const QVector<QVariantList> openBefore = storedTrains(open);
    const QByteArray existingBefore = contents(existing);

    WindowDriver driver;
    QVERIFY(driver.open(open));
    FileDialogSeen dialog;
    BoxSeen replace;
    BoxSeen error;
    ModalScript script;
    script.chooseFile(existing, &dialog, &replace).then(noteBox(&error, QMessageBox::Ok));
    driver.trigger("actionNew_Database");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);

    // The dialog itself asked before handing out an existing name.
    QCOMPARE(replace.text, QString("existing.db already exists.\nDo you want to replace it?"));
    QCOMPARE(error.title, QString("ERROR"));
    QCOMPARE(error.text, QString("Can't create database: table \"Trains\" already exists"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    QCOMPARE(contents(existing), existingBefore);
    QCOMPARE(storedTrains(open), openBefore);
    QCOMPARE(descriptorsInto(folder.path()), QStringList());
}

void TestConsistra::chosenWhileNameFieldHasFocus_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("open") << false;
    QTest::newRow("new") << true;
}

// Whether the name field has focus when a test answers the dialog depends on the machine; the
// file chosen must not.
void TestConsistra::chosenWhileNameFieldHasFocus()
{
    QFETCH(bool, create);

    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    if (!create)
        makeCatalogue(path, threeTrains());
    WindowDriver driver;
    FocusOnNameField focus;
    QVERIFY(create ? driver.create(path) : driver.open(path));
    QVERIFY(focus.focused);
    QCOMPARE(driver.count(), QString(create ? "0" : "3"));
    driver.click("pushButton");
    QCOMPARE(storedTrains(path).size(), create ? 1 : 4);
}

void TestConsistra::refusedAfterGoodFile_data()
{
    QTest::addColumn<QByteArray>("refusedContents");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a database")
        << QByteArray("Rolling stock, written down by hand.\n").repeated(64)
        << "Can't create prepared statement: file is not a database";
    QTest::newRow("no Trains table")
        << QByteArray() << "Can't create prepared statement: no such table: Trains";
}

void TestConsistra::refusedAfterGoodFile()
{
    QFETCH(QByteArray, refusedContents);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString good = folder.filePath("good.db");
    const QString refused = folder.filePath("refused.db");
    makeCatalogue(good, threeTrains());
    if (refusedContents.isEmpty()) {
        SqliteFile other(refused);
        other.exec("CREATE TABLE Owners (name TEXT); INSERT INTO Owners VALUES ('Ann')");
    } else {
        QFile file(refused);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(refusedContents);
    }
    const QVector<QVariantList> goodBefore = storedTrains(good);
    const QByteArray refusedBefore = contents(refused);

    WindowDriver driver;
    QVERIFY(driver.open(good));
    QCOMPARE(driver.count(), QString("3"));
    BoxSeen error;
    ModalScript script;
    script.chooseFile(refused).then(noteBox(&error, QMessageBox::Ok));
    driver.trigger("actionOpen_Database");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(error.title, QString("ERROR"));
    QCOMPARE(error.text, message);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    QCOMPARE(descriptorsInto(folder.path()), QStringList());

    // No database: New Record does nothing and says nothing.
    ModalScript quiet;
    driver.click("pushButton");
    QCoreApplication::processEvents();
    QCOMPARE(quiet.seen().size(), 0);
    QVERIFY(!driver.model());
    QCOMPARE(storedTrains(good), goodBefore);
    QCOMPARE(contents(refused), refusedBefore);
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
    QVERIFY(!descriptorsInto(folder.path()).isEmpty());

    // As in main: closing the only window ends the event loop, then the window goes.
    QTimer::singleShot(0, &driver->window, &QWidget::close);
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    QCOMPARE(QApplication::exec(), 0);
    driver.reset();

    QCOMPARE(descriptorsInto(folder.path()), QStringList());
    SqliteFile file(path);
    QCOMPARE(file.tryExec("BEGIN EXCLUSIVE; ROLLBACK"), 0);
    QCOMPARE(storedTrains(path).size(), 3);
}

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == "--exit-child")
        return exitChild(arguments.at(2));
    TestConsistra test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_consistra.moc"
