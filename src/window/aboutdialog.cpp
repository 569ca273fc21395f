#include "aboutdialog.h"

#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
    // The build's version, the one the installer and the exe's version information carry.
    ui->label->setText(QString("Consistra V%1").arg(CONSISTRA_VERSION));
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::setSqliteVersion(const char *version)
{
    ui->sqliteversion->setText(QString(version));
}

void AboutDialog::on_pushButton_clicked()
{
    accept();
}
