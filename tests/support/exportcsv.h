#ifndef EXPORTCSV_H
#define EXPORTCSV_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class WindowDriver;

// What an exported file starts with.
inline const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// Chooses path in File > Export CSV; the "ERROR" boxes that came up.
QStringList exportCsvTo(WindowDriver &driver, const QString &path);

#endif // EXPORTCSV_H
