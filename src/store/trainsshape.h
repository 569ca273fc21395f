#ifndef TRAINSSHAPE_H
#define TRAINSSHAPE_H

// What the Trains of a file is, as other tools may have made it.
enum class TrainsShape {
    // A table whose train_id is the rowid (INTEGER PRIMARY KEY), as New Database makes it.
    TrainIdIsRowid,
    // A table with a rowid of its own; train_id is any column (INT PRIMARY KEY, no key).
    OtherRowid,
    // A table WITHOUT ROWID.
    WithoutRowid,
    // A view, which nothing here writes to.
    View,
};

#endif // TRAINSSHAPE_H
