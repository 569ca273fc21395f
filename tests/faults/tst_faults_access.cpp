// Other programs get in the way of the open file: they lock it, write-protect it or its
// folder, or delete and replace it while the window has it open.

#include "dbaccess.h"
#include "sqlitefile.h"
#include "tablecheck.h"
#include "threetrains.h"
#include "windowdriver.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {

// The three kinds of change a user can make, each tried against every obstacle.
enum class Action { Edit, New, Delete };

// Carries out one action on fixed targets, so that checkDone knows the result. The list returned
// holds the error texts, and is empty when the action worked.
QStringList act(WindowDriver &window, Action action)
{
    switch (action) {
    case Action::Edit:
        // Column 4 of the table is Notes, which storedTrains returns at index 5 because train_id
        // comes first there.
        return window.setCell(1, 4, "changed");
    case Action::New:
        return window.newRecord();
    case Action::Delete:
        return window.deleteRow(1);
    }
    // Reached by none of the three actions; it gives the function a return value on every path.
    return {};
}

// What each action leaves in the file when it works, from threeTrains.
void checkDone(Action action, const QString &path)
{
    const QVector<QVariantList> rows = storedTrains(path);
    switch (action) {
    case Action::Edit:
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1][5].toByteArray(), QByteArray("changed"));
        break;
    case Action::New:
        QCOMPARE(rows.size(), 4);
        // The ids to begin with are 7, 9 and 12, so the new record gets 12 + 1 = 13.
        QCOMPARE(rows[3][0].toLongLong(), 13LL);
        QCOMPARE(rows[3][1].toByteArray(), QByteArray("NEW"));
        break;
    case Action::Delete:
        QCOMPARE(rows.size(), 2);
        // Row 1 held train_id 9; its neighbours 7 and 12 stay.
        QCOMPARE(rows[0][0].toLongLong(), 7LL);
        QCOMPARE(rows[1][0].toLongLong(), 12LL);
        break;
    }
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a file or its folder read-only for this process for as long as it lives, in a way
// that binds root as well: the immutable attribute, or permission bits with the effective
// user switched to nobody.
class ReadOnly
{
public:
    // What is protected and by which means. The values also go into the folder names of the
    // readOnly test.
    enum How { ImmutableFile, ImmutableFolder, UnprivilegedFile, UnprivilegedFolder };

    // Sets up the protection at once. It can fail without throwing, so the caller must look at
    // active before relying on it, and finds the reason in why.
    ReadOnly(How how, const QString &folder, const QString &file) : how(how), folder(folder)
    {
        target = how == ImmutableFile || how == UnprivilegedFile ? file : folder;
        if (how == ImmutableFile || how == ImmutableFolder) {
            QProcess chattr;
            chattr.start("chattr", {"+i", target});
            // False as well when the program is missing or crashes, not only when it reports an
            // error.
            active = chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit
                && chattr.exitCode() == 0;
            if (!active)
                why = "chattr +i failed: " + QString::fromLocal8Bit(chattr.readAllStandardError());
            return;
        }
        // nobody must reach the file, and may write only where the case allows.
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        const auto readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const auto writable = readable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // The folder's parent needs opening too: a temporary directory admits only its owner, and
        // nobody could not pass through it.
        QFile::setPermissions(QFileInfo(folder).path(), open);
        if (how == UnprivilegedFile) {
            QFile::setPermissions(folder, open);
            QFile::setPermissions(file, readable);
        } else {
            // The file stays writable here, so that only the folder can be what stops a change:
            // SQLite has to create its journal there.
            QFile::setPermissions(folder, open & ~QFile::WriteOwner);
            QFile::setPermissions(file, writable);
        }
        active = true;
        // Root ignores permission bits, so it has to act as another user. Any other user is
        // already bound by the bits set above. The switch comes last because nobody could not
        // change the permissions of root's files.
        if (geteuid() == 0) {
            const passwd *nobody = getpwnam("nobody");
            // Changes only the effective user; the real one stays root, which is what lets the
            // destructor switch back.
            active = nobody && seteuid(nobody->pw_uid) == 0;
            if (!active)
                why = "cannot switch to the user nobody";
            else
                switchedUser = true;
        }
    }

    ~ReadOnly()
    {
        // Has to come before the permissions are restored, as nobody may not change them. Going on
        // as the wrong user would upset every later test, so a failure ends the program.
        if (switchedUser && seteuid(0) != 0)
            qFatal("cannot switch back to root");
        if (how == ImmutableFile || how == ImmutableFolder) {
            // While the attribute is set not even root can delete the target, and the temporary
            // directory could not be cleaned up.
            if (active)
                QProcess::execute("chattr", {"-i", target});
        } else {
            // Write permission on the folder is enough to delete the file inside it, so the file's
            // own bits are left alone.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    How how;
    QString folder;
    QString target;
    // Whether the protection is in force; for the immutable kinds also whether there is an
    // attribute to take off again.
    bool active = false;
    // Set only after a successful switch, so a run without root never tries to become root.
    bool switchedUser = false;
    QString why;
};

} // namespace

// Lets QtTest keep these types in its data tables and QFETCH read them back.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(ReadOnly::How)

class TestFaultsAccess : public QObject
{
    Q_OBJECT

private slots:
    void openWhileLocked();
    void changeWhileLocked_data();
    void changeWhileLocked();
    void readOnly_data();
    void readOnly();
    void goneWhileOpen_data();
    void goneWhileOpen();
    void directoryAsFile();

private:
    // Shared by all the tests, so each test and data row uses a file or folder name of its own.
    QTemporaryDir dir;
};

// An exclusive lock stops even reading, so the open has to fail with one message and leave the
// window without a table. The same window must then open the file once the lock is gone.
void TestFaultsAccess::openWhileLocked()
{
    const QString path = dir.filePath("open-locked.db");
    makeCatalogue(path, threeTrains());
    WindowDriver window;
    {
        SqliteFile other(path);
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        QCOMPARE(window.errorsOpening(path),
                 QStringList {"Can't create prepared statement: database is locked"});
        QCOMPARE(window.model(), nullptr);
        QCOMPARE(window.count(), QString("0"));
        // Ends the lock before the second attempt, which must succeed without a new window.
        QVERIFY(other.exec("ROLLBACK"));
    }
    QVERIFY(window.open(path));
    window.checkMatchesFile(path);
    QCOMPARE(window.count(), QString("3"));
}

void TestFaultsAccess::changeWhileLocked_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<Action>("action");
    // The shared lock lets the change run up to its COMMIT, which then cannot get the file.
    for (const char *lock : {"BEGIN EXCLUSIVE", "BEGIN; SELECT COUNT(*) FROM Trains"}) {
        // The short name becomes part of the row's tag, and the tag part of the file's name, as in
        // "locked-shared edit.db".
        const char *name = QByteArray(lock).startsWith("BEGIN EXCLUSIVE") ? "exclusive" : "shared";
        QTest::newRow(QByteArray(name).append(" edit")) << lock << Action::Edit;
        QTest::newRow(QByteArray(name).append(" new")) << lock << Action::New;
        QTest::newRow(QByteArray(name).append(" delete")) << lock << Action::Delete;
    }
}

// Runs each action twice on the same window: first against the lock, where file and table must
// stay as they were, then without it, where it must work.
void TestFaultsAccess::changeWhileLocked()
{
    QFETCH(QString, lock);
    QFETCH(Action, action);
    const QString path = dir.filePath(QString("locked-%1.db").arg(QTest::currentDataTag()));
    makeCatalogue(path, threeTrains());
    // Taken before the lock, since an exclusive lock would keep this connection out as well.
    const QVector<QVariantList> before = fileContent(path);
    const QVector<QVariantList> shown = expectedRows(path);
    WindowDriver window;
    QVERIFY(window.open(path));
    {
        SqliteFile other(path);
        // In the shared case the transaction stays open after its SELECT and keeps the read lock
        // until the ROLLBACK.
        QVERIFY(other.exec(lock));
        QCOMPARE(act(window, action),
                 QStringList {"Can't execute prepared statement: database is locked"});
        QCOMPARE(shownRows(window.model()), shown);
        QCOMPARE(window.count(), QString("3"));
        QVERIFY(other.exec("ROLLBACK"));
    }
    // Compared only after the ROLLBACK, when the file can be read again.
    QCOMPARE(fileContent(path), before);
    window.checkMatchesFile(path);

    // Shows that the refused attempt left nothing behind: no open transaction, and for a new
    // record no used-up id, since checkDone still expects 13.
    QCOMPARE(act(window, action), QStringList());
    checkDone(action, path);
    window.checkMatchesFile(path);
}

void TestFaultsAccess::readOnly_data()
{
    QTest::addColumn<ReadOnly::How>("how");
    QTest::addColumn<QString>("message");
    const QString readonly
        = "Can't execute prepared statement: attempt to write a readonly database";
    QTest::newRow("immutable file") << ReadOnly::ImmutableFile << readonly;
    // The catalogue itself could be written, but the journal cannot be created beside it, hence
    // the different message.
    QTest::newRow("immutable folder") << ReadOnly::ImmutableFolder
                                      << "Can't execute prepared statement: unable to open "
                                         "database file";
    QTest::newRow("unprivileged file") << ReadOnly::UnprivilegedFile << readonly;
    // A folder that denies writing (rather than one marked immutable) reads as read-only.
    QTest::newRow("unprivileged folder") << ReadOnly::UnprivilegedFolder << readonly;
}

void TestFaultsAccess::readOnly()
{
    QFETCH(ReadOnly::How, how);
    QFETCH(QString, message);
    const QString folder = dir.filePath(QString("ro-%1").arg(int(how)));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/catalogue.db";
    makeCatalogue(path, threeTrains());
    // Read before the protection starts, for the byte comparison at the end.
    const QByteArray bytes = bytesOf(path);

    // Declared before the window, so it is destroyed after it: the window closes while the
    // protection still holds, and an early return lifts it too.
    ReadOnly guard(how, folder, path);
    // The immutable attribute needs root and a file system that supports it, so these rows may be
    // skipped. A failure in the other rows counts as a failed test.
    if (!guard.active && (how == ReadOnly::ImmutableFile || how == ReadOnly::ImmutableFolder))
        QSKIP(qPrintable(guard.why + " (the unprivileged rows still run)"));
    QVERIFY2(guard.active, qPrintable(guard.why));
    // The protection must hold for this process, root or not.
    if (how == ReadOnly::ImmutableFile || how == ReadOnly::UnprivilegedFile)
        QVERIFY(!QFile(path).open(QIODevice::ReadWrite));
    else
        QVERIFY(!QFile(folder + "/probe").open(QIODevice::WriteOnly));

    WindowDriver window;
    QVERIFY(window.open(path));
    window.checkMatchesFile(path);
    QCOMPARE(window.count(), QString("3"));
    // All three actions run on one window, so each also shows that the refusal before it did no
    // harm.
    for (Action action : {Action::Edit, Action::New, Action::Delete}) {
        QCOMPARE(act(window, action), QStringList {message});
        window.checkMatchesFile(path);
    }
    // Stricter than comparing rows: not even a header field of the file may have changed.
    QCOMPARE(bytesOf(path), bytes);
    // No journal may be left beside the catalogue.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {"catalogue.db"});
}

void TestFaultsAccess::goneWhileOpen_data()
{
    // The value selects the branch in the test and goes into the folder and file names; the row's
    // tag is only for the report.
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "deleted";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("replaced by rename") << "renamed";
    QTest::newRow("overwritten in place") << "overwritten";
}

// Swaps or damages the file under an open window, then runs all three commands before checking
// anything. Depending on the case they must all be refused, or must reach the right records of the
// new content.
void TestFaultsAccess::goneWhileOpen()
{
    QFETCH(QString, how);
    const QString folder = dir.filePath("gone-" + how);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/catalogue.db";
    makeCatalogue(path, threeTrains());
    // The other file went through more commits, so SQLite can tell it from the one it read.
    const QString other = dir.filePath("other-" + how + ".db");
    makeCatalogue(other,
                  {{9, "CN", 20, "Flat", 7, "other nine"}, {20, "CP", 21, "Caboose", 8, "twenty"}});
    {
        SqliteFile file(other);
        // Each UPDATE commits by itself and so raises the change counter in the file's header,
        // while the costs end where they began: 7, 8, 7.
        QVERIFY(file.exec("UPDATE Trains SET Cost = Cost + 1; UPDATE Trains SET Cost = Cost - 1"));
    }
    const QVector<QVariantList> otherRows = storedTrains(other);

    WindowDriver window;
    QVERIFY(window.open(path));
    const QVector<QVariantList> shown = shownRows(window.model());

    if (how == "deleted") {
        // The window's open handle still leads to the deleted file, so without a check its writes
        // would go to a file nobody can find.
        QVERIFY(QFile::remove(path));
    } else if (how == "truncated") {
        QVERIFY(QFile::resize(path, 0));
    } else if (how == "renamed") {
        // Copied next to the target first, so that the rename stays within one file system and
        // replaces the path in one step.
        QVERIFY(QFile::copy(other, path + ".new"));
        // The system call replaces an existing file, which QFile::rename refuses to do.
        QVERIFY(::rename(QFile::encodeName(path + ".new"), QFile::encodeName(path)) == 0);
    } else {
        // Writes into the existing file, so it keeps its identity and the window's handle sees the
        // new content.
        QFile target(path);
        QVERIFY(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(target.write(bytesOf(other)) > 0);
        // Writes out what is still buffered, so the commands below meet the whole file.
        target.close();
    }

    const QStringList edit = window.setCell(1, 4, "edited");
    const QStringList added = window.newRecord();
    const QStringList deleted = window.deleteRow(0);

    const QStatusBar *statusBar = window.find<QStatusBar>("statusBar");
    if (how == "deleted" || how == "renamed") {
        // SQLite refuses to write to a file that is no longer at its path, and the window
        // says which.
        const QString moved = "the file was deleted or replaced since it was opened";
        const QStringList refused {"Can't execute prepared statement: " + moved};
        QCOMPARE(edit, refused);
        QCOMPARE(added, refused);
        QCOMPARE(deleted, refused);
        QCOMPARE(shownRows(window.model()), shown);
        // Waits for the message, because the window notices the change on its own schedule and not
        // within the commands.
        QTRY_COMPARE(statusBar->currentMessage(), "Not following the file: " + moved);
        // The refused commands must not have created a new file at the old path, nor touched the
        // one that took its place.
        if (how == "deleted")
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        else
            QCOMPARE(storedTrains(path), otherRows);
    } else if (how == "truncated") {
        // Each command finds the schema gone, and says so as its step.
        QCOMPARE(edit, QStringList {"Can't execute prepared statement: no such table: Trains"});
        const QStringList gone {"Can't execute prepared statement: no such table: Trains"};
        QCOMPARE(added, gone);
        QCOMPARE(deleted, gone);
        QCOMPARE(shownRows(window.model()), shown);
        QTRY_COMPARE(statusBar->currentMessage(),
                     QString("Not following the file: no such table: Trains"));
        // Nothing was written, so the refused commands did not start a new database in the empty
        // file.
        QCOMPARE(QFileInfo(path).size(), 0);
    } else {
        // SQLite reads the new content. Each command reaches the record the table showed,
        // by its train_id: row 1 showed train_id 9, which the other file has too, and the
        // edit reaches its Notes; row 0 showed train_id 7, which it has not, so the delete
        // changes nothing. The new row follows the largest id.
        QCOMPARE(edit, QStringList());
        QCOMPARE(added, QStringList());
        QCOMPARE(deleted, QStringList());
        const QVector<QVariantList> rows = storedTrains(path);
        QCOMPARE(rows.size(), 3);
        // Only Notes differs from the other file's row; the remaining columns keep that file's
        // values, not those the table showed.
        QCOMPARE(rows[0],
                 (QVariantList {9LL, QByteArray("CN"), 20LL, QByteArray("Flat"), 7LL,
                                QByteArray("edited")}));
        QCOMPARE(rows[1], otherRows[1]);
        // The largest id in the new content is 20, so the added record gets 21, not the 13 it
        // would have had in the old file.
        QCOMPARE(rows[2][0].toLongLong(), 21LL);
        QCOMPARE(rows[2][1].toByteArray(), QByteArray("NEW"));
        // The table follows: train_id 20, which the table did not hold, comes after the
        // record added here.
        const QVector<QVariantList> file = expectedRows(path);
        // By train_id the file holds 9, 20, 21, while the table shows 9, 21, 20.
        QTRY_COMPARE(shownRows(window.model()),
                     (QVector<QVariantList> {file[0], file[2], file[1]}));
        QCOMPARE(window.count(), QString("3"));
        // The costs 7 and 8 make 15; the new record adds nothing.
        QCOMPARE(window.cost(), QString("$15"));
        QCOMPARE(statusBar->currentMessage(), QString());
    }
    // Leaves out the deleted and the truncated file: a missing file has size 0 here, and neither
    // holds a database to check.
    if (QFileInfo(path).size() > 0) {
        SqliteFile file(path);
        QVERIFY(file.integrityOk());
    }
}

// A folder must be refused both when opening and when creating, with the same message, and must
// stay empty.
void TestFaultsAccess::directoryAsFile()
{
    const QString folder = dir.filePath("a-folder");
    QVERIFY(QDir().mkpath(folder));
    for (bool create : {false, true}) {
        try {
            DBAccess db(QFile::encodeName(folder).constData(), create);
            // Reached only when the constructor did not throw.
            QFAIL("a folder was taken as a database");
        } catch (const DBException &e) {
            QCOMPARE(QString::fromUtf8(e.getMessage()),
                     QString("Can't open database: unable to open database file"));
        }
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestFaultsAccess)
#include "tst_faults_access.moc"
