#ifndef FOLLOWING_H
#define FOLLOWING_H

#include "announcedrows.h"
#include "dbaccess.h"
#include "traintablemodel.h"
#include "watchedmodel.h"

#include <QString>

// The catalogue open in a data store and its model, the model watched by the tester and by
// the rows as a view is told of them.
struct Following
{
    explicit Following(const QString &path);

    DBAccess db;
    TrainTableModel model;
    WatchedModel watched;
    AnnouncedRows announced;
};

#endif // FOLLOWING_H
