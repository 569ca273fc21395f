/*
 * Reads the command line into one request, at most one file name and the first unknown option,
 * then answers the requests that show no window. The reading comes in two forms: beforeQt takes
 * main's raw arguments and lets unknown options pass, while leftByQt takes what Qt left, where an
 * unknown option is refused. answer shows answerText and returns the exit status.
 */
#include "startarguments.h"

#include <QFile>

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

QString usage()
{
    return QStringLiteral("Usage: consistra [FILE]\n"
                          "FILE: a catalogue (an SQLite file with a table Trains) to open at "
                          "start; without it, the window starts with no catalogue open.\n"
                          "  --help     shows this text\n"
                          "  --version  shows the program's version\n");
}

// Starts at 1 to leave out the program's name.
QByteArrayList listOf(int argc, char *argv[])
{
    QByteArrayList list;
    for (int index = 1; index < argc; ++index)
        list << QByteArray(argv[index]);
    return list;
}

} // namespace

StartArguments::StartArguments(const QByteArrayList &arguments)
{
    bool options = true;
    // Flags are collected first and weighed after the loop, so the order of the options does not
    // matter: --version --bogus --help asks for Help.
    bool help = false;
    bool version = false;
    for (const QByteArray &argument : arguments) {
        // Only the first -- is a marker: in "-- -- a" the second one is taken as the file name.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            help = true;
        } else if (options && (argument == "--version" || argument == "-v")) {
            version = true;
        } else if (options && argument.startsWith('-') && argument != "-") {
            // The first unknown option is the one reported. A lone - does not come here and counts
            // as a file name.
            if (refused.isEmpty())
                refused = argument;
        } else if (file.isEmpty()) {
            file = argument;
        }
    }
    // Asking how to use it is never refused.
    if (help)
        asked = Request::Help;
    else if (version)
        asked = Request::Version;
    else if (!refused.isEmpty())
        asked = Request::Refused;
}

StartArguments StartArguments::leftByQt(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // The arguments Qt passes on in argv are in the ANSI code page, which cannot hold every
    // name; its own list comes from the wide command line.
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    QByteArrayList list;
    const QStringList arguments = QCoreApplication::arguments();
    for (int index = 1; index < arguments.size(); ++index)
        list << arguments.at(index).toUtf8();
    return StartArguments(list);
#else
    return StartArguments(listOf(argc, argv));
#endif
}

QString StartArguments::nameText(const QByteArray &fileName)
{
#ifdef Q_OS_WIN
    // QFile::decodeName would read these bytes in the ANSI code page.
    return QString::fromUtf8(fileName);
#else
    return QFile::decodeName(fileName);
#endif
}

StartArguments StartArguments::beforeQt(int argc, char *argv[])
{
    // An option's value can pass for the file name here: "-platform offscreen" leaves offscreen in
    // file.
    StartArguments arguments(listOf(argc, argv));
    // Qt's own options are still there; only Qt can tell them from unknown ones.
    if (arguments.asked == Request::Refused)
        arguments.asked = Request::Window;
    return arguments;
}

QString StartArguments::answerText() const
{
    switch (asked) {
    case Request::Help:
        return usage();
    case Request::Version:
        return QStringLiteral("Consistra " CONSISTRA_VERSION "\n");
    case Request::Refused:
        return "consistra: unknown option " + QString::fromLocal8Bit(refused)
            + " (a file whose name begins with - is named after --)\n" + usage();
    case Request::Window:
        break;
    }
    return QString();
}

int StartArguments::answer() const
{
    const int status = asked == Request::Refused ? 2 : 0;
#ifdef Q_OS_WIN
    // A message box needs the QApplication object to exist.
    if (asked == Request::Refused)
        QMessageBox::critical(nullptr, "Consistra", answerText());
    else
        QMessageBox::information(nullptr, "Consistra", answerText());
#else
    std::FILE *stream = asked == Request::Refused ? stderr : stdout;
    // The temporary bytes live until the end of this statement, long enough for fputs.
    std::fputs(answerText().toLocal8Bit().constData(), stream);
    std::fflush(stream);
#endif
    return status;
}
