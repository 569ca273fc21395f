#include "deleteprogress.h"

#include "jobprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

DeleteProgress::DeleteProgress(QWidget *window, int records, int quiet)
    : window(window), records(records), quiet(quiet)
{
    started.start();
}

DeleteProgress::~DeleteProgress() = default;

bool DeleteProgress::stillWanted(const Progress &)
{
    if (!job && started.elapsed() < quiet)
        return true;
    if (!job) {
        // A job while it shows: the table does not follow the file meanwhile.
        job = std::make_unique<JobProgress>(window, "Delete Selected",
                                            QString("Deleting %1 records…").arg(records),
                                            "the delete", 0);
        QProgressDialog &dialog = job->dialog();
        dialog.setObjectName("deleteProgress");
        dialog.setCancelButton(nullptr);
        dialog.setValue(0);
        dialog.show();
    }
    // The delete runs inside SQLite's write: the window paints meanwhile, but takes no input
    // that could reach the file before it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

void DeleteProgress::close()
{
    job.reset();
}
