#ifndef DELETEPROGRESS_H
#define DELETEPROGRESS_H

#include "openobserver.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class JobProgress;
class QWidget;

// The window's side of a Delete of many records: once it has run for about a second, a
// progress dialog says what goes on until it ends. A delete cannot be stopped halfway: it is
// one transaction, all or nothing, and then Undo takes it back.
class DeleteProgress : public OpenObserver
{
public:
    // Past this, the dialog comes up.
    static constexpr int quietMs = 1000;

    DeleteProgress(QWidget *window, int records, int quiet = quietMs);
    ~DeleteProgress() override;

    DeleteProgress(const DeleteProgress &) = delete;
    DeleteProgress &operator=(const DeleteProgress &) = delete;

    bool stillWanted(const Progress &progress) override;
    // The delete has ended: the dialog goes before any box comes up.
    void close();

private:
    QWidget *window;
    int records;
    int quiet;
    QElapsedTimer started;
    std::unique_ptr<JobProgress> job;
};

#endif // DELETEPROGRESS_H
