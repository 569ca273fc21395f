#include "currentcellframe.h"

#include <QPainter>

QStyleOptionViewItem CurrentCellFrame::withoutStyleFrame(const QStyleOptionViewItem &option)
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    return plain;
}

void CurrentCellFrame::paint(QPainter *painter, const QStyleOptionViewItem &option)
{
    // A view sets HasFocus on its current cell only while it has the focus itself.
    if (!(option.state & QStyle::State_HasFocus) || option.rect.width() <= 2 * width
        || option.rect.height() <= 2 * width)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QRect cell = option.rect;
    const QColor highlight = option.palette.color(QPalette::Highlight);
    // Filled bands rather than a wide pen: exactly width pixels inside the cell at any scale.
    painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), width), highlight);
    painter->fillRect(QRect(cell.left(), cell.bottom() - width + 1, cell.width(), width),
                      highlight);
    painter->fillRect(QRect(cell.left(), cell.top(), width, cell.height()), highlight);
    painter->fillRect(QRect(cell.right() - width + 1, cell.top(), width, cell.height()), highlight);
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.color(QPalette::HighlightedText), 1));
        painter->drawRect(cell.adjusted(width, width, -width - 1, -width - 1));
    }
    painter->restore();
}
