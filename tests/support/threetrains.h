#ifndef THREETRAINS_H
#define THREETRAINS_H

#include "sqlitefile.h"
#include "traincolumns.h"

#include <QVariant>
#include <QVector>

// The small catalogue that most tests start from, for makeCatalogue: 3 records costing
// $65585 in all, whose train_ids (7, 9, 12) are not their row numbers.
//   row 0: ATSF, road number 1234, Boxcar, cost 50, notes "red": plain values.
//   row 1: UP, a road number stored as -1 (shown as stored), Hopper, cost 65535, the largest
//          a user may type; notes "grün" in UTF-8.
//   row 2: BN, road number 0, a NULL Type, cost 0, notes "ab", a zero byte, "cd", which
//          the table shows whole.
QVector<TrainRow> threeTrains();
// The same with one field of row 1 stored as value, for a test of that value; the rows
// around it show that nothing else is touched.
QVector<TrainRow> threeTrainsWith(TrainField field, const QVariant &value);

// Five plain records, train_ids 1 to 5 at rows 0 to 4, costing $200 in all, for the tests of
// sharing the file, where ids and rows line up.
QVector<TrainRow> fiveTrains();

#endif // THREETRAINS_H
