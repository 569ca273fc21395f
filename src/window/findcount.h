#ifndef FINDCOUNT_H
#define FINDCOUNT_H

#include <QObject>

class FindSortProxy;
class QLabel;

// The label beside the find field: how many of all the records the find shows and what they
// cost, once the find is through; empty without a find.
class FindCount : public QObject
{
    Q_OBJECT

public:
    FindCount(QLabel *count, const FindSortProxy &proxy);

    void show();

private:
    QLabel *count;
    const FindSortProxy &proxy;
};

#endif // FINDCOUNT_H
