#ifndef CSVFILES_H
#define CSVFILES_H

#include <QByteArray>
#include <QString>

struct BoxSeen;
class WindowDriver;

// The files of the import tests, and the import worked through the window. (Their bytes:
// contents() in openfiles.h.)

// Writes the bytes to the file, failing the test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);
// A CSV file of rows records "M<n>,<n>,<n % 100>", with a last line of its own.
QByteArray longFile(int rows, const QByteArray &last = QByteArray());

// Chooses path in File > Import CSV, leaves a progress dialog to run when one comes, notes the
// box at the end and clicks its OK; fails the test unless a progress dialog showed exactly
// when progress says so.
void importCsv(WindowDriver &driver, const QString &path, BoxSeen *box, bool progress = false);

#endif // CSVFILES_H
