#ifndef WINDOWCHECKS_H
#define WINDOWCHECKS_H

#include <QModelIndex>

#include <functional>

class QTableView;

// The whole cell can be seen in the table's viewport.
bool inView(const QTableView *table, const QModelIndex &index);

// Nothing but the dialog appeared while the action ran, and no box is left to come.
bool nothingShownBy(const std::function<void()> &action);

#endif // WINDOWCHECKS_H
