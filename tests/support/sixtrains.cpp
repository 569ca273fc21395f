/*
 * Returns fixed rows that mix letter case and accented letters; these are spelled as UTF-8 bytes,
 * so the source file's encoding does not matter.
 */
#include "sixtrains.h"

#include <QByteArray>

QVector<TrainRow> sixTrains()
{
    return {
        {1, "UP 10", 40217, "Boxcar", 300, QByteArray("G\xc3\x9cTERWAGEN")},
        {2, "up 9", 9, "boxcar", 20, QByteArray("K\xc3\xb6ln")},
        {3, QByteArray("\xc3\x89ri\xc3\xa9"), 100, "Tank", 300, QByteArray(600, 'x') + "needle"},
        {4, "erie", 5, "Reefer", 20, ""},
        {5, "BNSF", 402, "Hopper", 0, "blue"},
        {6, "UP 10", 7, "Boxcar", 65535, "red"},
    };
}
