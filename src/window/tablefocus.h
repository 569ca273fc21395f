#ifndef TABLEFOCUS_H
#define TABLEFOCUS_H

class QTableView;

// Where the keyboard goes after a command: to the table, on a current cell the command chose,
// so that the user can go on typing or moving at once.
class TableFocus
{
public:
    explicit TableFocus(QTableView *table);

    // The table with its current cell, or its first cell when it has none.
    void toTable();
    // The table on row (the last row when row is past the end), in the current column.
    void toRow(int row);
    // The table on that cell, scrolled into view.
    void toCell(int row, int column);

private:
    QTableView *table;
};

#endif // TABLEFOCUS_H
