// What an open cell editor holds when a command closes the catalogue or the program, and
// when another program deletes the row that is being typed into.

#include "cataloguefolder.h"
#include "sqlitefile.h"
#include "threetrains.h"
#include "traincolumns.h"
#include "watchedmodel.h"
#include "windowdriver.h"

#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

const QString typed = "typed, no Enter";

// A trigger of the test's own makes every update of Trains fail.
const char refuseUpdates[] = "CREATE TRIGGER refuse BEFORE UPDATE ON Trains "
                             "BEGIN SELECT RAISE(ABORT, 'refused here'); END";

// Reads the file and not the window's model, so it tells what was really written. An id that is
// not there gives an empty array, the same as empty Notes.
QByteArray storedNotes(const QString &path, int id)
{
    for (const QVariantList &row : storedTrains(path))
        if (row.at(0).toInt() == id)
            return row.at(selectIndex(TrainField::Notes)).toByteArray();
    return {};
}

// Types text over the cell's value in its editor, without Enter.
QLineEdit *typeInto(WindowDriver &driver, int row, int column, const QString &text)
{
    // Null both when no editor came up and when the editor is not a line edit.
    auto *editor = qobject_cast<QLineEdit *>(driver.openEditor(row, column));
    if (!editor)
        return nullptr;
    // The first key then replaces the old value; without it the text could be added to "red".
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

// Ctrl+W goes to the widget with the keyboard focus, the open editor, as a user's would, so
// something must have the focus. The actions are triggered by object name, without any key or
// click that would take the focus from the editor first.
void closeBy(WindowDriver &driver, const QString &how)
{
    if (how == "Ctrl+W")
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    else if (how == "window close")
        driver.window.close();
    else
        driver.trigger(qPrintable(how));
}

// The child of exitWritesEditor: types into row 0's Notes and leaves by File, Exit with the
// editor open. Status 0 only comes from Exit.
int exitChild(const QString &path)
{
    // Each failure has its own status for the parent to report: 3 when the file or the editor did
    // not open, 4 when the editor had closed or the text was written too early, 6 when the event
    // loop returned.
    WindowDriver driver;
    QLineEdit *editor = driver.open(path) ? typeInto(driver, 0, NotesColumn, typed) : nullptr;
    if (!editor)
        return 3;
    // Fires once exec() below is running, so that Exit is triggered inside the event loop, as from
    // the menu.
    QTimer::singleShot(0, [&] {
        // Still open with the text, and nothing written yet.
        if (!editor->isVisible() || storedNotes(path, 7) != "red")
            std::_Exit(4);
        driver.trigger("actionExit");
    });
    // Does not come back when Exit ends the process itself.
    QApplication::exec();
    return 6;
}

} // namespace

class TestCloseEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void closeWritesEditor_data();
    void closeWritesEditor();
    void refusedWriteKeepsCatalogue_data();
    void refusedWriteKeepsCatalogue();
    void refusedTextKeepsCatalogue();
    void exitWritesEditor();
    void rowDeletedWhileTyping_data();
    void rowDeletedWhileTyping();

private:
    CatalogueFolder folder;
    QString path;
};

// Runs before each test and each of its data rows, so all of them start from three fresh trains.
void TestCloseEditing::init()
{
    QVERIFY(folder.begin());
    path = folder.catalogue("three.db", threeTrains());
}

void TestCloseEditing::closeWritesEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+W") << "Ctrl+W";
    QTest::newRow("File, Close") << "actionClose";
    QTest::newRow("window close") << "window close";
    QTest::newRow("Open Database, cancelled") << "actionOpen_Database";
    QTest::newRow("New Database, cancelled") << "actionNew_Database";
}

void TestCloseEditing::closeWritesEditor()
{
    QFETCH(QString, how);

    WindowDriver driver;
    QVERIFY(driver.open(path));
    QVERIFY(typeInto(driver, 0, NotesColumn, typed));
    // True for actionOpen_Database and actionNew_Database, the two commands that ask for a file;
    // the test cancels that dialog.
    const bool dialog = how.endsWith("_Database");
    ModalScript script;
    if (dialog)
        script.then([&](QWidget *window) {
            // Written before the file dialog asks.
            if (storedNotes(path, 7) != typed.toUtf8())
                ModalScript::stepFailed(window, "the text was not written before the dialog");
            static_cast<QDialog *>(window)->reject();
        });
    closeBy(driver, how);
    QCoreApplication::processEvents();
    QVERIFY(script.waitFinished());
    // An error box would make it one window more, so this also shows that the write raised no
    // complaint.
    QCOMPARE(script.seen().size(), dialog ? 1 : 0);
    QCOMPARE(storedNotes(path, 7), typed.toUtf8());
    // Three outcomes: closing the window hides it, a cancelled file dialog leaves the catalogue
    // open with the text already saved, and the other two commands take the model away.
    if (how == "window close")
        QVERIFY(!driver.window.isVisible());
    else if (dialog)
        QVERIFY(driver.model());
    else
        QVERIFY(!driver.model());
}

void TestCloseEditing::refusedWriteKeepsCatalogue_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+W") << "Ctrl+W";
    QTest::newRow("File, Exit") << "actionExit";
    QTest::newRow("window close") << "window close";
    QTest::newRow("Open Database") << "actionOpen_Database";
}

void TestCloseEditing::refusedWriteKeepsCatalogue()
{
    QFETCH(QString, how);

    WindowDriver driver;
    QVERIFY(driver.open(path));
    // Created after the window has opened the file, over a second connection that is gone by the
    // end of the statement. From here an UPDATE of Trains fails with "refused here", the words
    // looked for in the box.
    QVERIFY(SqliteFile(path).exec(refuseUpdates));
    QVERIFY(typeInto(driver, 0, NotesColumn, typed));
    const QVector<QVariantList> before = storedTrains(path);
    ModalScript script;
    BoxSeen box;
    script.then(noteBox(&box, QMessageBox::Ok));
    closeBy(driver, how);
    QVERIFY(script.waitFinished());
    // Just the error box: with Open Database, the file dialog must not follow a write that failed.
    QCOMPARE(script.seen().size(), 1);
    QCOMPARE(box.title, QString("ERROR"));
    QVERIFY2(box.text.contains("refused here"), qPrintable(box.text));
    // Nothing closed, and the text is still in its open editor.
    QVERIFY(driver.window.isVisible());
    QVERIFY(driver.model());
    const QModelIndex cell = driver.model()->index(0, NotesColumn);
    // Waits for an editor in the cell and looks it up again, as the pointer from typeInto may be
    // stale after the refused write.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(driver.table()->indexWidget(cell)));
    QCOMPARE(qobject_cast<QLineEdit *>(driver.table()->indexWidget(cell))->text(), typed);
    QCOMPARE(storedTrains(path), before);
    // Once the file takes it, the command goes through with the text written.
    QVERIFY(SqliteFile(path).exec("DROP TRIGGER refuse"));
    // The modal box has closed and may have left no window active; Ctrl+W needs the focus back in
    // the editor.
    QVERIFY(driver.activate());
    QTRY_COMPARE(QApplication::focusWidget(), driver.table()->indexWidget(cell));
    // This time the write succeeds, so the command gets as far as its file dialog, which needs an
    // answer.
    if (how == "actionOpen_Database")
        script.cancel();
    // An Exit that succeeds would end this test process, so Close stands in for it;
    // exitWritesEditor covers the real one in a child.
    closeBy(driver, how == "actionExit" ? "actionClose" : how);
    QVERIFY(script.waitFinished());
    QCOMPARE(storedNotes(path, 7), typed.toUtf8());
}

void TestCloseEditing::refusedTextKeepsCatalogue()
{
    WindowDriver driver;
    QVERIFY(driver.open(path));
    // Not a number, so the Cost column cannot take it. Unlike a write the file refuses, this
    // raises no box: the command is dropped and the editor keeps the text.
    QLineEdit *editor = typeInto(driver, 0, CostColumn, "12a");
    QVERIFY(editor);
    const QVector<QVariantList> before = storedTrains(path);
    // Has no steps; it is there to show that no modal window came up.
    ModalScript quiet;
    QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(quiet.seen().isEmpty());
    QVERIFY(driver.model());
    QCOMPARE(editor->text(), QString("12a"));
    QVERIFY(editor->isVisible());
    QCOMPARE(storedTrains(path), before);
}

void TestCloseEditing::exitWritesEditor()
{
    // Exit ends the whole process, so it runs in a second copy of this executable, which main
    // sends to exitChild.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets the platform plugin in use here, even when it was chosen on the command line,
    // which is not passed on.
    environment.insert("QT_QPA_PLATFORM", QGuiApplication::platformName());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--exit-child", path});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardError();
    // Asked before the exit code, which means nothing after a crash.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(child.exitCode() == 0,
             qPrintable(QString("status %1: %2").arg(child.exitCode()).arg(output.constData())));
    // Read after the child has ended, so the text must have reached the file and not just the
    // child's memory.
    QCOMPARE(storedNotes(path, 7), typed.toUtf8());
    QVERIFY(SqliteFile(path).integrityOk());
}

void TestCloseEditing::rowDeletedWhileTyping_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("notes") << int(NotesColumn) << typed;
    // Differs from the stored 50, so the new record shows whether the typed value or the old one
    // was kept.
    QTest::newRow("cost") << int(CostColumn) << "93";
}

void TestCloseEditing::rowDeletedWhileTyping()
{
    QFETCH(int, column);
    QFETCH(QString, text);

    WindowDriver driver;
    QVERIFY(driver.open(path));
    WatchedModel watch(driver.model());
    QVERIFY(typeInto(driver, 0, column, text));
    // Another connection deletes row 0 while its editor is open; the window learns of it when
    // Enter tries to write.
    QVERIFY(SqliteFile(path).exec("DELETE FROM Trains WHERE train_id = 7"));
    const QVector<QVariantList> afterDelete = storedTrains(path);

    ModalScript script;
    BoxSeen box;
    // Yes accepts the offer to keep the values as a new record.
    script.then(noteBox(&box, QMessageBox::Yes));
    QVERIFY(driver.pressEnter(0, column));
    QVERIFY(script.waitFinished());
    QVERIFY2(box.text.contains("the row with train_id 7 is no longer in the file"),
             qPrintable(box.text));

    // A new record with what was shown and what was typed.
    const QVector<QVariantList> stored = storedTrains(path);
    // Three trains, less the deleted one, plus the new record; the two that were left must be
    // unchanged.
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.mid(0, 2), afterDelete);
    const QVariantList added = stored.last();
    // The record gets a train_id of its own and does not take back the deleted row's 7.
    QVERIFY(added.at(0).toInt() > 12);
    QCOMPARE(added.at(selectIndex(TrainField::ReportingMark)).toByteArray(), QByteArray("ATSF"));
    QCOMPARE(added.at(selectIndex(TrainField::RoadNumber)).toLongLong(), 1234);
    QCOMPARE(added.at(selectIndex(TrainField::Type)).toByteArray(), QByteArray("Boxcar"));
    // Only the edited column has the typed value. For the cost row that is 93 with Notes "red";
    // for the notes row Cost stays 50.
    QCOMPARE(added.at(selectIndex(TrainField::Cost)).toLongLong(), column == CostColumn ? 93 : 50);
    QCOMPARE(added.at(selectIndex(TrainField::Notes)).toByteArray(),
             column == NotesColumn ? typed.toUtf8() : QByteArray("red"));
    driver.checkMatchesFile(path);

    // One step takes it back.
    auto *undo = driver.find<QAction>("actionUndo");
    QCOMPARE(undo->text(), QString("&Undo New Record"));
    undo->trigger();
    // Undo removes the new record but does not bring back train_id 7, which the other program
    // deleted.
    QCOMPARE(storedTrains(path), afterDelete);
    // Nothing else is left to undo, so the edit that failed added no step of its own.
    QVERIFY(!undo->isEnabled());
    driver.checkMatchesFile(path);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Three arguments: the program, the switch and the path. Anything else goes to QTest as its
    // usual options.
    if (arguments.size() == 3 && arguments.at(1) == "--exit-child")
        return exitChild(arguments.at(2));
    // An Exit that goes through in this process would end it with status 0, as if every
    // test had passed.
    static bool finished = false;
    // atexit takes a plain function, so the lambda captures nothing and finished has to be static.
    std::atexit([] {
        if (!finished) {
            std::fputs("FAIL: the process ended before its tests did\n", stderr);
            // Replaces the status the process was ending with; exit() must not be called again
            // from an exit handler.
            std::_Exit(9);
        }
    });
    TestCloseEditing test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int status = QTest::qExec(&test, argc, argv);
    // Set before the return, because returning from main runs the handler above.
    finished = true;
    return status;
}

#include "tst_closeediting.moc"
