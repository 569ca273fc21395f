/*
 * Answers whether a cell is fully visible and whether an action brought up no window.
 */
#include "windowchecks.h"

#include "modalscript.h"

#include <QCoreApplication>
#include <QTableView>

bool inView(const QTableView *table, const QModelIndex &index)
{
    const QRect cell = table->visualRect(index);
    return cell.isValid() && table->viewport()->rect().contains(cell);
}

bool nothingShownBy(const std::function<void()> &action)
{
    ModalScript quiet;
    action();
    // Queued boxes must appear while quiet still watches.
    QCoreApplication::processEvents();
    return quiet.seen().isEmpty();
}
