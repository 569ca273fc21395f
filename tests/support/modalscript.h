#ifndef MODALSCRIPT_H
#define MODALSCRIPT_H

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

// What a message box showed when a script step answered it.
struct BoxSeen
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// What a file dialog offered when a script step answered it.
struct FileDialogSeen
{
    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString directory;
    QStringList filters;
};

// A ModalScript step that notes the message box and clicks answer on it; the step fails on
// any other window or when the box has no such button.
std::function<void(QWidget *)> noteBox(BoxSeen *seen, QMessageBox::StandardButton answer);

// For a ModalScript step on the dialog shown: once the step is over, as the user would, the
// window is closed, by Ctrl+Q on that dialog or by the window's own close.
void closeAfterStep(QWidget *shown, QWidget *window, bool byKey);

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
    // Chooses path in a QFileDialog: fills its file-name field, accepts, and checks that the
    // dialog closed with exactly that file. If the dialog asks whether to replace an existing
    // file, the answer is Yes (the question noted in replaceQuestion). Notes the dialog in
    // dialogSeen. Anything else counts as a failed step (see failures()), and the window is
    // closed at once.
    ModalScript &chooseFile(const QString &path, FileDialogSeen *dialogSeen = nullptr,
                            BoxSeen *replaceQuestion = nullptr);
    // Rejects whatever dialog is shown (Cancel on a file dialog).
    ModalScript &cancel();
    // Clicks a standard button of a QMessageBox; fails on any other window.
    ModalScript &press(QMessageBox::StandardButton button);
    // Sends Escape to the modal window; fails if the window stays open.
    ModalScript &pressEscape();
    // A modal window of this object name (a progress that shows only when the work is slow)
    // is left to close itself: it is no step, and not seen.
    ModalScript &letBe(const QString &objectName);

    // Every step has run and none failed.
    bool finished() const;
    // What went wrong in the steps, one line each: what a step expected and what it saw.
    QStringList failures() const;
    // Every modal window the script saw, answered or not.
    const QVector<Seen> &seen() const;
    // Windows that appeared after the last step, or that a step left open for long (also a
    // failure): the script closed them so the test goes on.
    int unexpected() const;

    // Processes events until every step has run or the timeout passes.
    bool waitFinished(int timeoutMs = 5000);

    // A one-line description of a window: class, title and a message box's text.
    static QString describe(const QWidget *window);
    // For a step's own code: the step that is running failed (what it expected and what it
    // saw); its window is closed at once, so exec() returns instead of waiting.
    static void stepFailed(QWidget *window, const QString &what);

private:
    void poll();
    void fail(QWidget *window, const QString &what);
    static void closeWindow(QWidget *window);

    static constexpr int stuckTimeoutMs = 15000;

    QTimer timer;
    QVector<std::function<void(QWidget *)>> steps;
    int nextStep = 0;
    int unexpectedCount = 0;
    QStringList failed;
    QVector<Seen> seenWindows;
    QStringList leftBe;
    QPointer<QWidget> lastHandled;
    QElapsedTimer sinceHandled;
    // The script whose step is running; scripts nest when a step's window asks a question.
    static ModalScript *running;
};

// For a ModalScript step on the dialog of a job that runs in steps (its progress): as the user
// would, the window is closed, by Ctrl+Q on that dialog or by the window's own close, inside
// the step. The step runs between two of the job's steps, so the close meets the job still
// running, however fast it is; answers, a script of its own, takes the windows that the close
// brings up, since this step holds the outer script's timer. The step fails unless answers
// ran to its end.
void closeInStep(QWidget *shown, QWidget *window, bool byKey, ModalScript &answers);

#endif // MODALSCRIPT_H
