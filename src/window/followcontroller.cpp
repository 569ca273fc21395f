#include "followcontroller.h"

#include "jobprogress.h"
#include "tableediting.h"
#include "traintablemodel.h"

#include <QStatusBar>
#include <QTableView>

namespace {

// A commit elsewhere holds its lock for a few milliseconds, more on a slow disk.
const int lockedRetry = 20;

} // namespace

FollowController::FollowController(QTableView *table, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), table(table), statusBar(statusBar), lookTimer(this), readTimer(this)
{
    // Often enough that another program's change shows within about a second; an idle look
    // costs one PRAGMA.
    lookTimer.setObjectName("followTimer");
    lookTimer.setInterval(500);
    connect(&lookTimer, &QTimer::timeout, this, &FollowController::lookAtFile);
    lookTimer.start();
    // Between two steps of a follow the window handles what the user does.
    readTimer.setObjectName("followReadTimer");
    readTimer.setInterval(0);
    connect(&readTimer, &QTimer::timeout, this, &FollowController::readOn);
}

void FollowController::setModel(TrainTableModel *model)
{
    readTimer.stop();
    if (this->model)
        disconnect(this->model, nullptr, this, nullptr);
    this->model = model;
    message.clear();
    statusBar->clearMessage();
    // Directly, inside the failed edit: the rows show the file before its box comes up.
    if (model)
        connect(model, &TrainTableModel::writeFailed, this, &FollowController::followNow);
}

void FollowController::followNow()
{
    if (!model)
        return;
    readTimer.stop();
    FollowStatus status;
    // A read that other commits interrupted has shown each part as it was read; another one
    // would meet the next commit the same way, so the next look goes on.
    do
        status = step();
    while (status == FollowStatus::Reading);
    showStatus(status);
}

void FollowController::lookAtFile()
{
    // An open editor keeps its row and what is typed in it: the follow waits until it closes,
    // and until a job that reads the table is done.
    if (!model || editorOpen() || JobProgress::anyRunning())
        return;
    showStatus(step());
}

void FollowController::readOn()
{
    if (!model || editorOpen() || JobProgress::anyRunning()) {
        // The next look goes on with it.
        readTimer.stop();
        return;
    }
    showStatus(step());
}

FollowStatus FollowController::step()
{
    // The current cell and the selection move with their records by themselves; the scroll
    // position is kept on the record at the top.
    const QPersistentModelIndex top = table->indexAt(QPoint(0, 0));
    const int topRow = top.row();
    const FollowStatus status = model->followStep();
    if (status == FollowStatus::Followed && top.isValid() && top.row() != topRow)
        table->scrollTo(top, QAbstractItemView::PositionAtTop);
    return status;
}

void FollowController::showStatus(FollowStatus status)
{
    if (status != FollowStatus::Locked)
        retriedLock = false;
    switch (status) {
    case FollowStatus::Reading:
        readTimer.start(0);
        return;
    case FollowStatus::Interrupted:
        // Another program commits while the file is read: the next look reads again, and the
        // window does other work meanwhile.
        readTimer.stop();
        return;
    case FollowStatus::Locked:
        // Another program's commit holds the file for some milliseconds: the read goes on
        // once soon after where it stopped; a lock that lasts waits for the next look,
        // without spinning meanwhile.
        if (retriedLock) {
            readTimer.stop();
        } else {
            retriedLock = true;
            readTimer.start(lockedRetry);
        }
        return;
    case FollowStatus::Failed: {
        readTimer.stop();
        const QString failed = model->followTooSlow()
            ? QString("Trains takes too long to read; the table is not following it.")
            : "Not following the file: " + model->followFailure();
        if (failed != message) {
            message = failed;
            statusBar->showMessage(failed);
        }
        return;
    }
    case FollowStatus::Unchanged:
    case FollowStatus::Followed:
        readTimer.stop();
        if (!message.isEmpty()) {
            message.clear();
            statusBar->clearMessage();
        }
        return;
    }
}

bool FollowController::editorOpen() const
{
    return TableEditing::isOpen(table);
}
