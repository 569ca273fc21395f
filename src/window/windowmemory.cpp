#include "windowmemory.h"

#include "findbar.h"
#include "usersettings.h"
#include "windowplacement.h"

#include <QEvent>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>

namespace {

const char geometryKey[] = "window/geometry";
const char headerKey[] = "table/header";
const char sortColumnKey[] = "table/sortColumn";
const char sortOrderKey[] = "table/sortOrder";

} // namespace

WindowMemory::WindowMemory(QMainWindow *window, QTableView *table, FindBar *findBar)
    : QObject(window), window(window), table(table), findBar(findBar)
{
    const std::unique_ptr<QSettings> settings = UserSettings::open();
    header = settings->value(headerKey).toByteArray();
    bool known = false;
    const int column = settings->value(sortColumnKey).toInt(&known);
    if (known && column >= -1)
        sortColumn = column;
    sortOrder = settings->value(sortOrderKey).toInt() == Qt::DescendingOrder ? Qt::DescendingOrder
                                                                             : Qt::AscendingOrder;
    // The user may drag the columns into an order of their own, which is kept with them.
    table->horizontalHeader()->setSectionsMovable(true);
    table->horizontalHeader()->setStretchLastSection(true);
    window->installEventFilter(this);
}

void WindowMemory::place(QWidget *window)
{
    const QByteArray geometry = UserSettings::open()->value(geometryKey).toByteArray();
    // Qt brings a place kept on a screen that is gone back onto one that is there.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        placeOnScreen(window);
}

void WindowMemory::keepWindow()
{
    UserSettings::open()->setValue(geometryKey, window->saveGeometry());
}

void WindowMemory::keepTable()
{
    if (!table->model())
        return;
    header = table->horizontalHeader()->saveState();
    sortColumn = findBar->rows().sortColumn();
    sortOrder = findBar->rows().sortOrder();
    const std::unique_ptr<QSettings> settings = UserSettings::open();
    settings->setValue(headerKey, header);
    settings->setValue(sortColumnKey, sortColumn);
    settings->setValue(sortOrderKey, sortOrder);
}

void WindowMemory::restoreTable()
{
    QHeaderView *columns = table->horizontalHeader();
    if (header.isEmpty() || !columns->restoreState(header)) {
        table->setColumnWidth(0, 120);
        table->setColumnWidth(4, 400);
    }
    columns->setStretchLastSection(true);
    const auto order = static_cast<Qt::SortOrder>(sortOrder);
    const FindSortProxy &rows = findBar->rows();
    // Within a session the table keeps its sort from one catalogue to the next: sorted again
    // only at the first open after a start.
    if (rows.sortColumn() != sortColumn || (sortColumn >= 0 && rows.sortOrder() != order))
        findBar->sortBy(sortColumn, order);
}

bool WindowMemory::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden as it closes: the size and place it had on the screen are still there.
    if (watched == window && event->type() == QEvent::Close)
        keepWindow();
    return QObject::eventFilter(watched, event);
}
