#include "modalscript.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

void ModalScript::closeWindow(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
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

ModalScript &ModalScript::chooseFile(const QString &path)
{
    return then([path](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (!dialog) {
            window->close();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // public in QDialog, virtual
    });
}

ModalScript &ModalScript::cancel()
{
    return then(closeWindow);
}

ModalScript &ModalScript::press(QMessageBox::StandardButton button)
{
    return then([button](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QAbstractButton *target = box ? box->button(button) : nullptr;
        if (target)
            target->click();
        else
            window->close();
    });
}

ModalScript &ModalScript::pressEscape()
{
    return then([](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); });
}

bool ModalScript::finished() const
{
    return nextStep == steps.size();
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

void ModalScript::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || !window->isVisible())
        return;
    if (window == lastHandled) {
        // A step that did not close its window would leave the test waiting forever.
        if (sinceHandled.elapsed() > stuckTimeoutMs) {
            ++unexpectedCount;
            closeWindow(window);
        }
        return;
    }
    lastHandled = window;
    sinceHandled.start();
    Seen seen {QString::fromLatin1(window->metaObject()->className()), window->windowTitle(), {}};
    if (auto *box = qobject_cast<QMessageBox *>(window))
        seen.text = box->text();
    seenWindows.append(seen);
    if (finished()) {
        ++unexpectedCount;
        closeWindow(window);
        return;
    }
    // Taken before it runs: a step may open the next modal window itself.
    std::function<void(QWidget *)> step = steps[nextStep++];
    step(window);
}
