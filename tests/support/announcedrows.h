#ifndef ANNOUNCEDROWS_H
#define ANNOUNCEDROWS_H

#include <QObject>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QAbstractItemModel;

// The rows of a table model as a view that keeps what it shows would have them, built only
// from the model's announcements: every row at the start and on a reset; inserted rows read
// when they come; removed rows dropped; on dataChanged exactly the announced cells read
// again; on a layout change the rows moved or dropped by where a persistent index of each
// went, without reading anything. Whatever the model's way of announcing, after each change
// rows() must be what the model answers; a missing, short or misplaced announcement leaves
// them apart. Rows are in the form of tablecheck's shownRow.
class AnnouncedRows : public QObject
{
    Q_OBJECT

public:
    explicit AnnouncedRows(QAbstractItemModel *model);

    const QVector<QVariantList> &rows() const { return shadow; }
    // Announcements that no view could follow: a range outside the rows, a layout change
    // that leaves a row without a place, columns added or removed.
    const QStringList &problems() const { return noted; }

private:
    void readAll();
    void inserted(int first, int last);
    void removed(int first, int last);
    void moved(int first, int last, int destination);
    void changed(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void layoutAboutToChange();
    void layoutDone();
    void note(const QString &problem);

    QAbstractItemModel *model;
    QVector<QVariantList> shadow;
    QVector<QPersistentModelIndex> kept;
    QStringList noted;
};

// Fails the current test unless the announced rows are what the model answers and every
// announcement could be followed.
void checkAnnouncedRows(const AnnouncedRows &announced, const QAbstractItemModel *model);

#endif // ANNOUNCEDROWS_H
