#include "consistra.h"

#include "aboutdialog.h"
#include "dbaccess.h"
#include "trainitemdelegate.h"
#include "traintablemodel.h"
#include "ui_consistra.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The catalogue and the rollback journal that SQLite keeps beside it during a change.
QStringList catalogueFiles(const QString &fileName)
{
    return {fileName, fileName + "-journal"};
}

bool noneExists(const QStringList &fileNames)
{
    // A link counts as there even when it leads nowhere: SQLite would create its target,
    // which removing the name would not reach.
    return std::none_of(fileNames.cbegin(), fileNames.cend(), [](const QString &name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    });
}

// After a failed New Database: what it created goes, and only that, so the folder is as it
// was. A file that was there before is the user's and stays, whatever happened to it.
void removeCreated(const QStringList &fileNames, bool absentBefore)
{
    if (!absentBefore)
        return;
    for (const QString &name : fileNames)
        QFile::remove(name);
}

} // namespace

Consistra::Consistra(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::Consistra>()), followTimer(this)
{
    ui->setupUi(this);
    ui->totalCost->setText("0");
    ui->numberOfTrains->setText("0");
    installEditors();
    // Often enough that another program's change shows within about a second; an idle
    // tick costs one PRAGMA.
    followTimer.setObjectName("followTimer");
    followTimer.setInterval(500);
    connect(&followTimer, &QTimer::timeout, this, &Consistra::followFile);
    followTimer.start();
}

Consistra::~Consistra()
{
    closeDatabase();
}

void Consistra::on_actionExit_triggered()
{
    closeDatabase();
    std::exit(0);
}

void Consistra::on_actionOpen_Database_triggered()
{
    const QString fileName = QFileDialog::getOpenFileName(this, "Open database", ".");
    if (!fileName.isEmpty())
        openDatabase(fileName, false);
}

void Consistra::openAtStart(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return;
    // Absolute, as the file dialog gives its names: a relative one is taken in the folder
    // the program started in.
    const QString fileName = QFileInfo(arguments.at(1)).absoluteFilePath();
    QMetaObject::invokeMethod(
        this, [this, fileName] { openDatabase(fileName, false); }, Qt::QueuedConnection);
}

void Consistra::on_actionNew_Database_triggered()
{
    const QString fileName = QFileDialog::getSaveFileName(this, "Choose File");
    if (!fileName.isEmpty())
        openDatabase(fileName, true);
}

void Consistra::on_actionAbout_This_Program_triggered()
{
    AboutDialog dialog(this);
    dialog.setSqliteVersion(SQLITE_VERSION);
    dialog.exec();
}

void Consistra::on_pushButton_clicked()
{
    if (!db)
        return;
    followFile();
    try {
        db->newRecord();
        model->newRecordAdded();
        showNewRecord();
    } catch (const DBException &e) {
        showError(QString::fromUtf8(e.getMessage()));
    }
}

void Consistra::on_deleteButton_clicked()
{
    // The selection moves with its record through a follow, and a record deleted elsewhere
    // leaves it: each follow comes before the selection is read.
    followFile();
    // Without a database or a selection there is nothing to ask about.
    if (!db || !ui->trainTable->selectionModel()
        || ui->trainTable->selectionModel()->selection().isEmpty())
        return;
    // The question is about this record; it moves with it through the follows, and if
    // another program deletes it meanwhile, no other selected record takes its place.
    const QPersistentModelIndex toDelete = showRecordToDelete();
    if (QMessageBox::question(this, "Delete?", "Are you sure you want to delete this record?",
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    followFile();
    if (!model || !toDelete.isValid())
        return;
    try {
        model->removeRecord(toDelete.row());
    } catch (const DBException &e) {
        showError(QString::fromUtf8(e.getMessage()));
    }
}

void Consistra::db_updated(const QModelIndex &, const QModelIndex &)
{
    try {
        refreshTotals();
    } catch (const DBException &e) {
        if (!following)
            showErrorLater(QString::fromUtf8(e.getMessage()));
    }
}

void Consistra::openDatabase(const QString &fileName, bool create)
{
    closeDatabase();
    const QStringList files = catalogueFiles(fileName);
    const bool absentBefore = create && noneExists(files);
    try {
        db = std::make_unique<DBAccess>(fileName.toStdString().c_str(), create);
    } catch (const DBException &e) {
        removeCreated(files, absentBefore);
        showError(QString::fromUtf8(e.getMessage()));
        return;
    } catch (...) {
        removeCreated(files, absentBefore);
        showError("Dunno lol");
        return;
    }
    db_opened();
}

void Consistra::closeDatabase()
{
    // The table must let go of the model, and the model of the data store, before the
    // data store is gone: any repaint would otherwise read freed records.
    ui->trainTable->setModel(nullptr);
    model.reset();
    db.reset();
    ui->numberOfTrains->setText("0");
    ui->totalCost->setText("0");
}

void Consistra::db_opened()
{
    try {
        refreshTotals();
    } catch (const DBException &e) {
        showError(QString::fromUtf8(e.getMessage()));
    }
    // openDatabase has already taken the previous model off the table and deleted it.
    model = std::make_unique<TrainTableModel>(db.get(), nullptr);
    ui->trainTable->setModel(model.get());
    connect(model.get(), SIGNAL(dataChanged(const QModelIndex &, const QModelIndex &)), this,
            SLOT(db_updated(const QModelIndex &, const QModelIndex &)));
    connect(model.get(), &TrainTableModel::writeFailed, this, &Consistra::showErrorLater);
    connect(model.get(), &TrainTableModel::followed, this, &Consistra::followedFile);
    ui->trainTable->setColumnWidth(0, 120);
    ui->trainTable->setColumnWidth(4, 400);
}

void Consistra::installEditors()
{
    ui->trainTable->setItemDelegate(new TrainItemDelegate(ui->trainTable));
}

void Consistra::showNewRecord()
{
    const QModelIndex added = model->index(model->rowCount() - 1, 0);
    ui->trainTable->setCurrentIndex(added);
    ui->trainTable->scrollTo(added);
    // Typing goes into the new row's first cell.
    ui->trainTable->setFocus();
}

QModelIndex Consistra::showRecordToDelete()
{
    // The record that the question is about: the first listed index of the selection.
    const QModelIndexList selected = ui->trainTable->selectionModel()->selection().indexes();
    if (selected.isEmpty())
        return QModelIndex();
    const QModelIndex first = selected.first();
    ui->trainTable->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    ui->trainTable->scrollTo(first);
    return first;
}

void Consistra::refreshTotals()
{
    ui->numberOfTrains->setText(QString("%1").arg(db->getRecordCount()));
    ui->totalCost->setText(QString("$%1").arg(static_cast<qlonglong>(db->getTotalCost())));
}

void Consistra::showError(const QString &message)
{
    QMessageBox::critical(this, "ERROR", message, QMessageBox::Ok, QMessageBox::NoButton);
}

void Consistra::showErrorLater(const QString &message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { showError(message); }, Qt::QueuedConnection);
}

void Consistra::followFile()
{
    // An open editor keeps its row and what is typed in it: the follow waits until it closes.
    if (!model || cellEditorOpen())
        return;
    QTableView *table = ui->trainTable;
    // The current cell and the selection move with their records by themselves; the scroll
    // position is kept on the record at the top.
    const QPersistentModelIndex top = table->indexAt(QPoint(0, 0));
    const int topRow = top.row();
    following = true;
    const bool changed = model->follow();
    following = false;
    if (changed && top.isValid() && top.row() != topRow)
        table->scrollTo(top, QAbstractItemView::PositionAtTop);
}

bool Consistra::cellEditorOpen() const
{
    // The view keeps its cell editors as children of its viewport, and nothing else there.
    const auto editors = ui->trainTable->viewport()->findChildren<QWidget *>(
        QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(editors.begin(), editors.end(),
                       [](const QWidget *editor) { return editor->isVisible(); });
}

void Consistra::followedFile()
{
    // The totals of the rows the table now shows. A follow is nobody's command: a failure
    // leaves them as they were until the next one.
    try {
        refreshTotals();
    } catch (const DBException &) {
    }
}
