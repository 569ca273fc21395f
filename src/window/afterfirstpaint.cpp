#include "afterfirstpaint.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : QObject(window), work(std::move(work))
{
}

void AfterFirstPaint::run(QWidget *window, std::function<void()> work)
{
    // Owned by the window: work for a window that is gone never runs.
    auto *waiter = new AfterFirstPaint(window, std::move(work));
    window->winId();
    QWindow *handle = window->windowHandle();
    if (handle->isExposed())
        waiter->runSoon();
    else
        handle->installEventFilter(waiter);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QWindow *>(watched);
    if (handle && event->type() == QEvent::Expose && handle->isExposed()) {
        // Qt paints the widgets while it handles this event; the work comes after that.
        handle->removeEventFilter(this);
        runSoon();
    }
    return false;
}

void AfterFirstPaint::runSoon()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::function<void()> toRun = std::move(work);
            deleteLater();
            toRun();
        },
        Qt::QueuedConnection);
}
