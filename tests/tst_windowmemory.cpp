/*
 * Drives the application's window through WindowDriver and checks what one window leaves for the
 * next: recent files, the dialogs' folder, the window's place, and the table's columns and
 * sorting. A restart is imitated by scope: a driver in an inner block is destroyed before the next
 * one is built, while a SettingsFolder declared outside the block outlives both. Catalogue files
 * come from a shared folder that is begun anew before each test. Dialogs block the code that opens
 * them, so a ModalScript has to be in place before the action that raises one.
 */
#include "cataloguefolder.h"
#include "consistra.h"
#include "modalscript.h"
#include "settingsfolder.h"
#include "sixtrains.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "windowdriver.h"
#include "windowmemory.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

namespace {

// The entries of File > Open Recent, as the files they open.
QStringList recentEntries(const WindowDriver &driver)
{
    // Reads data() and not the text, because the text also carries the entry's number and native
    // separators.
    QStringList files;
    for (const QAction *action : driver.find<QMenu>("menuRecent")->actions())
        files << action->data().toString();
    return files;
}

// A file-dialog step that types name in folder, as a user does, and accepts; a question the
// dialog asks first is noted in question and answered answer.
std::function<void(QWidget *)> typeName(const QString &folder, const QString &name,
                                        BoxSeen *question, QMessageBox::StandardButton answer)
{
    // Captures by copy, but question is copied as a pointer: the BoxSeen it points to must outlive
    // the script that runs this step.
    return [=](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        // The lookup is by the object name inside Qt's own dialog widget, so a dialog without that
        // field ends as a failed step and not as a null access.
        auto *field = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
        if (!field)
            return ModalScript::stepFailed(
                window, "expected Qt's file dialog, saw " + ModalScript::describe(window));
        dialog->setDirectory(folder);
        field->setText(name);
        // Set up before accept(), which does not return while the dialog's question is open; a
        // script made afterwards would come too late to answer it.
        ModalScript asked;
        asked.then(noteBox(question, answer));
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own checks still run.
        static_cast<QDialog *>(dialog)->accept();
        // Answering No leaves the dialog open; without the reject the action that opened it would
        // never return.
        if (dialog->isVisible())
            dialog->reject();
    };
}

} // namespace

// Qt Test runs each private slot as a test, except init() and the _data slots, which prepare the
// tests.
class TestWindowMemory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recentAcrossTwoStarts();
    void recentKeepsEightNewestFirst();
    void missingRecentFile();
    void newDatabaseAddsExtension_data();
    void newDatabaseAddsExtension();
    void suffixBeforeReplaceQuestion();
    void dialogsStartInLastFolder();
    void geometryAndColumnsKept();
    void settingsThatCannotBeWritten_data();
    void settingsThatCannotBeWritten();

private:
    // Shared by the tests. init() runs before every test and every data row, so files of one row
    // do not reach the next.
    CatalogueFolder folder;
    QString catalogue(const QString &name);
};

void TestWindowMemory::init()
{
    QVERIFY(folder.begin());
}

QString TestWindowMemory::catalogue(const QString &name)
{
    return folder.catalogue(name, threeTrains());
}

void TestWindowMemory::recentAcrossTwoStarts()
{
    // Declared ahead of the drivers so that it is destroyed after them.
    SettingsFolder settings;
    const QString first = catalogue("first.db");
    const QString second = catalogue("second.db");
    {
        WindowDriver driver;
        QCOMPARE(recentEntries(driver), QStringList());
        QVERIFY(!driver.find<QMenu>("menuRecent")->isEnabled());
        QVERIFY(driver.open(first));
        QVERIFY(driver.open(second));
        QCOMPARE(recentEntries(driver), QStringList({second, first}));
    }
    // The next start offers both, newest first, each under its number.
    WindowDriver driver;
    QCOMPARE(recentEntries(driver), QStringList({second, first}));
    QVERIFY(driver.find<QMenu>("menuRecent")->isEnabled());
    QAction *older = driver.find<QAction>("actionRecent_2");
    QVERIFY(older);
    // The ampersand makes the digit the entry's keyboard shortcut.
    QCOMPARE(older->text(), "&2 " + QDir::toNativeSeparators(first));
    older->trigger();
    QCOMPARE(driver.window.windowTitle(), QString("first.db - Consistra"));
    QCOMPARE(driver.count(), QString("3"));
    // Opening from the menu counts as opening: the second entry moves to the top and the other
    // slides down.
    QCOMPARE(recentEntries(driver), QStringList({first, second}));
}

void TestWindowMemory::recentKeepsEightNewestFirst()
{
    WindowDriver driver;
    QStringList opened;
    // Ten files against a limit of eight. Prepending keeps the expected list newest first, from
    // c10 down to c1.
    for (int index = 1; index <= 10; ++index) {
        opened.prepend(catalogue(QString("c%1.db").arg(index)));
        QVERIFY(driver.open(opened.first()));
    }
    // Opened again: to the top, and only once.
    QVERIFY(driver.open(opened.at(4)));
    // Index 4 is c6, so the menu must read c6, c10, c9, c8, c7, c5, c4, c3; c2 and c1 have dropped
    // off.
    opened.move(4, 0);
    QCOMPARE(recentEntries(driver), opened.mid(0, 8));
}

void TestWindowMemory::missingRecentFile()
{
    SettingsFolder settings;
    const QString kept = catalogue("kept.db");
    const QString gone = catalogue("gone.db");
    {
        WindowDriver driver;
        QVERIFY(driver.open(gone));
        QVERIFY(driver.open(kept));
    }
    // Removed between two starts, so the second window gets an entry whose file has already gone.
    QVERIFY(QFile::remove(gone));
    {
        WindowDriver driver;
        QCOMPARE(recentEntries(driver), QStringList({kept, gone}));
        // Chosen: no error box, no catalogue closed, a word in the status bar.
        QVERIFY(driver.open(kept));
        // A script without steps, there only to record any box that appears.
        ModalScript none;
        driver.trigger("actionRecent_2");
        QCOMPARE(none.seen().size(), 0);
        QCOMPARE(driver.window.windowTitle(), QString("kept.db - Consistra"));
        QVERIFY2(driver.window.statusBar()->currentMessage().contains("gone.db"),
                 qPrintable(driver.window.statusBar()->currentMessage()));
        QCOMPARE(recentEntries(driver), QStringList({kept}));
    }
    // Nor is it offered at the next start; one that goes while the program runs is taken off
    // as the menu opens.
    WindowDriver driver;
    QCOMPARE(recentEntries(driver), QStringList({kept}));
    QVERIFY(QFile::remove(kept));
    // Emitting the signal runs what is tied to the menu's opening without showing a popup that
    // would wait for input.
    emit driver.find<QMenu>("menuRecent")->aboutToShow();
    QCOMPARE(recentEntries(driver), QStringList());
    QVERIFY(driver.window.statusBar()->currentMessage().contains("kept.db"));
}

void TestWindowMemory::newDatabaseAddsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("made");
    QTest::newRow("no suffix") << "trains"
                               << "trains.db";
    QTest::newRow(".db") << "trains.db"
                         << "trains.db";
    QTest::newRow(".sqlite") << "trains.sqlite"
                             << "trains.sqlite";
    QTest::newRow("another suffix") << "trains.bak"
                                    << "trains.bak";
}

void TestWindowMemory::newDatabaseAddsExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, made);

    WindowDriver driver;
    BoxSeen question;
    ModalScript script;
    // Yes is given only if a question comes; the empty text checked below shows that none did.
    script.then(typeName(folder->path(), typed, &question, QMessageBox::Yes));
    driver.trigger("actionNew_Database");
    QVERIFY(script.finished());
    QCOMPARE(script.failures(), QStringList());
    QCOMPARE(question.text, QString());
    // Comparing the whole listing also rules out a second file, such as a bare "trains" beside
    // trains.db.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList({made}));
    QCOMPARE(driver.window.windowTitle(), made + " - Consistra");
    QVERIFY(storedTrains(folder->filePath(made)).isEmpty());
}

void TestWindowMemory::suffixBeforeReplaceQuestion()
{
    // "trains" names the file trains.db, which is there: the dialog asks about that one.
    const QString there = catalogue("trains.db");
    WindowDriver driver;
    BoxSeen question;
    ModalScript script;
    // After No, typeName rejects the dialog, so the action ends with no catalogue open and the
    // three stored trains untouched.
    script.then(typeName(folder->path(), "trains", &question, QMessageBox::No));
    driver.trigger("actionNew_Database");
    QVERIFY(script.finished());
    QVERIFY2(question.text.contains("trains.db"), qPrintable(question.text));
    QVERIFY(!driver.model());
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList({"trains.db"}));
    QCOMPARE(storedTrains(there).size(), 3);
}

void TestWindowMemory::dialogsStartInLastFolder()
{
    SettingsFolder settings;
    QVERIFY(QDir(folder->path()).mkdir("sub"));
    const QString path = catalogue("sub/one.db");
    {
        WindowDriver driver;
        QVERIFY(driver.open(path));
    }
    const char *actions[] = {"actionOpen_Database", "actionNew_Database"};
    for (const char *action : actions) {
        WindowDriver driver;
        FileDialogSeen seen;
        ModalScript script;
        // Closes whatever window appears, so the action returns; if it was no file dialog, the
        // directory stays empty and the comparison fails.
        script.then([&seen](QWidget *window) {
            if (auto *dialog = qobject_cast<QFileDialog *>(window))
                seen.directory = dialog->directory().absolutePath();
            window->close();
        });
        driver.trigger(action);
        QVERIFY(script.finished());
        QCOMPARE(seen.directory, QFileInfo(path).absolutePath());
    }
}

void TestWindowMemory::geometryAndColumnsKept()
{
    SettingsFolder settings;
    const QString six = folder->filePath("six.db");
    makeCatalogue(six, sixTrains());
    const QRect place(40, 30, 700, 500);
    QStringList sortedMarks;
    {
        WindowDriver driver;
        driver.window.setGeometry(place);
        // Retried because a window system may apply a new geometry only after some events.
        QTRY_COMPARE(driver.window.geometry(), place);
        QVERIFY(driver.open(six));
        QHeaderView *header = driver.table()->horizontalHeader();
        header->resizeSection(1, 177);
        // moveSection() takes visual positions. The order becomes 3, 0, 1, 2, 4, which is why
        // column 4 is expected last after the restart.
        header->moveSection(3, 0);
        driver.trigger("actionSort_Cost_Descending");
        for (int row = 0; row < driver.model()->rowCount(); ++row)
            sortedMarks << driver.row(row).at(0);
        driver.window.close();
    }
    {
        // The next start: the same size and place.
        Consistra window(nullptr);
        // Called before show(), so that the window first appears at the kept place.
        WindowMemory::place(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), place);
    }
    WindowDriver driver;
    QVERIFY(driver.open(six));
    QHeaderView *header = driver.table()->horizontalHeader();
    QCOMPARE(header->sectionSize(1), 177);
    QCOMPARE(header->visualIndex(3), 0);
    QCOMPARE(header->logicalIndex(header->count() - 1), 4);
    // A header state saved by Qt holds flags like these besides widths and order, so restoring one
    // could change them.
    QVERIFY(header->sectionsMovable());
    QVERIFY(header->stretchLastSection());
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QStringList marks;
    for (int row = 0; row < driver.model()->rowCount(); ++row)
        marks << driver.row(row).at(0);
    // Compares the rows themselves, since a restored sort indicator alone would not prove that the
    // data was sorted.
    QCOMPARE(marks, sortedMarks);
    QVERIFY(driver.find<QAction>("actionSort_Cost_Descending")->isChecked());
}

void TestWindowMemory::settingsThatCannotBeWritten_data()
{
    QTest::addColumn<bool>("fileIsFolder");
    QTest::newRow("folder cannot be made") << false;
    QTest::newRow("settings file is a folder") << true;
}

void TestWindowMemory::settingsThatCannotBeWritten()
{
    QFETCH(bool, fileIsFolder);

    // A plain file where the settings' folder would be, or a folder where their file would
    // be: neither read nor written, whoever runs the test.
    QTemporaryDir place;
    QString path = place.filePath("blocked");
    if (fileIsFolder) {
        // Used only to learn where the settings file would lie under path; a folder is then made
        // at that very place.
        SettingsFolder probe(path);
        QVERIFY(QDir().mkpath(probe.file()));
    } else {
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // The path now leads through a plain file, so no folder can be created there.
        path += "/settings";
    }
    SettingsFolder settings(path);
    const QString first = catalogue("first.db");
    const QString second = catalogue("second.db");
    {
        WindowDriver driver;
        QVERIFY(driver.open(first));
        // Fetched before the second catalogue opens and read again afterwards: the width must
        // survive the change of catalogue in the same header.
        QHeaderView *header = driver.table()->horizontalHeader();
        header->resizeSection(1, 166);
        QVERIFY(driver.open(second));
        // This session still has them.
        QCOMPARE(recentEntries(driver), QStringList({second, first}));
        QCOMPARE(header->sectionSize(1), 166);
        // Created before close(), so that a box raised while closing would be recorded.
        ModalScript none;
        driver.window.close();
        QCOMPARE(none.seen().size(), 0);
    }
    // Nothing came through to the next start, and nothing went wrong.
    WindowDriver driver;
    QCOMPARE(recentEntries(driver), QStringList());
    QVERIFY(driver.open(first));
    QCOMPARE(driver.table()->horizontalHeader()->sectionSize(0), 120);
    QCOMPARE(driver.count(), QString("3"));
}

QTEST_MAIN(TestWindowMemory)
#include "tst_windowmemory.moc"
