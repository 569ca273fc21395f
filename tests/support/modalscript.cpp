/*
 * Answers modal windows from a queue of steps while the code under test blocks in exec(). The
 * builder methods append steps; a timer started at construction calls poll(), which records the
 * active modal widget and runs the next step on it. Steps report trouble through fail() or the
 * static stepFailed(), which finds the script at work through the shared pointer running. A
 * failure closes the window, so the blocked call can return, and keeps finished() false from then
 * on. A window opened inside a step needs a second script, because the first one's timer is held.
 */
#include "modalscript.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Makes two spellings of one path compare equal: "a/../b.db" and "b.db" both become b.db in the
// current folder.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

void closeAfterStep(QWidget *shown, QWidget *window, bool byKey)
{
    // Queued, so that what the close brings up is the next step's.
    QMetaObject::invokeMethod(
        shown,
        [byKey, window, shown] {
            if (byKey)
                QTest::keyClick(shown, Qt::Key_Q, Qt::ControlModifier);
            else
                window->close();
        },
        Qt::QueuedConnection);
}

void closeInStep(QWidget *shown, QWidget *window, bool byKey, ModalScript &answers)
{
    if (byKey)
        QTest::keyClick(shown, Qt::Key_Q, Qt::ControlModifier);
    else
        window->close();
    // Whatever the close brought up ran inside the call above, so answers must have used up its
    // steps by now.
    if (answers.finished())
        return;
    QStringList what = answers.failures();
    // Unfinished without a failure means that steps are left over, so the message tells none seen
    // from too few.
    if (what.isEmpty())
        what << (answers.seen().isEmpty() ? QString("no window came up")
                                          : QString("too few windows came up"));
    ModalScript::stepFailed(shown, "after the close: " + what.join("; "));
}

// The step keeps the pointer and writes through it when it runs, so seen must not be null and must
// outlive the script's run.
std::function<void(QWidget *)> noteBox(BoxSeen *seen, QMessageBox::StandardButton answer)
{
    return [seen, answer](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!box)
            return ModalScript::stepFailed(
                window, "expected a message box, saw " + ModalScript::describe(window));
        *seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        // The box is noted before the click, which closes it; button() gives null for a button the
        // box lacks.
        QAbstractButton *button = box->button(answer);
        if (!button)
            return ModalScript::stepFailed(window,
                                           "no such button on " + ModalScript::describe(window));
        button->click();
    };
}

ModalScript *ModalScript::running = nullptr;

void ModalScript::closeWindow(QWidget *window)
{
    // reject() makes exec() return Rejected.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

QString ModalScript::describe(const QWidget *window)
{
    QString text
        = QString("%1 \"%2\"").arg(window->metaObject()->className(), window->windowTitle());
    if (auto *box = qobject_cast<const QMessageBox *>(window))
        text += QString(" saying \"%1\"").arg(box->text());
    return text;
}

ModalScript::ModalScript()
{
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, &ModalScript::poll);
    timer.start();
}

ModalScript::~ModalScript() = default;

ModalScript &ModalScript::then(std::function<void(QWidget *)> step)
{
    steps.append(std::move(step));
    return *this;
}

ModalScript &ModalScript::chooseFile(const QString &path, FileDialogSeen *dialogSeen,
                                     BoxSeen *replaceQuestion)
{
    return then([this, path, dialogSeen, replaceQuestion](QWidget *window) {
        const QString wanted = cleanAbsolute(path);
        const QString choosing = "choosing " + wanted + ": ";
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (!dialog)
            return fail(window, choosing + "expected a file dialog, saw " + describe(window));
        if (dialogSeen)
            *dialogSeen = {dialog->windowTitle(), dialog->acceptMode(),
                           dialog->directory().absolutePath(), dialog->nameFilters()};
        // selectFile() leaves the name field as it is while the field has focus (it keeps what
        // a user is typing), and whether it has focus yet depends on timing. So the field is
        // filled here directly, in the file's own folder, whatever has focus.
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        if (!name)
            return fail(window, choosing + "the file dialog has no file-name field (native?)");
        dialog->setDirectory(QFileInfo(wanted).absolutePath());
        name->setText(wanted);

        QStringList chosen;
        // The lambda holds chosen by reference, so the connection is cut below, before that local
        // goes out of scope.
        const QMetaObject::Connection noting
            = connect(dialog, &QFileDialog::filesSelected,
                      [&chosen](const QStringList &files) { chosen = files; });
        QVector<Seen> asked;
        {
            // The dialog's own question runs inside accept(), while this step holds the timer.
            ModalScript question;
            BoxSeen ignored;
            question.then(noteBox(replaceQuestion ? replaceQuestion : &ignored, QMessageBox::Yes));
            static_cast<QDialog *>(dialog)->accept(); // public in QDialog, virtual
            // Copied out because question and its list end with this block.
            asked = question.seen();
        }
        disconnect(noting);

        QString saw;
        // The order matters: an open dialog has no result yet, and the chosen files count only
        // once it was accepted.
        if (dialog->isVisible())
            saw = "the file dialog stayed open with \"" + name->text() + "\" in its name field";
        else if (dialog->result() != QDialog::Accepted)
            saw = "the file dialog was rejected";
        else if (chosen.size() != 1 || cleanAbsolute(chosen.first()) != wanted)
            saw = "the file dialog chose \"" + chosen.join("\", \"") + "\"";
        if (saw.isEmpty())
            return;
        for (const Seen &question : asked)
            saw += QString(", after it asked %1 \"%2\"").arg(question.className, question.text);
        fail(window, choosing + saw);
    });
}

ModalScript &ModalScript::cancel()
{
    return then(closeWindow);
}

ModalScript &ModalScript::press(QMessageBox::StandardButton button)
{
    return then([button](QWidget *window) {
        BoxSeen ignored;
        noteBox(&ignored, button)(window);
    });
}

ModalScript &ModalScript::pressEscape()
{
    return then([](QWidget *window) {
        QTest::keyClick(window, Qt::Key_Escape);
        if (window->isVisible())
            stepFailed(window, "Escape left " + describe(window) + " open");
    });
}

// nextStep moves on before a step runs, so this can already be true while the last step is still
// at work. Windows that come after the last step do not change it; unexpected() counts those.
bool ModalScript::finished() const
{
    return nextStep == steps.size() && failed.isEmpty();
}

QStringList ModalScript::failures() const
{
    return failed;
}

const QVector<ModalScript::Seen> &ModalScript::seen() const
{
    return seenWindows;
}

int ModalScript::unexpected() const
{
    return unexpectedCount;
}

bool ModalScript::waitFinished(int timeoutMs)
{
    return QTest::qWaitFor([this] { return finished(); }, timeoutMs);
}

void ModalScript::stepFailed(QWidget *window, const QString &what)
{
    // With nested scripts this is the innermost one, whose step made the call.
    if (running) {
        running->fail(window, what);
    } else {
        qWarning("ModalScript: %s (outside any step)", qPrintable(what));
        closeWindow(window);
    }
}

void ModalScript::fail(QWidget *window, const QString &what)
{
    // poll() has already advanced nextStep, so the number counts from 1: the first step runs with
    // nextStep at 1.
    const QString line = QString("step %1: %2").arg(nextStep).arg(what);
    failed << line;
    qWarning("ModalScript %s", qPrintable(line));
    // The step may have closed the window itself before it failed.
    if (window->isVisible())
        closeWindow(window);
}

ModalScript &ModalScript::letBe(const QString &objectName)
{
    leftBe << objectName;
    return *this;
}

void ModalScript::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || leftBe.contains(window->objectName()))
        return;
    // A window gets one step, however many polls find it open. One that comes back to the front
    // after another window was handled is taken as new and uses up the next step. The QPointer
    // clears itself when the widget is deleted, so a new window at the same address is not
    // mistaken for the old one.
    if (window == lastHandled) {
        // A step that did not close its window would leave the test waiting forever.
        if (sinceHandled.elapsed() > stuckTimeoutMs) {
            ++unexpectedCount;
            fail(window,
                 QString("%1 was still open %2 s after its step")
                     .arg(describe(window))
                     .arg(stuckTimeoutMs / 1000));
        }
        return;
    }
    lastHandled = window;
    sinceHandled.start();
    Seen seen {QString::fromLatin1(window->metaObject()->className()), window->windowTitle(), {}};
    if (auto *box = qobject_cast<QMessageBox *>(window))
        seen.text = box->text();
    seenWindows.append(seen);
    // No step is left: the window is counted and closed, but adds no line to failures(). It was
    // recorded above, so a caller can still read its text from seen().
    if (nextStep == steps.size()) {
        ++unexpectedCount;
        closeWindow(window);
        return;
    }
    // Taken before it runs: a step may open the next modal window itself.
    std::function<void(QWidget *)> step = steps[nextStep++];
    // Saved and put back, so that after a nested script's step stepFailed() reaches the outer
    // script again.
    ModalScript *outer = running;
    running = this;
    step(window);
    running = outer;
}
