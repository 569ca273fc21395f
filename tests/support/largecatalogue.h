#ifndef LARGECATALOGUE_H
#define LARGECATALOGUE_H

#include <QString>

// A catalogue of rows records, made in one statement through a second connection: train_id i,
// Reporting Mark "M<i>", Road Number i, Type "Boxcar", Cost i % 100, Notes "note <i>".
void makeLargeCatalogue(const QString &path, int rows);

#endif // LARGECATALOGUE_H
