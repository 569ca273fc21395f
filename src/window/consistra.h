#ifndef CONSISTRA_H
#define CONSISTRA_H

#include <QMainWindow>

#include <memory>

class DBAccess;
class FollowController;
class Totals;
class TrainItemDelegate;
class TrainTableModel;
class UndoCommands;

namespace Ui {
class Consistra;
}

// The main window: the open catalogue in a table, its totals and the record commands.
class Consistra : public QMainWindow
{
    Q_OBJECT

public:
    explicit Consistra(QWidget *parent);
    ~Consistra() override;

    // The program's arguments as QCoreApplication::arguments() gives them: the first one
    // after the program's name, if any, is a file that Open Database opens once the event
    // loop runs. Called after show(), so that an error box has the window to sit on.
    void openAtStart(const QStringList &arguments);

private slots:
    void on_actionExit_triggered();
    void on_actionOpen_Database_triggered();
    void on_actionAbout_This_Program_triggered();
    void on_actionNew_Database_triggered();
    void on_pushButton_clicked();
    // The file's count and cost, as the model reports them after each change.
    void db_updated(const Totals &totals);
    void on_deleteButton_clicked();
    void on_actionClose_triggered();

private:
    void showError(const QString &message);
    // A cell edit the file refused: the box, then the editor again with what was typed.
    void showWriteFailed(const QString &message);
    void showWaitCursor();
    void openDatabase(const QString &fileName, bool create);
    void closeDatabase();
    void db_opened();
    void installEditors();
    void dropUnusedSelectionModels();
    void showNewRecord();

    // Declared in this order so that the model goes before the data store it reads.
    std::unique_ptr<Ui::Consistra> ui;
    std::unique_ptr<DBAccess> db;
    std::unique_ptr<TrainTableModel> model;
    TrainItemDelegate *editors = nullptr;
    FollowController *follower = nullptr;
    UndoCommands *undoCommands = nullptr;
    bool waitCursorShown = false;
};

#endif // CONSISTRA_H
