#ifndef STARTARGUMENTS_H
#define STARTARGUMENTS_H

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// What the command line asks for: the window with a catalogue to open (or none), the usage,
// the version, or nothing, for an option the program does not know. The catalogue's name is
// kept as bytes for SQLite: on Unix those of argv itself, which need not be UTF-8; on Windows
// the wide command line's, in UTF-8.
class StartArguments
{
public:
    enum class Request { Window, Help, Version, Refused };

    // The arguments after the program's name. "--" ends the options: what follows is a file.
    explicit StartArguments(const QByteArrayList &arguments);
    // The arguments that Qt's application object left of main's: on Unix argv itself, on
    // Windows QCoreApplication::arguments(), read from the wide command line.
    static StartArguments leftByQt(int argc, char *argv[]);
    // main's arguments before the application object exists, where Qt's options are still
    // among them: enough to answer --help and --version without a display.
    static StartArguments beforeQt(int argc, char *argv[]);

    Request request() const { return asked; }
    // The first name that is not an option, empty when there is none; further ones are not
    // used, as a file manager may pass several.
    QByteArray fileName() const { return file; }
    // A name as fileName() gives it, for the window's title, the print header and the PDF's
    // default name and folder: on Windows the UTF-8 it was made into, on Unix the bytes as
    // the system's file names are decoded.
    static QString nameText(const QByteArray &fileName);
    // What the program says instead of showing its window.
    QString answerText() const;
    // Says answerText, on the standard output for the usage and the version and on the
    // standard error for a refusal, or in a box on Windows, where a GUI program has no
    // console. Returns the exit status: 0, or 2 for a refusal.
    int answer() const;

private:
    Request asked = Request::Window;
    QByteArray file;
    QByteArray refused;
};

#endif // STARTARGUMENTS_H
