#ifndef WINDOWKEYS_H
#define WINDOWKEYS_H

#include <QKeySequence>
#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class QTableView;

namespace Ui {
class Consistra;
}

// The keyboard's way to every command of the main window: the standard keys on the menus'
// actions, New Record from anywhere in the window, and on the table itself Insert, Delete
// and Copy. The table's keys belong to the table alone, so that in the find field or a cell
// editor the same keys act on the text.
class WindowKeys : public QObject
{
    Q_OBJECT

public:
    WindowKeys(Ui::Consistra &ui, QMainWindow *window);

private:
    // A key of the table's own, not of the window.
    QAction *tableKey(const QList<QKeySequence> &keys, const char *name);
    QAction *tableKey(QAction *action, const QList<QKeySequence> &keys);
    void copySelection();

    QTableView *table;
    QMainWindow *window;
};

#endif // WINDOWKEYS_H
