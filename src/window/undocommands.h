#ifndef UNDOCOMMANDS_H
#define UNDOCOMMANDS_H

#include "changerecorder.h"
#include "undohistory.h"

#include <QObject>

#include <memory>

class DBAccess;
class QAction;
class QTableView;
class QWidget;

// Edit > Undo and Redo over the open catalogue's history: the actions name the step they
// would take and are enabled only when there is one; a step that cannot go through says why
// in one box and stays where it was. The catalogue tells it of each change the user's
// commands commit.
class UndoCommands : public QObject, private ChangeRecorder
{
    Q_OBJECT

public:
    UndoCommands(QAction *undoAction, QAction *redoAction, QTableView *table, QWidget *window);

    // The catalogue the history belongs to; another one, or none, starts with no history.
    void setCatalogue(DBAccess *db);
    // A step the user has just made.
    void push(std::unique_ptr<UndoStep> step);
    const UndoHistory &history() const { return steps; }

public slots:
    void undo();
    void redo();

private:
    void cellWritten(int32_t id, TrainField field, StoredValues values) override;
    void rowsAdded(StoredValues rows, Added how) override;
    void rowsImported(RowPrints rows) override;
    void rowsDeleted(StoredValues rows, ExtraValues extra) override;

    void run(StepPlace (UndoHistory::*step)(DBAccess &), const QString &title);
    void showActions();
    void showPlace(const StepPlace &place);

    UndoHistory steps;
    QAction *undoAction;
    QAction *redoAction;
    QTableView *table;
    QWidget *window;
    DBAccess *db = nullptr;
};

#endif // UNDOCOMMANDS_H
