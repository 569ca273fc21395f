#ifndef INVENTORYTABLE_H
#define INVENTORYTABLE_H

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QAbstractItemModel;

// The cells of a model as its view shows them, copied for printing: the rows in the model's
// order, the given columns, each text cut and with its line breaks made printable. Taken in
// steps; a model that changes before the copy is whole is copied again, so the printout never
// mixes two states of the table.
class InventoryTable : public QObject
{
    Q_OBJECT

public:
    // Texts longer than this are cut and end with "…".
    static constexpr int longestText = 500;

    // columns: the model's columns in the order to print; weights: their shares of the width.
    InventoryTable(QAbstractItemModel *model, const QVector<int> &columns,
                   const QVector<qreal> &weights);

    // Copies rows until the deadline passes; true once every row is copied. After two
    // restarts for a changing model the rest is copied at once.
    bool takeRows(const QDeadlineTimer &deadline);
    // The model went away before the copy was whole.
    bool modelGone() const;
    // Rows copied so far and the model's row count, for the progress.
    int rowsTaken() const { return taken; }
    int rowsToTake() const { return rows; }

    int rowCount() const { return rows; }
    int columnCount() const { return headings.size(); }
    const QString &heading(int column) const { return headings.at(column); }
    const QString &cell(int row, int column) const
    {
        return cells.at(row * columnCount() + column);
    }
    // Numbers line up at the right.
    bool alignRight(int column) const { return numeric.at(column); }
    qreal weight(int column) const { return weights.at(column); }

    // The text as it prints: cut after longestText characters with "…", line breaks as one
    // kind, other control characters shown as a replacement mark.
    static QString printable(const QString &text);

private:
    void restart();

    QPointer<QAbstractItemModel> model;
    QVector<int> columns;
    QVector<qreal> weights;
    QVector<QString> headings;
    QVector<bool> numeric;
    QVector<QString> cells;
    int rows = 0;
    int taken = 0;
    int restarts = 0;
    bool changed = false;
};

#endif // INVENTORYTABLE_H
