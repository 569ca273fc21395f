#ifndef WRITEFAILURE_H
#define WRITEFAILURE_H

#include <QString>

class DBAccess;
class QTableView;
class QWidget;
class TrainItemDelegate;
class UndoCommands;

// A cell edit that the file refused, told after the table has followed the file: the box,
// then the editor again with what was typed. Where another program deleted the row
// meanwhile, the box offers to add the record again with the typed value; otherwise the text
// goes to the clipboard, and the box says so, so that what was typed is never just gone.
class WriteFailure
{
public:
    WriteFailure(QTableView *table, TrainItemDelegate *editors, UndoCommands *undo,
                 QWidget *window);

    void show(DBAccess *db, const QString &message);

private:
    void offerToAddAgain(DBAccess &db, const QString &message);
    bool addAgain(DBAccess &db);
    void keepOnClipboard(const QString &text);

    QTableView *table;
    TrainItemDelegate *editors;
    UndoCommands *undo;
    QWidget *window;
};

#endif // WRITEFAILURE_H
