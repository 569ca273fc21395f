#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window starts, as the geometry of its contents (the frame around them not counted),
// in the screen's logical pixels. When the whole frame fits the available area (the screen
// less its task bars) at the wanted size, that size, centred on the area; otherwise, in each
// direction that does not fit, as long as the area allows, so that the frame, title bar
// included, lies within the area.
QRect startGeometry(const QRect &available, const QSize &wanted, const QMargins &frame);

// The frame to keep within the area, in logical pixels, for a window frame of these logical
// margins at this device pixel ratio. Qt rounds the frame and the screen's area to whole
// logical pixels; at a factor such as 1.5 that can take the frame a pixel or two past the edge
// of the screen's real pixels, and a pixel more on each side keeps it inside.
QMargins frameToKeepInside(const QMargins &frame, qreal devicePixelRatio);

// Gives a window that has not been shown yet its start on its screen: startGeometry for its
// present size. Where the window system tells the frame only once the window is on the
// screen (X11), the window is placed again then if its frame runs off the area.
void placeOnScreen(QWidget *window);

#endif // WINDOWPLACEMENT_H
