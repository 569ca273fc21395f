/*
 * Places and paints a sorted horizontal header section, and leaves every other element to the base
 * style. sortedHeader decides for both overrides whether a section qualifies. labelRect is cut
 * back from arrowRect, and since subElementRect and drawControl share these two rectangles, the
 * text is measured for the same room it is painted in.
 */
#include "headerstyle.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace {

const QStyleOptionHeader *sortedHeader(const QStyleOption *option)
{
    const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
    return header && header->orientation == Qt::Horizontal
            && header->sortIndicator != QStyleOptionHeader::None
        ? header
        : nullptr;
}

} // namespace

HeaderStyle::HeaderStyle(QStyle *base) : QProxyStyle(base) { }

QRect HeaderStyle::arrowRect(const QStyleOptionHeader &header, const QWidget *widget) const
{
    // Asked of baseStyle, because proxy would lead back into subElementRect and from there to this
    // method without end.
    const QSize size = baseStyle()->subElementRect(SE_HeaderArrow, &header, widget).size();
    const int margin = baseStyle()->pixelMetric(PM_HeaderMargin, &header, widget);
    QRect placed(QPoint(0, 0), size.boundedTo(header.rect.size()));
    // In a section from x 0 to 99 with a margin of 4, an arrow 10 wide is centred on 90 and covers
    // 86 to 95; labelRect then ends at 82 or further left.
    placed.moveCenter(
        QPoint(header.rect.right() - margin - placed.width() / 2, header.rect.center().y()));
    return placed;
}

QRect HeaderStyle::labelRect(const QStyleOptionHeader &header, const QWidget *widget) const
{
    QRect label = baseStyle()->subElementRect(SE_HeaderLabel, &header, widget);
    const int margin = baseStyle()->pixelMetric(PM_HeaderMargin, &header, widget);
    label.setRight(std::min(label.right(), arrowRect(header, widget).left() - margin));
    return label;
}

QRect HeaderStyle::subElementRect(SubElement element, const QStyleOption *option,
                                  const QWidget *widget) const
{
    // QHeaderView cuts the heading short to the label's width with these.
    if (const QStyleOptionHeader *header = sortedHeader(option)) {
        if (element == SE_HeaderArrow)
            return arrowRect(*header, widget);
        if (element == SE_HeaderLabel)
            return labelRect(*header, widget);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

void HeaderStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const QStyleOptionHeader *header = sortedHeader(option);
    if (element != CE_Header || !header) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // As the common style draws a section, whose own places for these the base style keeps.
    painter->save();
    painter->setClipRect(option->rect);
    proxy()->drawControl(CE_HeaderSection, header, painter, widget);
    QStyleOptionHeader part = *header;
    part.rect = labelRect(*header, widget);
    // In a narrow section the label's right edge can fall left of its start: the text is then left
    // out, the arrow still drawn.
    if (part.rect.isValid())
        proxy()->drawControl(CE_HeaderLabel, &part, painter, widget);
    part.rect = arrowRect(*header, widget);
    proxy()->drawPrimitive(PE_IndicatorHeaderArrow, &part, painter, widget);
    painter->restore();
}
