/*
 * Drives File > New and File > Open through Qt's file dialogs and checks which file was opened,
 * created or left alone. A ModalScript is given its steps before the menu action is triggered,
 * because dialogs and message boxes run inside that action. Afterwards a test reads the window's
 * model, count and cost, and reads the files through connections of its own. Several tests end by
 * adding a record with the button: whichever file grows is the one the window really has open. The
 * tests of refused files also check that no descriptor into the folder stays open.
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

// Gives a file dialog's name field keyboard focus the moment the dialog shows, as a window
// manager that activates new windows at once does.
class FocusOnNameField : public QObject
{
public:
    // Sits on the application object, so it needs no pointer to a dialog that does not exist yet.
    // It must be made after the application and before the dialog is shown.
    FocusOnNameField() { qApp->installEventFilter(this); }
    ~FocusOnNameField() override { qApp->removeEventFilter(this); }
    // Stays false if no dialog appeared or the field did not get focus, so a test can tell whether
    // its condition was met at all.
    bool focused = false;

protected:
    // Sees the events of the whole application, hence the cast and the check for Show. Returning
    // false lets the event go on to the dialog as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        if (dialog && event->type() == QEvent::Show) {
            // The field has this name in Qt's own dialog; where it is not found, focus is left as
            // it was.
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit")) {
                // Activation comes first: a widget has keyboard focus only within the active
                // window, so hasFocus() would otherwise report false.
                QApplication::setActiveWindow(dialog);
                name->setFocus();
                focused = name->hasFocus();
            }
        }
        return false;
    }
};

} // namespace

// File > Open and File > New through Qt's own file dialogs: what they offer, the catalogue
// a new file gets, and a choice cancelled or refused.
class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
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

private:
    // Lives as long as the test object and is used for a single subfolder. The other tests that
    // write files make folders of their own, so that a listing shows only their files.
    QTemporaryDir dir;
};

void TestFileDialogs::fileDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("mode");

    QTest::newRow("open") << "actionOpen_Database"
                          << "Open database" << int(QFileDialog::AcceptOpen);
    QTest::newRow("new") << "actionNew_Database"
                         << "Choose File" << int(QFileDialog::AcceptSave);
}

// Reads the dialog's settings and closes it without choosing, so no database is opened. The mode
// is carried and compared as an int.
void TestFileDialogs::fileDialogs()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, mode);

    WindowDriver driver;
    FileDialogSeen dialog;
    ModalScript script;
    // The details are copied while the dialog is open; it is not touched after the action has
    // returned.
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
    // The system may name a Documents folder that does not exist, so the expected value falls back
    // to home by the same test.
    QCOMPARE(dialog.directory,
             QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QDir::homePath());
}

void TestFileDialogs::newDatabaseCreatesCatalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "fresh.db";
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Güterwagen – Ölzüge.db");
}

// Follows a new catalogue from the dialog to the file, then to the empty window, and at last to a
// first record.
void TestFileDialogs::newDatabaseCreatesCatalogue()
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
        // Closed at the end of the block, before the window writes to the file again.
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
    // The record is read from the file while the window is still open, so it was stored by the
    // click and not on closing.
    QCOMPARE(storedTrains(path).size(), 1);
    QCOMPARE(driver.count(), QString("1"));
}

// Windows hands the chosen path over as UTF-16; the data store takes UTF-8. Letters outside
// every single-byte code page show a path that went through the system's ANSI one.
void TestFileDialogs::catalogueInFolderBeyondAscii()
{
    const QString name = QString::fromUtf8("Güterwagen 貨車 Ψ");
    QVERIFY(QDir(dir.path()).mkdir(name));
    const QString folder = dir.filePath(name);
    const QString made = folder + "/three.db";
    // Written by the test's own helper under the right name, so opening it checks the reading
    // direction; the file created further down checks the writing one.
    makeCatalogue(made, threeTrains());
    const QString created = folder + QString::fromUtf8("/Wagen Ø.db");

    {
        WindowDriver driver;
        QVERIFY(driver.open(made));
        QCOMPARE(driver.count(), QString("3"));
        QCOMPARE(driver.row(0).at(0), QString("ATSF"));
        // An edit that shows up in the file proves that the window opened this file and not an
        // empty one under a garbled name.
        QVERIFY(driver.editCell(0, 0, "GN"));
        QCOMPARE(storedTrains(made).at(0).at(1).toByteArray(), QByteArray("GN"));

        // The new catalogue replaces the open one in the same window. The record added next must
        // go there: one record in the new file, still three in the old one.
        QVERIFY(driver.create(created));
        QCOMPARE(driver.count(), QString("0"));
        driver.click("pushButton");
        QCOMPARE(driver.count(), QString("1"));
    }
    // Exactly these two files, under exactly these names: no other file was made instead.
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    QStringList expected = {"three.db", QString::fromUtf8("Wagen Ø.db")};
    // Both lists go through the same sort, so the order in which the folder is listed does not
    // matter.
    expected.sort();
    QCOMPARE(files, expected);
    QCOMPARE(storedTrains(created).size(), 1);
    QCOMPARE(storedTrains(created).at(0).at(1).toByteArray(), QByteArray("NEW"));
    QCOMPARE(storedTrains(made).size(), 3);
}

void TestFileDialogs::cancelKeepsDatabase_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("open") << "actionOpen_Database";
    QTest::newRow("new") << "actionNew_Database";
}

// Cancelling must leave the window as it was, for New as well as for Open.
void TestFileDialogs::cancelKeepsDatabase()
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

    // The same pointer, not just equal contents: the catalogue was neither closed nor loaded
    // again.
    QCOMPARE(driver.model(), model);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(driver.row(1), secondRow);
    QCOMPARE(driver.count(), QString("3"));
    QCOMPARE(driver.cost(), QString("$65585"));
    // Still open and still the same file.
    driver.click("pushButton");
    // Three records and the new one make four, with the new one in the last row, 3.
    QCOMPARE(storedTrains(path).size(), 4);
    QCOMPARE(driver.count(), QString("4"));
    QCOMPARE(driver.row(3).first(), QString("NEW"));
}

void TestFileDialogs::newDatabaseOnCatalogueFails()
{
    QTemporaryDir folder;
    const QString open = folder.filePath("open.db");
    const QString existing = folder.filePath("existing.db");
    makeCatalogue(open, threeTrains());
    makeCatalogue(existing, {{7, "CN", 70, "Flat", 25, "x"}});
    const QVector<QVariantList> openBefore = storedTrains(open);
    // Compared byte for byte later, which is stricter than comparing rows: a file rewritten with
    // the same records would differ.
    const QByteArray existingBefore = contents(existing);

    WindowDriver driver;
    QVERIFY(driver.open(open));
    FileDialogSeen dialog;
    BoxSeen replace;
    BoxSeen error;
    ModalScript script;
    // The steps follow the order of the windows: the file dialog with its question about
    // replacing, then the error box.
    script.chooseFile(existing, &dialog, &replace).then(noteBox(&error, QMessageBox::Ok));
    driver.trigger("actionNew_Database");
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);

    // The dialog itself asked before handing out an existing name.
    QCOMPARE(replace.text, QString("existing.db already exists.\nDo you want to replace it?"));
    QCOMPARE(error.title, QString("ERROR"));
    // Agreeing to replace does not delete the file. It still has its Trains table, so creating a
    // second one is what fails.
    QCOMPARE(error.text, QString("Can't create database: table \"Trains\" already exists"));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // A failed New leaves no database open, not even the one that was open before. The cost then
    // reads "0", without the dollar sign that an open catalogue shows.
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    QCOMPARE(contents(existing), existingBefore);
    QCOMPARE(storedTrains(open), openBefore);
    // Covers both files in the folder: the refused one and the one that had been open.
    QCOMPARE(descriptorsInto(folder.path()), QStringList());
}

void TestFileDialogs::chosenWhileNameFieldHasFocus_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("open") << false;
    QTest::newRow("new") << true;
}

// Whether the name field has focus when a test answers the dialog depends on the machine; the
// file chosen must not.
void TestFileDialogs::chosenWhileNameFieldHasFocus()
{
    QFETCH(bool, create);

    QTemporaryDir folder;
    const QString path = folder.filePath("three.db");
    // A new file must not exist beforehand, or the dialog would ask about replacing it.
    if (!create)
        makeCatalogue(path, threeTrains());
    WindowDriver driver;
    // In place before the dialog is opened, since it acts on the Show event.
    FocusOnNameField focus;
    QVERIFY(create ? driver.create(path) : driver.open(path));
    // Without this the test could pass on a machine where the field never got focus.
    QVERIFY(focus.focused);
    QCOMPARE(driver.count(), QString(create ? "0" : "3"));
    driver.click("pushButton");
    // The added record tells which file was chosen: 0 + 1 for the new one, 3 + 1 = 4 for the
    // opened one.
    QCOMPARE(storedTrains(path).size(), create ? 1 : 4);
}

void TestFileDialogs::refusedAfterGoodFile_data()
{
    // Empty contents stand for a real database without a Trains table, which
    // refusedAfterGoodFile() builds with SQL instead of writing bytes.
    QTest::addColumn<QByteArray>("refusedContents");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a database")
        << QByteArray("Rolling stock, written down by hand.\n").repeated(64)
        << "Can't create prepared statement: file is not a database";
    QTest::newRow("no Trains table")
        << QByteArray() << "Can't create prepared statement: no such table: Trains";
}

// Opens a good catalogue first, so that the refusal has something to clear: model, count and cost
// must not go on showing the good file's records.
void TestFileDialogs::refusedAfterGoodFile()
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
    // Both files are noted before the window opens either, and compared at the very end, after the
    // click on New Record.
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

    // The refused file costs the window its open database too; the good file is closed, not kept
    // as a fallback.
    QVERIFY(!driver.model());
    QCOMPARE(driver.count(), QString("0"));
    QCOMPARE(driver.cost(), QString("0"));
    QCOMPARE(descriptorsInto(folder.path()), QStringList());

    // No database: New Record does nothing and says nothing.
    ModalScript quiet;
    driver.click("pushButton");
    // Gives a window that was only queued by the click the chance to appear before they are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(quiet.seen().size(), 0);
    QVERIFY(!driver.model());
    QCOMPARE(storedTrains(good), goodBefore);
    QCOMPARE(contents(refused), refusedBefore);
}

int main(int argc, char *argv[])
{
    // Must come before the application object is made, as Qt reads this attribute while starting
    // up. It fixes the resolution at 96 dpi, so sizes do not depend on the screen, and it is why
    // main() is written out here.
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication application(argc, argv);
    TestFileDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialogs.moc"
