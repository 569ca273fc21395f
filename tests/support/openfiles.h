#ifndef OPENFILES_H
#define OPENFILES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file's bytes, or empty when it cannot be read.
QByteArray contents(const QString &path);
// What this process still has open inside folder: the database, its journal, anything. On
// Windows: the files in folder that are held open, by this process or another.
QStringList descriptorsInto(const QString &folder);
// The same for another process of this machine, by its process id; on Windows, as above.
QStringList descriptorsInto(const QString &folder, qint64 process);

#endif // OPENFILES_H
