#ifndef INVENTORYTABLE_H
#define INVENTORYTABLE_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QAbstractItemModel;

// The cells of a model as its view shows them, for printing: the rows in the model's order,
// the given columns, each text cut and with its line breaks made printable. Read from the
// model when asked, so that nothing but the page at hand is held; it notes any change of the
// model, which makes what was read of it so far stale.
class InventoryTable : public QObject
{
    Q_OBJECT

public:
    // Texts longer than this are cut and end with "…".
    static constexpr int longestText = 500;

    // columns: the model's columns in the order to print; weights: their shares of the width.
    InventoryTable(QAbstractItemModel *model, const QVector<int> &columns,
                   const QVector<qreal> &weights);

    // The model changed since the last restart, or went away.
    bool changed() const { return stale; }
    bool modelGone() const;
    // Takes the model as it is now: its row count, headings and columns.
    void restart();

    int rowCount() const { return rows; }
    int columnCount() const { return headings.size(); }
    const QString &heading(int column) const { return headings.at(column); }
    QString cell(int row, int column) const;
    // Numbers line up at the right.
    bool alignRight(int column) const { return numeric.at(column); }
    qreal weight(int column) const { return weights.at(column); }

    // The text as it prints: cut after longestText characters with "…", line breaks as one
    // kind, other control characters shown as a replacement mark.
    static QString printable(const QString &text);

private:
    QPointer<QAbstractItemModel> model;
    QVector<int> columns;
    QVector<qreal> givenWeights;
    // The columns the model has, of those given, and what goes with them.
    QVector<int> shown;
    QVector<qreal> weights;
    QVector<QString> headings;
    QVector<bool> numeric;
    int rows = 0;
    bool stale = false;
};

#endif // INVENTORYTABLE_H
