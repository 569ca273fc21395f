#include "exitquestion.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

bool ExitQuestion::leaving = false;

ExitQuestion::ExitQuestion(QWidget *window, const QString &title, const QString &job)
    : window(window), title(title), job(job)
{
    // The window's close reaches it even while a dialog is up; the keys reach the dialog.
    window->installEventFilter(this);
    qApp->installEventFilter(this);
}

ExitQuestion::~ExitQuestion()
{
    if (!closeAfter || !window)
        return;
    // Once the job's own loops have unwound: the dialogs the job ran in go with it.
    QPointer<QWidget> closing = window;
    QMetaObject::invokeMethod(
        closing,
        [closing] {
            for (QDialog *dialog : closing->findChildren<QDialog *>())
                if (dialog->isVisible())
                    dialog->reject();
            leaving = true;
            closing->close();
            leaving = false;
        },
        Qt::QueuedConnection);
}

bool ExitQuestion::eventFilter(QObject *watched, QEvent *event)
{
    if (leaving)
        return QObject::eventFilter(watched, event);
    if (watched == window && event->type() == QEvent::Close) {
        event->ignore();
        ask();
        return true;
    }
    if (event->type() == QEvent::Shortcut && window
        && watched == window->findChild<QAction *>("actionExit")) {
        ask();
        return true;
    }
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && watched->isWidgetType() && isExitKey(event)) {
        // Taken from the shortcuts, then answered as a key of the dialog's own.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            ask();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ExitQuestion::isExitKey(const QEvent *event) const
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

void ExitQuestion::ask()
{
    if (asking || closeAfter)
        return;
    asking = true;
    emit aboutToAsk();
    const QPointer<ExitQuestion> alive(this);
    const auto answer
        = QMessageBox::question(window, title, QString("Cancel %1 and close Consistra?").arg(job),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The job may have ended, and taken this with it, while the question was open.
    if (!alive)
        return;
    asking = false;
    if (answer != QMessageBox::Yes) {
        emit goOn();
        return;
    }
    closeAfter = true;
    emit cancelRequested();
}
