/*
 * Checks how the command line is understood at three depths: by parsing argument lists in this
 * process, by running the built program and reading its exit code and output, and by starting it
 * on a file whose name may be any bytes. The rows of a slot ending in _data feed the slot named
 * without that ending. The two tests that run the program set the environment on the child alone,
 * so the test process keeps its own. An application object has to exist before either of them asks
 * for the program's path, which is why main makes it first.
 */
#include "openfiles.h"
#include "sqlitefile.h"
#include "startarguments.h"
#include "threetrains.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

// Lets Request be a test data column, which QTest stores and fetches by metatype. It has to stand
// at global scope, ahead of the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(StartArguments::Request)

// The offscreen platform's own leaks, which the tests leave out (support/offscreenleaks.cpp).
extern "C" const char *__lsan_default_suppressions();

namespace {

// For a sanitizer build of the program: the same leaks of Qt's left out of its verdict.
void leaveOutQtsLeaks(QProcessEnvironment *environment, const QTemporaryDir &folder)
{
    // The child reads this file by its path, so the folder has to outlive the child. The caller
    // keeps it until the process has finished.
    QFile list(folder.filePath("lsan.supp"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(__lsan_default_suppressions());
    // Closing writes out what is still buffered, before the child can look for the list.
    list.close();
    // Replaces any LSAN_OPTIONS inherited from the system environment rather than adding to it.
    environment->insert("LSAN_OPTIONS", "suppressions=" + list.fileName());
}

// Relative to the test executable and not to the working directory, so the tests can be started
// from anywhere.
QString programPath()
{
    // The build puts the program in src/ beside the tests' tests/.
    return QDir(QCoreApplication::applicationDirPath()).filePath("../src/" CONSISTRA_PROGRAM);
}

// An argument for the shell's printf, byte by byte, so that any bytes reach the program.
QString printfEscaped(const QByteArray &bytes)
{
    // Every byte becomes a backslash and three octal digits: 0xfc is 252, written \374, and '-'
    // becomes \055. The fixed width keeps a digit that follows out of the escape, and the unsigned
    // cast keeps bytes above 0x7f from turning negative. The result is plain ASCII without quotes
    // or percent signs, so it can stand inside the shell's single quotes.
    QString escaped;
    for (const char byte : bytes)
        escaped += QString("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QChar('0'));
    return escaped;
}

} // namespace

class TestStartArguments : public QObject
{
    Q_OBJECT

private slots:
    void request_data();
    void request();
    void answers_data();
    void answers();
    void opensNameAsBytes_data();
    void opensNameAsBytes();
};

void TestStartArguments::request_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<StartArguments::Request>("request");
    QTest::addColumn<QByteArray>("fileName");

    using R = StartArguments::Request;
    QTest::newRow("none") << QByteArrayList() << R::Window << QByteArray();
    QTest::newRow("a file") << QByteArrayList({"three.db"}) << R::Window << QByteArray("three.db");
    QTest::newRow("further files unused")
        << QByteArrayList({"three.db", "missing.db"}) << R::Window << QByteArray("three.db");
    // The bytes ff and fe occur in no UTF-8 text, so this name survives only if the parser keeps
    // bytes and does not go through a QString.
    QTest::newRow("not UTF-8") << QByteArrayList({"Wagen \xff\xfe.db"}) << R::Window
                               << QByteArray("Wagen \xff\xfe.db");
    QTest::newRow("empty name") << QByteArrayList({""}) << R::Window << QByteArray();
    QTest::newRow("--help") << QByteArrayList({"--help"}) << R::Help << QByteArray();
    QTest::newRow("-h") << QByteArrayList({"-h"}) << R::Help << QByteArray();
    QTest::newRow("help beside a file")
        << QByteArrayList({"three.db", "--help"}) << R::Help << QByteArray("three.db");
    // Help wins over a refusal even when the unknown option comes first.
    QTest::newRow("help beside an unknown option")
        << QByteArrayList({"-x", "--help"}) << R::Help << QByteArray();
    QTest::newRow("--version") << QByteArrayList({"--version"}) << R::Version << QByteArray();
    // An unknown option takes no value: three.db after it still counts as the file.
    QTest::newRow("unknown option")
        << QByteArrayList({"-x", "three.db"}) << R::Refused << QByteArray("three.db");
    // Here the name is part of the option itself, so no file name is left over.
    QTest::newRow("unknown long option")
        << QByteArrayList({"--open=three.db"}) << R::Refused << QByteArray();
    QTest::newRow("file after --")
        << QByteArrayList({"--", "-dash.db"}) << R::Window << QByteArray("-dash.db");
    QTest::newRow("--help after --")
        << QByteArrayList({"--", "--help"}) << R::Window << QByteArray("--help");
}

void TestStartArguments::request()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(StartArguments::Request, request);
    QFETCH(QByteArray, fileName);

    const StartArguments parsed(arguments);
    QCOMPARE(parsed.request(), request);
    QCOMPARE(parsed.fileName(), fileName);
    // Comparing the two truths checks both directions: a window has no answer text, and help,
    // version and refusal each have some.
    QCOMPARE(parsed.answerText().isEmpty(), request == StartArguments::Request::Window);
}

void TestStartArguments::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QStringList>("errorHas");

    // Expected on standard output when asked for, and within standard error when an option is
    // refused.
    const QString usage = "Usage: consistra [FILE]\n";
    QTest::newRow("--help") << QStringList({"--help"}) << 0 << usage << QStringList();
    QTest::newRow("--help with a file")
        << QStringList({"missing.db", "--help"}) << 0 << usage << QStringList();
    QTest::newRow("--version") << QStringList({"--version"}) << 0
                               << "Consistra " CONSISTRA_VERSION "\n"
                               << QStringList();
    QTest::newRow("unknown option")
        << QStringList({"-x"}) << 2 << QString() << QStringList({"unknown option -x", usage});
    QTest::newRow("unknown long option") << QStringList({"--open", "three.db"}) << 2 << QString()
                                         << QStringList({"unknown option --open"});
    // Qt takes its own options, with their values, before the program looks.
    QTest::newRow("Qt's option kept") << QStringList({"-style", "Fusion", "-x"}) << 2 << QString()
                                      << QStringList({"unknown option -x"});
}

// The program itself, without a display: the usage and the version need none, and Qt's
// options are Qt's.
void TestStartArguments::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QStringList, errorHas);
#ifdef Q_OS_WIN
    QSKIP("Windows shows these in a box: a GUI program has no console");
#endif
    QVERIFY2(QFileInfo::exists(programPath()), qPrintable(programPath() + " is missing"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Qt's options are still read: refusals come once the application object exists.
    QTemporaryDir folder;
    // An inherited platform setting could hide that help or version needs a display, so it is
    // removed for the rows with status 0.
    if (status == 2)
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    else
        environment.remove("QT_QPA_PLATFORM");
    leaveOutQtsLeaks(&environment, folder);
    child.setProcessEnvironment(environment);
    child.start(programPath(), arguments);
    // Also false when the program could not be started at all.
    QVERIFY(child.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(child.readAllStandardError());
    // The exit code means something only after a normal exit, so this comes first.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == status, qPrintable(error));
    const QString shown = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (status == 0) {
        // Only the beginning is compared, since the help goes on after the usage line.
        QVERIFY2(shown.startsWith(out), qPrintable(shown));
        QCOMPARE(error, QString());
    } else {
        QCOMPARE(shown, QString());
    }
    if (arguments.contains("--help"))
        QVERIFY(shown.contains("\nFILE: a catalogue"));
    for (const QString &part : errorHas)
        QVERIFY2(error.contains(part), qPrintable(error));
    // Had Qt not taken -style and its value first, the program would have refused that option
    // instead of -x.
    QVERIFY(!error.contains("-style"));
}

void TestStartArguments::opensNameAsBytes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("arguments");

    QTest::newRow("UTF-8") << QByteArray("G\xc3\xbcterwagen \xe8\xb2\xa8\xe8\xbb\x8a.db")
                           << QByteArrayList({"G\xc3\xbcterwagen \xe8\xb2\xa8\xe8\xbb\x8a.db"});
    // The second argument names a file that does not exist; the test ends by checking that it was
    // not created either.
    QTest::newRow("Latin-1, not UTF-8")
        << QByteArray("G\xfcterwagen.db") << QByteArrayList({"G\xfcterwagen.db", "missing.db"});
    QTest::newRow("beginning with -, after --")
        << QByteArray("-dash.db") << QByteArrayList({"--", "-dash.db"});
}

// On Unix a file name is bytes, and the program opens the one it was given whatever they are,
// as a file manager starts it on a file.
void TestStartArguments::opensNameAsBytes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, arguments);
#ifndef Q_OS_UNIX
    QSKIP("Windows names are UTF-16: the window tests open such names");
#else
    QTemporaryDir folder;
    makeCatalogue(folder.filePath("three.db"), threeTrains());
    const QByteArray folderBytes = QFile::encodeName(folder.path());
    const QByteArray path = folderBytes + '/' + name;
    // The catalogue is made under a plain name and then renamed by bytes, because a QString cannot
    // carry every name in the rows.
    QCOMPARE(
        std::rename(QFile::encodeName(folder.filePath("three.db")).constData(), path.constData()),
        0);
    // QTemporaryDir cannot name what is not UTF-8 to remove it.
    struct Removed
    {
        // Declared after the folder and so destroyed before it: the file is gone when
        // QTemporaryDir removes the directory, also when a failed check returns early.
        QByteArray path;
        ~Removed() { std::remove(path.constData()); }
    } removed {path};

    // QProcess passes its arguments through QString; the shell's printf makes any bytes.
    QString script = "cd \"$1\" && exec \"$2\"";
    // For -dash.db this adds "$(printf '\055\144...')", and the double quotes keep a name with a
    // space in one argument. The exec before it replaces the shell, so the child's process id is
    // the program's own, which the look at its descriptors and the kill depend on.
    for (const QByteArray &argument : arguments)
        script += " \"$(printf '" + printfEscaped(argument) + "')\"";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    // The word after the script becomes $0, so the folder is $1 and the program $2.
    child.start("/bin/sh", {"-c", script, "sh", folder.path(), programPath()});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    // The second condition ends the wait at once when the program has exited, instead of after the
    // full 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!descriptorsInto(folder.path(), child.processId()).isEmpty()
                                 || child.state() == QProcess::NotRunning,
                             30000);
    // Taken before the kill, since a dead process holds no descriptors.
    const QStringList open = descriptorsInto(folder.path(), child.processId());
    QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    // The one file in the folder is the one the program holds; nothing else was made.
    QCOMPARE(open.size(), 1);
    QVERIFY(!QFileInfo::exists(folder.filePath("missing.db")));
#endif
}

// A QCoreApplication is enough because windows are made only in the child, so the test process
// itself needs no display.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestStartArguments test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startarguments.moc"
