#ifndef SELECTIONDELETE_H
#define SELECTIONDELETE_H

class DBAccess;
class QTableView;
class QWidget;

// Delete Selected: every record with a selected cell goes, after one question, in one
// transaction, so a failure deletes none. Afterwards the row after the last deleted one is
// the current one. A delete that runs past a second shows a progress dialog.
class SelectionDelete
{
public:
    SelectionDelete(QTableView *table, QWidget *window);

    void run(DBAccess &db);

private:
    bool confirmed(int records);
    void showError(const char *message);

    QTableView *table;
    QWidget *window;
};

#endif // SELECTIONDELETE_H
