/*
 * Steps for a ModalScript that drive the inventory's progress dialog and the print preview. Each
 * first checks that it was given the window it expects and otherwise reports through stepFailed(),
 * which closes that window.
 */
#include "printsteps.h"

#include "modalscript.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

void pressCancel(QWidget *window)
{
    auto *progress = qobject_cast<QProgressDialog *>(window);
    if (!progress || progress->objectName() != "inventoryProgress")
        return ModalScript::stepFailed(
            window, "expected the progress dialog, saw " + ModalScript::describe(window));
    auto *cancel = progress->findChild<QPushButton *>();
    if (!cancel || cancel->text() != "Cancel")
        return ModalScript::stepFailed(window, "no Cancel button");
    cancel->click();
}

// Only checks the window and leaves it open. The script does not hand the same window to another
// step, but one still open after its stuck timeout becomes a failure.
void letRun(QWidget *window)
{
    if (window->objectName() != "inventoryProgress")
        ModalScript::stepFailed(
            window, "expected the progress dialog, saw " + ModalScript::describe(window));
}

void pressPreviewPrint(QWidget *window)
{
    auto *preview = qobject_cast<QPrintPreviewDialog *>(window);
    if (!preview)
        return ModalScript::stepFailed(window, "expected the print preview");
    const QList<QAction *> actions = preview->findChildren<QAction *>();
    // Matched by Qt's own translated label, so the search also works in another language.
    const auto print = std::find_if(actions.begin(), actions.end(), [](QAction *action) {
        return action->text() == QPrintPreviewDialog::tr("Print");
    });
    if (print == actions.end())
        return ModalScript::stepFailed(window, "the preview has no Print");
    // Its print dialog comes up inside the trigger: the next step answers it.
    QMetaObject::invokeMethod((*print), &QAction::trigger, Qt::QueuedConnection);
}
