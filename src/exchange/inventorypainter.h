#ifndef INVENTORYPAINTER_H
#define INVENTORYPAINTER_H

#include <QString>
#include <QStringList>

class InventoryLayout;
class InventoryTable;
class QFontMetricsF;
class QPainter;
class QRectF;

// Paints one page of an inventory as its layout placed it: the title line with the
// catalogue's name and the date, the column headings, the page's rows, the totals after the
// last row, and "Page n of N" at the foot.
class InventoryPainter
{
public:
    InventoryPainter(const InventoryTable &table, const InventoryLayout &layout, QString title,
                     QString date, QStringList totals);

    void paintPage(QPainter &painter, int page) const;

private:
    void paintTitle(QPainter &painter) const;
    void paintHeadings(QPainter &painter) const;
    qreal paintRows(QPainter &painter, int first, int end) const;
    void paintTotals(QPainter &painter, qreal top) const;
    void paintFooter(QPainter &painter, int page) const;
    // A cell's text inside rect (padding already taken off) in the painter's font, wrapped as
    // the layout measured it.
    void paintText(QPainter &painter, const QRectF &rect, const QString &text,
                   const QFontMetricsF &metrics, bool alignRight) const;

    const InventoryTable &table;
    const InventoryLayout &layout;
    QString title;
    QString date;
    QStringList totals;
};

#endif // INVENTORYPAINTER_H
