#ifndef MODALSCRIPT_H
#define MODALSCRIPT_H

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

#include <functional>

// Answers the modal windows (file dialogs, message boxes, dialogs) that the code under test
// opens, one step per window in the order they appear. A timer polls for the active modal
// widget, so the steps run inside the nested event loop of exec().
class ModalScript : public QObject
{
    Q_OBJECT

public:
    struct Seen
    {
        QString className;
        QString title;
        QString text; // a message box's text; empty for other windows
    };

    ModalScript();
    ~ModalScript() override;

    // A step of its own; it receives the modal widget.
    ModalScript &then(std::function<void(QWidget *)> step);
    // Types the path into a QFileDialog and accepts it.
    ModalScript &chooseFile(const QString &path);
    // Rejects whatever dialog is shown (Cancel on a file dialog).
    ModalScript &cancel();
    // Clicks a standard button of a QMessageBox.
    ModalScript &press(QMessageBox::StandardButton button);
    // Sends Escape to the modal window.
    ModalScript &pressEscape();

    // Every step has run.
    bool finished() const;
    // Every modal window the script saw, answered or not.
    const QVector<Seen> &seen() const;
    // Windows that appeared after the last step, or that a step left open for long: the
    // script closed them so the test goes on.
    int unexpected() const;

    // Processes events until every step has run or the timeout passes.
    bool waitFinished(int timeoutMs = 5000);

private:
    void poll();
    static void closeWindow(QWidget *window);

    static constexpr int stuckTimeoutMs = 15000;

    QTimer timer;
    QVector<std::function<void(QWidget *)>> steps;
    int nextStep = 0;
    int unexpectedCount = 0;
    QVector<Seen> seenWindows;
    QPointer<QWidget> lastHandled;
    QElapsedTimer sinceHandled;
};

#endif // MODALSCRIPT_H
