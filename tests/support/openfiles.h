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

#endif // OPENFILES_H
