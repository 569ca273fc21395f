/*
 * Shows the main window, opens a catalogue in it and keeps one such window for reuse between
 * benchmark calls. The constructor waits for the window to be exposed, within a limited number of
 * turns, before it opens the file and looks up the table. windowFor returns the kept window while
 * the key stays the same.
 */
#include "openwindow.h"

#include "benchsupport.h"
#include "traintablemodel.h"

#include <QAbstractProxyModel>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace bench {

OpenWindow::OpenWindow(const QString &path) : window(nullptr)
{
    window.resize(1024, 768);
    window.show();
    for (int i = 0; i < 1000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        settle();
    openThroughWindow(window, path);
    table = window.findChild<QTableView *>("trainTable");
    check(table && table->model(), "the window shows no table model");
    settle();
}

TrainTableModel *OpenWindow::model() const
{
    auto *proxy = qobject_cast<QAbstractProxyModel *>(table->model());
    return qobject_cast<TrainTableModel *>(proxy ? proxy->sourceModel() : table->model());
}

QString currentKey;
std::unique_ptr<OpenWindow> current;

OpenWindow &windowFor(const QString &key, const std::function<QString()> &path)
{
    if (!current || currentKey != key) {
        // The old window is closed before path() runs and the new one opens, so the two never
        // exist together.
        current.reset();
        current = std::make_unique<OpenWindow>(path());
        currentKey = key;
    }
    return *current;
}

void followTick(OpenWindow &open)
{
    auto *timer = open.window.findChild<QTimer *>("followTimer");
    check(timer, "the window has no follow timer");
    QMetaObject::invokeMethod(timer, "timeout");
}

} // namespace bench
