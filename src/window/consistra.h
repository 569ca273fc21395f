#ifndef CONSISTRA_H
#define CONSISTRA_H

#include <QMainWindow>
#include <QTimer>

#include <memory>

class DBAccess;
class Totals;
class TrainItemDelegate;
class TrainTableModel;
class UndoCommands;
enum class FollowStatus;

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
    void db_updated(const QModelIndex &, const QModelIndex &);
    void on_deleteButton_clicked();
    void on_actionClose_triggered();

private:
    void showError(const QString &message);
    // For failures found while the table is inside a model call: the box waits until
    // that call has returned.
    void showErrorLater(const QString &message);
    // A cell edit the file refused: the box, then the editor again with what was typed.
    void showWriteFailed(const QString &message);
    void showWaitCursor();
    void openDatabase(const QString &fileName, bool create);
    void closeDatabase();
    void db_opened();
    void refreshTotals();
    void showTotals(const Totals &totals);
    void installEditors();
    void dropUnusedSelectionModels();
    void showNewRecord();
    QModelIndex showRecordToDelete();
    // Shows what other programs committed to the file since it was last read, a bounded
    // part of the file at a time.
    void followFile();
    void continueFollow();
    void followStep();
    void showFollowStatus(FollowStatus status);
    void followedFile();
    bool cellEditorOpen() const;

    // Declared in this order so that the model goes before the data store it reads.
    std::unique_ptr<Ui::Consistra> ui;
    std::unique_ptr<DBAccess> db;
    std::unique_ptr<TrainTableModel> model;
    TrainItemDelegate *editors = nullptr;
    UndoCommands *undoCommands = nullptr;
    // Runs followFile while the window is idle.
    QTimer followTimer;
    // Reads the rest of a follow under way, a step each time the window is idle.
    QTimer followReadTimer;
    // The status bar's word on a follow that cannot go on.
    QString followMessage;
    bool waitCursorShown = false;
};

#endif // CONSISTRA_H
