/*
 * Ties a progress dialog to an exit question for as long as a job runs, and counts the running
 * jobs in a static that the constructor raises and the destructor lowers.
 */
#include "jobprogress.h"

#include "exitquestion.h"

#include <QProgressDialog>

int JobProgress::running = 0;

JobProgress::JobProgress(QWidget *window, const QString &title, const QString &label,
                         const QString &job, int maximum)
    : progress(std::make_unique<QProgressDialog>(label, "Cancel", 0, maximum, window)),
      exitQuestion(std::make_unique<ExitQuestion>(window, title, job))
{
    ++running;
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the dialog while the job may still be
    // working.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The question stands alone: the progress comes back only if the job goes on.
    QProgressDialog *shown = progress.get();
    connect(exitQuestion.get(), &ExitQuestion::aboutToAsk, shown, &QWidget::hide);
    connect(exitQuestion.get(), &ExitQuestion::goOn, shown, &QWidget::show);
    // Emits the signal the Cancel button emits, so wasCanceled turns true either way.
    connect(exitQuestion.get(), &ExitQuestion::cancelRequested, shown, &QProgressDialog::canceled);
}

JobProgress::~JobProgress()
{
    --running;
    progress.reset();
    exitQuestion.reset();
}

bool JobProgress::wasCanceled() const
{
    return progress->wasCanceled();
}
