/*
 * Shows a failure in a modal box, returning once it closes.
 */
#include "errorbox.h"

#include <QMessageBox>

void showErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, "ERROR", message, QMessageBox::Ok, QMessageBox::NoButton);
}
