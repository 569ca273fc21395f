/*
 * Replays a model's change signals on a private copy of its rows, so that a test can later compare
 * the copy with what the model answers. The constructor reads the rows and connects the signals.
 * The handlers for inserted, removed, moved and changed rows check the announced range against the
 * copy's current size, then either edit the copy or note a problem and leave it alone. A layout
 * change takes two signals: the first stores persistent indexes, the second rebuilds the copy from
 * them. The final check reports noted problems and remaining differences together.
 */
#include "announcedrows.h"

#include "tablecheck.h"

#include <QAbstractItemModel>
#include <QtTest>

#include <algorithm>
#include <map>

AnnouncedRows::AnnouncedRows(QAbstractItemModel *model) : model(model)
{
    readAll();
    connect(model, &QAbstractItemModel::modelReset, this, &AnnouncedRows::readAll);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { inserted(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removed(first, last); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int row) {
                moved(first, last, row);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                changed(topLeft, bottomRight);
            });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &AnnouncedRows::layoutAboutToChange);
    connect(model, &QAbstractItemModel::layoutChanged, this, &AnnouncedRows::layoutDone);
    // Column changes are only noted, since the copy has no way to reshape its rows.
    connect(model, &QAbstractItemModel::columnsInserted, this,
            [this] { note("columns inserted"); });
    connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { note("columns removed"); });
    connect(model, &QAbstractItemModel::columnsMoved, this, [this] { note("columns moved"); });
}

// A reset replaces the rows but keeps the problems noted so far, so an earlier bad announcement
// still fails the final check.
void AnnouncedRows::readAll()
{
    shadow = shownRows(model);
}

void AnnouncedRows::inserted(int first, int last)
{
    // first may equal the size, which appends.
    if (first < 0 || first > shadow.size() || last < first) {
        note(
            QString("rows %1 to %2 inserted into %3 rows").arg(first).arg(last).arg(shadow.size()));
        return;
    }
    // Going upwards puts each row at its final index, because the rows before it are already in
    // place.
    for (int row = first; row <= last; ++row)
        shadow.insert(row, shownRow(model, row));
}

void AnnouncedRows::removed(int first, int last)
{
    if (first < 0 || last >= shadow.size() || last < first) {
        note(QString("rows %1 to %2 removed from %3 rows").arg(first).arg(last).arg(shadow.size()));
        return;
    }
    shadow.remove(first, last - first + 1);
}

void AnnouncedRows::moved(int first, int last, int destination)
{
    // As in Qt's rowsMoved, destination counts rows before the move, so first to last + 1 would
    // mean no move at all.
    if (first < 0 || last >= shadow.size() || last < first || destination < 0
        || destination > shadow.size() || (destination >= first && destination <= last + 1)) {
        note(QString("rows %1 to %2 moved to %3 of %4 rows")
                 .arg(first)
                 .arg(last)
                 .arg(destination)
                 .arg(shadow.size()));
        return;
    }
    const QVector<QVariantList> moving = shadow.mid(first, last - first + 1);
    shadow.remove(first, moving.size());
    // Taking the block out shifts later rows up. Moving rows 1 to 2 of five to destination 5
    // leaves three rows, so the block goes in at 5 - 2 = 3; a destination above the block needs no
    // correction.
    const int at = destination > last ? destination - moving.size() : destination;
    for (int i = 0; i < moving.size(); ++i)
        shadow.insert(at + i, moving[i]);
}

void AnnouncedRows::changed(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // A change announced without a place (as after a record was added or deleted) is no
    // cell for a view to read again.
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    if (topLeft.row() > bottomRight.row() || topLeft.column() > bottomRight.column()
        || bottomRight.row() >= shadow.size()) {
        note(QString("cells (%1, %2) to (%3, %4) changed in %5 rows")
                 .arg(topLeft.row())
                 .arg(topLeft.column())
                 .arg(bottomRight.row())
                 .arg(bottomRight.column())
                 .arg(shadow.size()));
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column)
            shadow[row][column] = shownCell(model, row, column);
    }
}

// Must run before the model rearranges itself: kept[i] then belongs to row i of the copy, and the
// model updates these indexes during the change. Column 0 stands for the whole row.
void AnnouncedRows::layoutAboutToChange()
{
    kept.clear();
    for (int row = 0; row < shadow.size(); ++row)
        kept << QPersistentModelIndex(model->index(row, 0));
}

void AnnouncedRows::layoutDone()
{
    // Where each kept row went; a row whose index the model made invalid is gone.
    std::map<int, int> from;
    for (int old = 0; old < kept.size(); ++old) {
        if (!kept[old].isValid())
            continue;
        if (!from.emplace(kept[old].row(), old).second)
            note(QString("rows %1 and %2 both moved to row %3")
                     .arg(from[kept[old].row()])
                     .arg(old)
                     .arg(kept[old].row()));
    }
    QVector<QVariantList> now;
    // The map is sorted by new row, so a complete layout has the keys 0, 1, 2 and so on. Reversing
    // three rows gives 0 from 2, 1 from 1 and 2 from 0. With keys 0 and 2 only, the loop stops at
    // the gap and the copy keeps one row.
    for (const auto &[row, old] : from) {
        if (row != now.size()) {
            note(QString("the layout change left row %1 without values").arg(now.size()));
            break;
        }
        now << shadow[old];
    }
    shadow = now;
    kept.clear();
}

void AnnouncedRows::note(const QString &problem)
{
    noted << problem;
}

void checkAnnouncedRows(const AnnouncedRows &announced, const QAbstractItemModel *model)
{
    const QVector<QVariantList> answered = shownRows(model);
    QStringList differences = announced.problems();
    const QVector<QVariantList> &rows = announced.rows();
    if (rows.size() != answered.size())
        differences
            << QString("%1 rows announced, %2 answered").arg(rows.size()).arg(answered.size());
    // Only the rows both sides have are compared; a difference in length is already reported
    // above.
    for (int row = 0; row < std::min(rows.size(), answered.size()); ++row) {
        if (rows[row] == answered[row])
            continue;
        QString report;
        // The temporary QDebug ends with this statement, which completes the text in report before
        // it is used.
        QDebug(&report).nospace() << "row " << row << " announced " << rows[row] << ", answered "
                                  << answered[row];
        differences << report;
    }
    // qFail() records the failure and returns, so the calling test runs on unless it checks for
    // it.
    if (!differences.isEmpty())
        QTest::qFail(
            qPrintable("the announced rows are not the model's: " + differences.join("; ")),
            __FILE__, __LINE__);
}
