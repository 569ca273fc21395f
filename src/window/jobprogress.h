#ifndef JOBPROGRESS_H
#define JOBPROGRESS_H

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The modal progress dialog of a long job (an import, a print, a PDF, an export) with its
// Cancel. Closing the window or its Exit keys while the job runs ask whether to cancel it;
// the job is then cancelled, and the window closes once the job has stopped and this is gone.
// While any job runs, the table does not follow the file: what the job reads stays as it was.
class JobProgress : public QObject
{
    Q_OBJECT

public:
    // job: what the question calls the job ("the import"); title: the dialog's title.
    JobProgress(QWidget *window, const QString &title, const QString &label, const QString &job,
                int maximum);
    ~JobProgress() override;

    QProgressDialog &dialog() { return *progress; }
    bool wasCanceled() const;

    static bool anyRunning() { return running > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isExitKey(const QEvent *event) const;
    void askToClose();

    QPointer<QWidget> window;
    std::unique_ptr<QProgressDialog> progress;
    QString title;
    QString job;
    bool asking = false;
    bool closeAfter = false;
    static int running;
};

#endif // JOBPROGRESS_H
