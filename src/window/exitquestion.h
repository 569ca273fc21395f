#ifndef EXITQUESTION_H
#define EXITQUESTION_H

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// While a long job holds the window under a modal dialog of its own (its progress, the print
// preview), the window's close and its Exit keys ask whether to cancel the job. Yes cancels
// it, and the window closes once the job has stopped and this is gone. The newest one asks.
class ExitQuestion : public QObject
{
    Q_OBJECT

public:
    // job: what the question calls the job ("the import"); title: the question's title.
    ExitQuestion(QWidget *window, const QString &title, const QString &job);
    ~ExitQuestion() override;

signals:
    // Before the question: the job's dialog stands aside.
    void aboutToAsk();
    // Answered No: the job goes on.
    void goOn();
    // Answered Yes: the job is to stop.
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isExitKey(const QEvent *event) const;
    void ask();

    QPointer<QWidget> window;
    QString title;
    QString job;
    bool asking = false;
    bool closeAfter = false;
    // The close that a Yes asked for, which no question stops.
    static bool leaving;
};

#endif // EXITQUESTION_H
