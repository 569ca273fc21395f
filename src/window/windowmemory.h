#ifndef WINDOWMEMORY_H
#define WINDOWMEMORY_H

#include <QByteArray>
#include <QObject>

class FindBar;
class QMainWindow;
class QTableView;

// What the main window keeps of itself from one start to the next, per user: its size and
// place, and its table's columns (widths, order and the sort). The last column always
// stretches to the table's edge. Kept in memory too, so that a catalogue opened next shows
// the columns as they were even when the settings cannot be written.
class WindowMemory : public QObject
{
    Q_OBJECT

public:
    WindowMemory(QMainWindow *window, QTableView *table, FindBar *findBar);

    // Gives a window not shown yet the size and place it had when it last closed, or its
    // first start (placeOnScreen) when none is kept or it cannot be restored.
    static void place(QWidget *window);

    // The window's size and place, as it is now (the window also keeps them as it closes).
    void keepWindow();
    // The columns of the model on the table, before it goes.
    void keepTable();
    // The kept columns on the model just put on the table.
    void restoreTable();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QMainWindow *window;
    QTableView *table;
    FindBar *findBar;
    QByteArray header;
    int sortColumn = -1;
    int sortOrder = 0;
};

#endif // WINDOWMEMORY_H
