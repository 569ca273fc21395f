#ifndef OPENWINDOW_H
#define OPENWINDOW_H

#include "consistra.h"

#include <QString>

#include <functional>
#include <memory>

class QTableView;
class TrainTableModel;

namespace bench {

// The main window on the screen with a catalogue opened through File > Open Database.
struct OpenWindow
{
    explicit OpenWindow(const QString &path);

    // Under the table's sorting and finding proxy.
    TrainTableModel *model() const;

    Consistra window;
    QTableView *table = nullptr;
};

// Google Benchmark calls a benchmark several times while it settles on an iteration count;
// the window with its file stays open between those calls.
extern std::unique_ptr<OpenWindow> current;
OpenWindow &windowFor(const QString &key, const std::function<QString()> &path);

// One tick of the window's follow timer, run at once. It may only start a follow that goes
// on from the event loop.
void followTick(OpenWindow &open);

} // namespace bench

#endif // OPENWINDOW_H
