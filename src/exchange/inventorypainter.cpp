/*
 * Draws one page at a time from positions the layout has already worked out; it decides nothing
 * about where rows break. paintPage() goes from top to bottom: title, headings, rows, totals if
 * the page has them, footer. The rows' lower edge is handed on to the totals, which start below
 * it. Cells and headings share paintText(), which relies on its caller having set the painter's
 * font. The table and the layout are held by reference and must outlive the painter.
 */
#include "inventorypainter.h"

#include "inventorylayout.h"
#include "inventorytable.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

InventoryPainter::InventoryPainter(const InventoryTable &table, const InventoryLayout &layout,
                                   QString title, QString date, QStringList totals)
    : table(table),
      layout(layout),
      title(std::move(title)),
      date(std::move(date)),
      totals(std::move(totals))
{
}

// The layout must be fully measured first, since the footer prints the page count and the totals
// flag is set last.
void InventoryPainter::paintPage(QPainter &painter, int page) const
{
    const InventoryLayout::Page &rows = layout.page(page);
    paintTitle(painter);
    paintHeadings(painter);
    const qreal end = paintRows(painter, rows.firstRow, rows.endRow);
    if (rows.totals)
        paintTotals(painter, end);
    paintFooter(painter, page);
}

void InventoryPainter::paintTitle(QPainter &painter) const
{
    const qreal pad = layout.padding();
    painter.setFont(layout.titleFont());
    const QFontMetricsF metrics(layout.titleFont(), layout.device());
    const qreal dateWidth = metrics.horizontalAdvance(date);
    const QRectF band(0, pad, layout.width(), layout.titleHeight() - 2 * pad);
    painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, date);
    // A long path gives way in its middle, where its folders are, and keeps the file's name.
    const qreal room = layout.width() - dateWidth - 4 * pad;
    painter.drawText(QRectF(0, band.top(), room, band.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideMiddle, room));
}

void InventoryPainter::paintHeadings(QPainter &painter) const
{
    const qreal pad = layout.padding();
    const qreal top = layout.titleHeight();
    const qreal height = layout.headingsHeight();
    // The grey band comes first, as it would cover the headings if it were drawn after them.
    painter.fillRect(QRectF(0, top, layout.width(), height), QColor(230, 230, 230));
    painter.setPen(Qt::black);
    painter.setFont(layout.headingFont());
    for (int column = 0; column < table.columnCount(); ++column) {
        // The padding is taken off on both sides, which leaves the same width the layout wrapped
        // the text in; any other width could give more lines than the band has room for.
        const QRectF cell(layout.columnLeft(column) + pad, top + pad,
                          layout.columnWidth(column) - 2 * pad, height - 2 * pad);
        paintText(painter, cell, table.heading(column), layout.headingMetrics(),
                  table.alignRight(column));
    }
    // A pen of width 0 is drawn one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(0, top + height), QPointF(layout.width(), top + height));
}

qreal InventoryPainter::paintRows(QPainter &painter, int first, int end) const
{
    const qreal pad = layout.padding();
    const qreal bottom = layout.bodyTop() + layout.bodyHeight();
    const QFontMetricsF &metrics = layout.textMetrics();
    painter.setPen(Qt::black);
    painter.setFont(layout.textFont());
    // The lines below the rows are collected and drawn in one call at the end, which spares a
    // change of pen for every row.
    QVector<QLineF> rules;
    qreal top = layout.bodyTop();
    for (int row = first; row < end; ++row) {
        const qreal height = layout.rowHeight(row);
        // A row as tall as a page ends with the page; a clip for every row would make the
        // file larger and slower to write.
        const bool clipped = height >= layout.bodyHeight();
        if (clipped) {
            painter.save();
            painter.setClipRect(QRectF(0, top, layout.width(), bottom - top));
        }
        for (int column = 0; column < table.columnCount(); ++column) {
            const QRectF cell(layout.columnLeft(column) + pad, top + pad,
                              layout.columnWidth(column) - 2 * pad, height - 2 * pad);
            paintText(painter, cell, table.cell(row, column), metrics, table.alignRight(column));
        }
        // Takes the clip away again, so that it does not hide what is painted later.
        if (clipped)
            painter.restore();
        top += height;
        rules << QLineF(0, top, layout.width(), top);
    }
    painter.setPen(QPen(QColor(200, 200, 200), 0));
    painter.drawLines(rules);
    // The lower edge of the last row; on a page without rows it is the top of the body.
    return top;
}

void InventoryPainter::paintTotals(QPainter &painter, qreal top) const
{
    painter.setPen(Qt::black);
    painter.setFont(layout.headingFont());
    // drawText() with a point takes the baseline, hence the ascent. One blank line is left first,
    // as placeTotals() reckoned: with top 300, line height 12, padding 3 and ascent 9 the first
    // line stands at 324 and the second at 336.
    qreal baseline
        = top + layout.lineHeight() + layout.padding() + layout.headingMetrics().ascent();
    for (const QString &line : totals) {
        painter.drawText(QPointF(layout.padding(), baseline), line);
        baseline += layout.lineHeight();
    }
}

void InventoryPainter::paintFooter(QPainter &painter, int page) const
{
    painter.setPen(Qt::black);
    painter.setFont(layout.textFont());
    const QRectF band(0, layout.height() - layout.footerHeight(), layout.width(),
                      layout.footerHeight());
    // page counts from 0, the printed number from 1.
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignBottom,
                     QString("Page %1 of %2").arg(page + 1).arg(layout.pageCount()));
}

void InventoryPainter::paintText(QPainter &painter, const QRectF &rect, const QString &text,
                                 const QFontMetricsF &metrics, bool alignRight) const
{
    const qreal advance = metrics.horizontalAdvance(text);
    // The same test as in InventoryLayout::cellHeight(), and it must stay the same: a text
    // measured as one line has to be drawn as one, or it would run out of its row.
    if (!text.contains(QChar::LineSeparator) && advance <= rect.width()) {
        // In a cell from 10 to 110, a text 30 wide starts at 80 when aligned right and at 10
        // otherwise.
        const qreal x = alignRight ? rect.right() - advance : rect.left();
        painter.drawText(QPointF(x, rect.top() + metrics.ascent()), text);
        return;
    }
    QTextLayout lines(text, painter.font(), const_cast<QPaintDevice *>(layout.device()));
    // Wrapped by the function that measured the row, so the lines break at the same places; the
    // alignment only shifts them sideways.
    layout.wrap(lines, rect.width(), alignRight ? Qt::AlignRight : Qt::AlignLeft);
    lines.draw(&painter, rect.topLeft());
}
