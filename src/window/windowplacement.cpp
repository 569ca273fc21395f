#include "windowplacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// One direction of startGeometry: the contents' start and length in an area that starts at
// areaStart, with frame before and after them.
std::pair<int, int> placeAlong(int areaStart, int areaLength, int wanted, int before, int after)
{
    const int room = areaLength - before - after;
    const int length = std::max(1, std::min(wanted, room));
    return {areaStart + before + std::max(0, (room - length) / 2), length};
}

QMargins frameOf(const QWindow *handle)
{
    return frameToKeepInside(handle->frameMargins(), handle->devicePixelRatio());
}

// Looks at the frame once the window is first on the screen, when an X11 window manager has
// put its frame around it, and places the window again if that frame runs off the area. Once
// only: the user's own moves and sizes are left alone.
class FrameCheck : public QObject
{
public:
    FrameCheck(QWidget *window, const QSize &wanted)
        : QObject(window), window(window), wanted(wanted)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = window->windowHandle();
        if (watched != handle || event->type() != QEvent::Expose || !handle->isExposed())
            return false;
        const QRect available = handle->screen()->availableGeometry();
        if (!available.contains(window->frameGeometry()))
            window->setGeometry(startGeometry(available, wanted, frameOf(handle)));
        handle->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget *window;
    QSize wanted;
};

} // namespace

QRect startGeometry(const QRect &available, const QSize &wanted, const QMargins &frame)
{
    const auto [x, width]
        = placeAlong(available.x(), available.width(), wanted.width(), frame.left(), frame.right());
    const auto [y, height] = placeAlong(available.y(), available.height(), wanted.height(),
                                        frame.top(), frame.bottom());
    return QRect(x, y, width, height);
}

QMargins frameToKeepInside(const QMargins &frame, qreal devicePixelRatio)
{
    const int slack = devicePixelRatio == std::floor(devicePixelRatio) ? 0 : 1;
    return frame + QMargins(slack, slack, slack, slack);
}

void placeOnScreen(QWidget *window)
{
    const QSize wanted = window->size();
    // The native window, unshown: a platform that knows the frame before the window is on the
    // screen (Windows) tells it from now on; X11 tells it only later.
    window->winId();
    QWindow *handle = window->windowHandle();
    window->setGeometry(
        startGeometry(handle->screen()->availableGeometry(), wanted, frameOf(handle)));
    new FrameCheck(window, wanted);
}
