#ifndef JOBPROGRESS_H
#define JOBPROGRESS_H

#include <QObject>
#include <QString>

#include <memory>

class ExitQuestion;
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

private:
    std::unique_ptr<QProgressDialog> progress;
    std::unique_ptr<ExitQuestion> exitQuestion;
    static int running;
};

#endif // JOBPROGRESS_H
