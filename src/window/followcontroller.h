#ifndef FOLLOWCONTROLLER_H
#define FOLLOWCONTROLLER_H

#include <QObject>
#include <QString>
#include <QTimer>

class QStatusBar;
class QTableView;
class TrainTableModel;
enum class FollowStatus;

// Keeps the table showing what other programs commit to the open file: looks about every
// half second while no cell editor is open, reads a changed file a part at a time while the
// window stays responsive, keeps the scroll position on its record and says in the status
// bar why the file cannot be followed.
class FollowController : public QObject
{
    Q_OBJECT

public:
    FollowController(QTableView *table, QStatusBar *statusBar, QObject *parent);

    // The model of the open file, or null once it is closed.
    void setModel(TrainTableModel *model);

public slots:
    // Follows at once, all steps: after a write that the file refused, the table is to show
    // what the file holds before the user is told.
    void followNow();

private slots:
    void lookAtFile();
    void readOn();

private:
    FollowStatus step();
    void showStatus(FollowStatus status);
    bool editorOpen() const;

    QTableView *table;
    QStatusBar *statusBar;
    TrainTableModel *model = nullptr;
    // Looks at the file while the window is idle.
    QTimer lookTimer;
    // Reads the rest of a follow under way, a step each time the window is idle.
    QTimer readTimer;
    // A step met a lock and the read was tried again once since.
    bool retriedLock = false;
    // The status bar's word on a follow that cannot go on.
    QString message;
};

#endif // FOLLOWCONTROLLER_H
