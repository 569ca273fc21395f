#ifndef CONSISTRA_H
#define CONSISTRA_H

#include <QMainWindow>

#include <memory>

class DBAccess;
class EditorCommit;
class FindBar;
class FollowController;
class PrintCommands;
class RecentFiles;
class Totals;
class TrainItemDelegate;
class TrainTableModel;
class UndoCommands;
class WriteFailure;
class WindowMemory;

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

    // The catalogue named on the command line, as the bytes SQLite takes (empty: none): Open
    // Database opens it once the window has been painted. Called after show(), so that an
    // error box has the window to sit on.
    void openAtStart(const QByteArray &path);

private slots:
    void on_actionExit_triggered();
    void on_actionOpen_Database_triggered();
    void on_actionAbout_This_Program_triggered();
    void on_actionNew_Database_triggered();
    void on_pushButton_clicked();
    // The file's count and cost, as the model reports them after each change.
    void db_updated(const Totals &totals);
    void on_deleteButton_clicked();
    void on_actionImport_CSV_triggered();
    void on_actionExport_CSV_triggered();
    void on_actionClose_triggered();

private:
    void showError(const QString &message);
    // A cell edit the file refused: the box, then the editor again with what was typed.
    void showWriteFailed(const QString &message);
    void showWaitCursor();
    void openDatabase(const QString &fileName, bool create);
    // path: the name as SQLite takes it (UTF-8 on Windows, the bytes themselves on Unix).
    void openDatabase(const QString &fileName, const QByteArray &path, bool create);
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
    EditorCommit *editorCommit = nullptr;
    FindBar *findBar = nullptr;
    FollowController *follower = nullptr;
    PrintCommands *printing = nullptr;
    UndoCommands *undoCommands = nullptr;
    std::unique_ptr<WriteFailure> writeFailure;
    WindowMemory *memory = nullptr;
    RecentFiles *recent = nullptr;
    bool waitCursorShown = false;
};

#endif // CONSISTRA_H
