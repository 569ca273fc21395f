#include "openprogress.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

OpenProgress::OpenProgress(QWidget *window, const QString &fileName)
    : window(window), fileName(fileName)
{
    started.start();
}

OpenProgress::~OpenProgress() = default;

bool OpenProgress::stillWanted(const Progress &progress)
{
    if (cancelledByUser)
        return false;
    // A file that opens in under a second shows nothing.
    if (!dialog && started.elapsed() < quietMs)
        return true;
    if (!dialog)
        showDialog();
    QString label = QString("Reading %1: %2").arg(fileName, QString::fromUtf8(progress.what));
    // A bar only for a known number of rows; a count under way just moves.
    const bool counted = progress.total > 0 && progress.total <= std::numeric_limits<int>::max();
    if (counted)
        label += QString(progress.estimated ? ", %1 of about %2" : ", %1 of %2")
                     .arg(progress.done)
                     .arg(progress.total);
    dialog->setLabelText(label + "...");
    dialog->setRange(0, counted ? static_cast<int>(progress.total) : 0);
    dialog->setValue(counted ? static_cast<int>(std::min(progress.done, progress.total)) : 0);
    // The open runs inside SQLite's read: this is where the window answers meanwhile.
    QCoreApplication::processEvents();
    cancelledByUser = dialog->wasCanceled();
    return !cancelledByUser;
}

void OpenProgress::showDialog()
{
    dialog = std::make_unique<QProgressDialog>(window);
    dialog->setObjectName("openProgress");
    dialog->setWindowTitle("Opening " + fileName);
    dialog->setCancelButtonText("Cancel");
    // Nothing else of the window may run while the open has the file.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumDuration(0);
    dialog->show();
}

void OpenProgress::close()
{
    dialog.reset();
}

void OpenProgress::showNotOpened()
{
    close();
    QMessageBox box(QMessageBox::Information, "Consistra",
                    fileName + " was not opened: reading it was cancelled.", QMessageBox::Ok,
                    window);
    box.setObjectName("notOpenedBox");
    box.exec();
}
