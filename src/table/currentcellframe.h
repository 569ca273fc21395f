#ifndef CURRENTCELLFRAME_H
#define CURRENTCELLFRAME_H

#include <QStyleOptionViewItem>

class QPainter;

// The current cell of a table that has the focus, seen at a glance in every style: a frame
// 2 px wide in the highlight colour, with a line in the highlighted text's colour inside it
// where the cell itself is highlighted (selected).
class CurrentCellFrame
{
public:
    static constexpr int width = 2;

    // The cell's option without the style's own focus frame, which some styles draw as a
    // faint dotted line.
    static QStyleOptionViewItem withoutStyleFrame(const QStyleOptionViewItem &option);
    // Draws the frame where option is the current cell of a focused view; nothing elsewhere.
    static void paint(QPainter *painter, const QStyleOptionViewItem &option);
};

#endif // CURRENTCELLFRAME_H
