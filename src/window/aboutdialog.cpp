#include "aboutdialog.h"

#include "ui_aboutdialog.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::AboutDialog>())
{
    ui->setupUi(this);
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
