/*
 * Builds the menu from one table of headings and keeps its check marks in step with the sort in
 * force. A chosen entry passes its column and order to the FindBar, whose sortChanged signal also
 * reports sorts made elsewhere; both ways end in showSort. The object name that nameOf makes is
 * the key: entries are created with it, and showSort finds the one to check by it.
 */
#include "sortmenu.h"

#include "findbar.h"
#include "traincolumns.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

// The table's headings, each with a letter of its own in the menu.
struct Heading
{
    int column;
    const char *text;
    const char *name;
};
const Heading headings[] = {
    {ReportingMarkColumn, "&Reporting Mark", "Reporting_Mark"},
    {RoadNumberColumn, "Road &Number", "Road_Number"},
    {CostColumn, "&Cost", "Cost"},
    {TypeColumn, "&Type", "Type"},
    {NotesColumn, "N&otes", "Notes"},
};

// The Cost column descending gives actionSort_Cost_Descending. A column without a heading, -1
// included, gives the list order's name whatever the order.
QString nameOf(int column, Qt::SortOrder order)
{
    for (const Heading &heading : headings)
        if (heading.column == column)
            return QString("actionSort_%1_%2")
                .arg(heading.name, order == Qt::AscendingOrder ? "Ascending" : "Descending");
    return "actionSort_List_Order";
}

} // namespace

SortMenu::SortMenu(QMenuBar *bar, QAction *before, FindBar *findBar)
    : QObject(bar), findBar(findBar), group(new QActionGroup(this))
{
    auto *menu = new QMenu("&Sort", bar);
    menu->setObjectName("menuSort");
    bar->insertMenu(before, menu);
    for (const Heading &heading : headings) {
        QMenu *byColumn = menu->addMenu(heading.text);
        byColumn->setObjectName(QString("menuSort_%1").arg(heading.name));
        entry(byColumn, "&Ascending", nameOf(heading.column, Qt::AscendingOrder), heading.column,
              Qt::AscendingOrder);
        entry(byColumn, "&Descending", nameOf(heading.column, Qt::DescendingOrder), heading.column,
              Qt::DescendingOrder);
    }
    menu->addSeparator();
    // setChecked does not emit triggered, so marking the entry sorts nothing.
    entry(menu, "&List Order", nameOf(-1, Qt::AscendingOrder), -1, Qt::AscendingOrder)
        ->setChecked(true);
    connect(findBar, &FindBar::sortChanged, this, &SortMenu::showSort);
}

QAction *SortMenu::entry(QMenu *menu, const QString &text, const QString &name, int column,
                         Qt::SortOrder order)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    action->setCheckable(true);
    // The group is exclusive by default: checking one entry unchecks the one before.
    group->addAction(action);
    // Qt has already checked the clicked entry when this runs, so the marks are set again from the
    // sort the rows really have.
    connect(action, &QAction::triggered, this, [this, column, order] {
        findBar->sortBy(column, order);
        // With no catalogue open nothing was sorted.
        showSort(findBar->rows().sortColumn(), findBar->rows().sortOrder());
    });
    return action;
}

void SortMenu::showSort(int column, Qt::SortOrder order)
{
    const QString name = nameOf(column, order);
    for (QAction *action : group->actions())
        action->setChecked(action->objectName() == name);
}
