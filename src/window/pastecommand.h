#ifndef PASTECOMMAND_H
#define PASTECOMMAND_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DBAccess;
class QAction;
class QTableView;
class QWidget;
class UndoCommands;

// Paste on the table: the clipboard's block of cells written from the current cell rightwards
// in the columns' order on screen and downwards in the rows as shown, rows past the last one
// added as new records. Every value is checked as the cell's editor would check it typed, and
// one refused value refuses the whole paste; otherwise it is one write and one undo step.
// From the Edit menu with a text field in the focus, the field pastes instead.
class PasteCommand : public QObject
{
    Q_OBJECT

public:
    PasteCommand(QAction *action, QTableView *table, UndoCommands *undo,
                 std::function<DBAccess *()> catalogue, QWidget *window);

    // Pastes the block, one row a list of values, at the current cell.
    void paste(DBAccess &db, const std::vector<QStringList> &block);

private:
    void run();
    void refuse(const QString &text);

    QTableView *table;
    UndoCommands *undo;
    std::function<DBAccess *()> catalogue;
    QWidget *window;
};

#endif // PASTECOMMAND_H
