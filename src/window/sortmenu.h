#ifndef SORTMENU_H
#define SORTMENU_H

#include <QObject>

class FindBar;
class QAction;
class QActionGroup;
class QMenuBar;
class QMenu;

// The Sort menu: each column up or down, and back to the list's own order, for the keyboard
// (Alt+S, the column's letter, A or D) as for the mouse. Its entries show the table's sort,
// whether the menu or a click on the header chose it.
class SortMenu : public QObject
{
    Q_OBJECT

public:
    // The menu goes on bar before `before`.
    SortMenu(QMenuBar *bar, QAction *before, FindBar *findBar);

private:
    QAction *entry(QMenu *menu, const QString &text, const QString &name, int column,
                   Qt::SortOrder order);
    void showSort(int column, Qt::SortOrder order);

    FindBar *findBar;
    QActionGroup *group;
};

#endif // SORTMENU_H
