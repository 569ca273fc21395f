/*
 * Works out the page geometry once in the constructor, then assigns rows to pages as measure() is
 * called again and again. For each row the tallest cell decides the height, and place() puts it on
 * the current page or opens a new one. used is the height filled on the last page and measured the
 * next row, so a call goes on where the previous one stopped. The totals are placed after the last
 * row, and only then is the page count final.
 */
#include "inventorylayout.h"

#include "inventorytable.h"

#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>

namespace {

QFont sized(qreal points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

// The members build on one another in the order they are declared: the fonts, then their metrics,
// then the line height. pad is 3 points in device pixels, so 25 at 600 dpi.
InventoryLayout::InventoryLayout(const InventoryTable &table, const QPaintDevice *device,
                                 qreal width, qreal height, int totalsLines)
    : table(table),
      paintDevice(device),
      pageWidth(width),
      pageHeight(height),
      totalsLines(totalsLines),
      title(sized(11, true)),
      headingText(sized(9, true)),
      text(sized(9, false)),
      textFontMetrics(text, device),
      headingFontMetrics(headingText, device),
      pad(device->logicalDpiX() * 3.0 / 72),
      textLine(textFontMetrics.lineSpacing())
{
    const QFontMetricsF titleMetrics(title, device);
    titleBand = titleMetrics.lineSpacing() + 2 * pad;
    footerBand = textLine + 2 * pad;
    qreal weights = 0;
    for (int column = 0; column < table.columnCount(); ++column)
        weights += std::max<qreal>(table.weight(column), 0);
    qreal left = 0;
    for (int column = 0; column < table.columnCount(); ++column) {
        // Weights 1 and 3 on a width of 800 give columns of 200 and 600, starting at 0 and 200.
        // Negative weights count as 0, and if no weight is left the columns share the width
        // equally.
        const qreal share = weights > 0 ? std::max<qreal>(table.weight(column), 0) / weights
                                        : 1.0 / table.columnCount();
        lefts << left;
        widths << share * pageWidth;
        left += share * pageWidth;
    }
    const QFontMetricsF headingMetrics(headingText, device);
    // Needs the widths from above, as headings wrap within them; the tallest heading sets the band
    // for all pages.
    qreal headings = textLine;
    for (int column = 0; column < table.columnCount(); ++column)
        headings = std::max(headings,
                            cellHeight(table.heading(column), headingText, headingMetrics, column));
    headingsBand = headings + 2 * pad;
    heights.reserve(table.rowCount());
    // There is a page from the start, so pages.last() is valid and a table without rows still
    // gives one page.
    pages.append(Page());
}

bool InventoryLayout::measure(const QDeadlineTimer &deadline)
{
    while (measured < table.rowCount()) {
        qreal height = textLine;
        for (int column = 0; column < table.columnCount(); ++column)
            height = std::max(
                height, cellHeight(table.cell(measured, column), text, textFontMetrics, column));
        // A row taller than the body is cut to it, so every row fits on a page of its own.
        place(std::min(height + 2 * pad, bodyHeight()));
        ++measured;
        // The clock is read once in 16 rows. If time runs out just after the last row, the next
        // call skips the loop and places the totals.
        if (measured % 16 == 0 && deadline.hasExpired())
            return false;
    }
    placeTotals();
    return true;
}

void InventoryLayout::place(qreal rowHeight)
{
    Page &last = pages.last();
    // A new page is opened only when the current one has a row, so none stays empty. With a body
    // of 100 and 90 used, a row of 20 starts the next page and used becomes 20.
    if (used + rowHeight > bodyHeight() && last.endRow > last.firstRow) {
        pages.append(Page {measured, measured, false});
        used = 0;
    }
    heights << rowHeight;
    used += rowHeight;
    // Asked for again, since the append may have moved the pages and left last dangling.
    pages.last().endRow = measured + 1;
}

void InventoryLayout::placeTotals()
{
    // Keeps a repeated measure() from placing the totals twice.
    if (pages.last().totals)
        return;
    // A blank line, then the totals, all on one page.
    const qreal needed = (totalsLines + 1) * textLine + 2 * pad;
    // The new page has firstRow equal to endRow: it carries no rows, only the totals.
    if (used + needed > bodyHeight() && pages.last().endRow > pages.last().firstRow)
        pages.append(Page {measured, measured, false});
    pages.last().totals = true;
}

qreal InventoryLayout::cellHeight(const QString &cellText, const QFont &font,
                                  const QFontMetricsF &metrics, int column) const
{
    const qreal room = widths.at(column) - 2 * pad;
    // Most cells are one short line, which needs no layout.
    if (!cellText.contains(QChar::LineSeparator) && metrics.horizontalAdvance(cellText) <= room)
        return metrics.lineSpacing();
    QTextLayout lines(cellText, font, const_cast<QPaintDevice *>(paintDevice));
    return wrap(lines, room) * metrics.lineSpacing();
}

int InventoryLayout::wrap(QTextLayout &lines, qreal width, Qt::Alignment alignment) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment);
    lines.setTextOption(option);
    // The same spacing that cellHeight() multiplies by, so the lines drawn fill exactly the height
    // measured.
    const qreal spacing = QFontMetricsF(lines.font(), paintDevice).lineSpacing();
    int count = 0;
    lines.beginLayout();
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, count * spacing));
        ++count;
    }
    lines.endLayout();
    // An empty text still takes the height of one line.
    return std::max(count, 1);
}
