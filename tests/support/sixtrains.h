#ifndef SIXTRAINS_H
#define SIXTRAINS_H

#include "sqlitefile.h"

#include <QVector>

// Six records whose order differs by every column, for makeCatalogue; train_ids 1 to 6.
//   1 "UP 10", 40217, "Boxcar", 300, "GÜTERWAGEN"    4 "erie", 5, "Reefer", 20, ""
//   2 "up 9", 9, "boxcar", 20, "Köln"                5 "BNSF", 402, "Hopper", 0, "blue"
//   3 "Érié", 100, "Tank", 300, 600 x and "needle"   6 "UP 10", 7, "Boxcar", 65535, "red"
// 1 and 6 share their Reporting Mark and Type; 3 holds its one match far beyond what its
// cell shows. They cost $66175 in all.
QVector<TrainRow> sixTrains();

#endif // SIXTRAINS_H
