#ifndef INVENTORYLAYOUT_H
#define INVENTORYLAYOUT_H

#include <QDeadlineTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QVector>

class InventoryTable;
class QPaintDevice;
class QTextLayout;

// Where the rows of an inventory fall on its pages, in the device's own units: the fonts,
// the columns' places, each row's height and each page's rows. Measured in steps before any
// page is painted, so that every page can say how many there are.
class InventoryLayout
{
public:
    struct Page
    {
        int firstRow = 0;
        int endRow = 0; // one past the last row on the page
        bool totals = false; // the totals come after the page's rows
    };

    // width and height: the page's paintable area on device.
    InventoryLayout(const InventoryTable &table, const QPaintDevice *device, qreal width,
                    qreal height, int totalsLines);

    // Measures rows until the deadline passes; true once every row has its place.
    bool measure(const QDeadlineTimer &deadline);
    int rowsMeasured() const { return measured; }

    int pageCount() const { return pages.size(); }
    const Page &page(int index) const { return pages.at(index); }

    const QPaintDevice *device() const { return paintDevice; }
    qreal width() const { return pageWidth; }
    qreal height() const { return pageHeight; }
    const QFont &titleFont() const { return title; }
    const QFont &headingFont() const { return headingText; }
    const QFont &textFont() const { return text; }
    const QFontMetricsF &textMetrics() const { return textFontMetrics; }
    const QFontMetricsF &headingMetrics() const { return headingFontMetrics; }
    // A column's left edge and width, the padding included.
    qreal columnLeft(int column) const { return lefts.at(column); }
    qreal columnWidth(int column) const { return widths.at(column); }
    qreal padding() const { return pad; }
    qreal titleHeight() const { return titleBand; }
    qreal headingsHeight() const { return headingsBand; }
    qreal footerHeight() const { return footerBand; }
    qreal lineHeight() const { return textLine; }
    // Where the rows start on every page and how far they may reach.
    qreal bodyTop() const { return titleBand + headingsBand; }
    qreal bodyHeight() const { return pageHeight - bodyTop() - footerBand; }
    // A row's height; never more than a page's body, whose end clips it.
    qreal rowHeight(int row) const { return heights.at(row); }

    // Lays out the lines of a cell's text in a column's width, wrapped at word boundaries or
    // anywhere in a word longer than the width, each line a font's line spacing below the
    // last; the number of lines.
    int wrap(QTextLayout &lines, qreal width, Qt::Alignment alignment = Qt::AlignLeft) const;

private:
    qreal cellHeight(const QString &cellText, const QFont &font, const QFontMetricsF &metrics,
                     int column) const;
    void place(qreal rowHeight);
    void placeTotals();

    const InventoryTable &table;
    const QPaintDevice *paintDevice;
    qreal pageWidth;
    qreal pageHeight;
    int totalsLines;
    QFont title;
    QFont headingText;
    QFont text;
    QFontMetricsF textFontMetrics;
    QFontMetricsF headingFontMetrics;
    qreal pad;
    qreal textLine;
    qreal titleBand = 0;
    qreal headingsBand = 0;
    qreal footerBand = 0;
    QVector<qreal> lefts;
    QVector<qreal> widths;
    QVector<qreal> heights;
    QVector<Page> pages;
    qreal used = 0;
    int measured = 0;
};

#endif // INVENTORYLAYOUT_H
