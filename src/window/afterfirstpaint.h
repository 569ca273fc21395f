#ifndef AFTERFIRSTPAINT_H
#define AFTERFIRSTPAINT_H

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once a window has been painted for the first time, from the event
// loop: work that may keep the window busy (an open that waits for another program's lock)
// then leaves it drawn rather than black. A window already on the screen has it run as soon
// as the event loop runs.
class AfterFirstPaint : public QObject
{
public:
    static void run(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, std::function<void()> work);
    void runSoon();

    std::function<void()> work;
};

#endif // AFTERFIRSTPAINT_H
