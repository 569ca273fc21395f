#include "jobprogress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>

int JobProgress::running = 0;

JobProgress::JobProgress(QWidget *window, const QString &title, const QString &label,
                         const QString &job, int maximum)
    : window(window),
      progress(std::make_unique<QProgressDialog>(label, "Cancel", 0, maximum, window)),
      title(title),
      job(job)
{
    ++running;
    progress->setWindowTitle(title);
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The window's close reaches it even while the dialog is up; the keys reach the dialog.
    window->installEventFilter(this);
    qApp->installEventFilter(this);
}

JobProgress::~JobProgress()
{
    --running;
    progress.reset();
    if (closeAfter && window) {
        // Once the job's own loops have unwound: the dialogs the job ran in go with it.
        QPointer<QWidget> closing = window;
        QMetaObject::invokeMethod(
            closing,
            [closing] {
                for (QDialog *dialog : closing->findChildren<QDialog *>())
                    if (dialog->isVisible())
                        dialog->reject();
                closing->close();
            },
            Qt::QueuedConnection);
    }
}

bool JobProgress::wasCanceled() const
{
    return progress->wasCanceled();
}

bool JobProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window && event->type() == QEvent::Close) {
        event->ignore();
        askToClose();
        return true;
    }
    if (event->type() == QEvent::Shortcut && window
        && watched == window->findChild<QAction *>("actionExit")) {
        askToClose();
        return true;
    }
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && watched->isWidgetType() && isExitKey(event)) {
        // Taken from the shortcuts, then answered as a key of the dialog's own.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            askToClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool JobProgress::isExitKey(const QEvent *event) const
{
    if (asking || !window)
        return false;
    const auto *exit = window->findChild<QAction *>("actionExit");
    if (!exit)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const QKeySequence pressed(static_cast<int>(key->modifiers()) | key->key());
    return exit->shortcuts().contains(pressed);
}

void JobProgress::askToClose()
{
    if (asking || closeAfter)
        return;
    asking = true;
    // The question stands alone: the progress comes back only if the job goes on.
    progress->hide();
    const auto answer
        = QMessageBox::question(window, title, QString("Cancel %1 and close Consistra?").arg(job),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    asking = false;
    if (!progress)
        return;
    if (answer != QMessageBox::Yes) {
        progress->show();
        return;
    }
    closeAfter = true;
    emit progress->canceled();
}
