#include "consistra.h"

#include "aboutdialog.h"
#include "dbaccess.h"
#include "tablefocus.h"
#include "trainitemdelegate.h"
#include "traintablemodel.h"
#include "ui_consistra.h"
#include "undocommands.h"
#include "windowkeys.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QStatusBar>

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
    : QMainWindow(parent),
      ui(std::make_unique<Ui::Consistra>()),
      followTimer(this),
      followReadTimer(this)
{
    ui->setupUi(this);
    ui->totalCost->setText("0");
    ui->numberOfTrains->setText("0");
    installEditors();
    new WindowKeys(*ui, this);
    undoCommands = new UndoCommands(ui->actionUndo, ui->actionRedo, ui->trainTable, this);
    // Often enough that another program's change shows within about a second; an idle
    // tick costs one PRAGMA.
    followTimer.setObjectName("followTimer");
    followTimer.setInterval(500);
    connect(&followTimer, &QTimer::timeout, this, &Consistra::followFile);
    followTimer.start();
    // Between two steps of a follow the window handles what the user does.
    followReadTimer.setObjectName("followReadTimer");
    followReadTimer.setInterval(0);
    connect(&followReadTimer, &QTimer::timeout, this, &Consistra::continueFollow);
}

Consistra::~Consistra()
{
    closeDatabase();
    // The queued call that takes the wait cursor back goes with the window.
    if (waitCursorShown)
        QApplication::restoreOverrideCursor();
}

void Consistra::on_actionExit_triggered()
{
    closeDatabase();
    std::exit(0);
}

void Consistra::on_actionClose_triggered()
{
    closeDatabase();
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
    // Without a database or a selection there is nothing to ask about.
    if (!db || !ui->trainTable->selectionModel()
        || ui->trainTable->selectionModel()->selection().isEmpty())
        return;
    // The question is about this record; it moves with it through the follows while the
    // question is open, and if another program deletes it meanwhile, no other selected
    // record takes its place.
    const QPersistentModelIndex toDelete = showRecordToDelete();
    if (QMessageBox::question(this, "Delete?", "Are you sure you want to delete this record?",
                              QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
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
    // A follow brings its own figures once it ends; meanwhile nothing is asked of the file
    // and nothing is shown, since no command of the user is under way.
    if (model && model->isFollowing())
        return;
    try {
        refreshTotals();
    } catch (const DBException &e) {
        showErrorLater(QString::fromUtf8(e.getMessage()));
    }
}

void Consistra::openDatabase(const QString &fileName, bool create)
{
    closeDatabase();
    const QStringList files = catalogueFiles(fileName);
    const bool absentBefore = create && noneExists(files);
    try {
        db = std::make_unique<DBAccess>(fileName.toStdString().c_str(), create,
                                        [this] { showWaitCursor(); });
    } catch (const DBException &e) {
        removeCreated(files, absentBefore);
        showError(QString::fromUtf8(e.getMessage()));
        return;
    } catch (...) {
        removeCreated(files, absentBefore);
        showError("Dunno lol");
        return;
    }
    setWindowTitle(QFileInfo(fileName).fileName() + " - Consistra");
    db_opened();
}

void Consistra::closeDatabase()
{
    undoCommands->setCatalogue(nullptr);
    setWindowTitle("Consistra");
    followReadTimer.stop();
    // The table must let go of the model, and the model of the data store, before the
    // data store is gone: any repaint would otherwise read freed records.
    ui->trainTable->setModel(nullptr);
    dropUnusedSelectionModels();
    model.reset();
    db.reset();
    editors->forgetUnwritten();
    ui->numberOfTrains->setText("0");
    ui->totalCost->setText("0");
    followMessage.clear();
    ui->statusBar->clearMessage();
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
    dropUnusedSelectionModels();
    connect(model.get(), SIGNAL(dataChanged(const QModelIndex &, const QModelIndex &)), this,
            SLOT(db_updated(const QModelIndex &, const QModelIndex &)));
    connect(model.get(), &TrainTableModel::writeFailed, this, &Consistra::showWriteFailed,
            Qt::QueuedConnection);
    connect(model.get(), &TrainTableModel::followed, this, &Consistra::followedFile);
    ui->trainTable->setColumnWidth(0, 120);
    ui->trainTable->setColumnWidth(4, 400);
    undoCommands->setCatalogue(db.get());
    TableFocus(ui->trainTable).toTable();
}

void Consistra::dropUnusedSelectionModels()
{
    // The table and each of its headers make a selection model for every model they are
    // given and delete none; only the table's own is in use, shared with the headers.
    QTableView *table = ui->trainTable;
    const QItemSelectionModel *inUse[]
        = {table->selectionModel(), table->horizontalHeader()->selectionModel(),
           table->verticalHeader()->selectionModel()};
    for (QItemSelectionModel *selection : table->findChildren<QItemSelectionModel *>())
        if (std::find(std::begin(inUse), std::end(inUse), selection) == std::end(inUse))
            delete selection;
}

void Consistra::installEditors()
{
    editors = new TrainItemDelegate(ui->trainTable);
    ui->trainTable->setItemDelegate(editors);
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
    // The record that the question is about: the first listed index of the selection,
    // without listing the rest of it.
    const QItemSelection selection = ui->trainTable->selectionModel()->selection();
    if (selection.isEmpty())
        return QModelIndex();
    const QModelIndex first = selection.first().topLeft();
    ui->trainTable->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    ui->trainTable->scrollTo(first);
    return first;
}

void Consistra::refreshTotals()
{
    try {
        showTotals(db->getTotals());
    } catch (const DBException &) {
        // What could be read is shown all the same.
        showTotals(db->keptTotals());
        throw;
    }
}

void Consistra::showTotals(const Totals &totals)
{
    if (totals.countKnown())
        ui->numberOfTrains->setText(QString("%1").arg(totals.count()));
    if (totals.costKnown())
        ui->totalCost->setText(QString("$%1").arg(static_cast<qlonglong>(totals.cost())));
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

void Consistra::showWriteFailed(const QString &message)
{
    showError(message);
    // Enter tries again, Escape gives up. A row that another program deleted has left the
    // table, and there is nothing to reopen.
    const QModelIndex cell = editors->unwrittenCell();
    if (cell.isValid() && model && cell.model() == model.get()) {
        ui->trainTable->setCurrentIndex(cell);
        ui->trainTable->edit(cell);
    }
    editors->forgetUnwritten();
}

void Consistra::showWaitCursor()
{
    // Set while a command waits for another program's lock, taken back once the window
    // handles events again.
    if (waitCursorShown)
        return;
    waitCursorShown = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QMetaObject::invokeMethod(
        this,
        [this] {
            QApplication::restoreOverrideCursor();
            waitCursorShown = false;
        },
        Qt::QueuedConnection);
}

void Consistra::followFile()
{
    // An open editor keeps its row and what is typed in it: the follow waits until it closes.
    if (!model || cellEditorOpen())
        return;
    followStep();
}

void Consistra::continueFollow()
{
    if (!model || cellEditorOpen()) {
        // The timer's next tick goes on with it.
        followReadTimer.stop();
        return;
    }
    followStep();
}

void Consistra::followStep()
{
    QTableView *table = ui->trainTable;
    // The current cell and the selection move with their records by themselves; the scroll
    // position is kept on the record at the top.
    const QPersistentModelIndex top = table->indexAt(QPoint(0, 0));
    const int topRow = top.row();
    const FollowStatus status = model->followStep();
    if (status == FollowStatus::Followed && top.isValid() && top.row() != topRow)
        table->scrollTo(top, QAbstractItemView::PositionAtTop);
    showFollowStatus(status);
}

void Consistra::showFollowStatus(FollowStatus status)
{
    switch (status) {
    case FollowStatus::Reading:
        followReadTimer.start(0);
        return;
    case FollowStatus::Locked:
        // The other program commits within milliseconds; no need to spin meanwhile.
        if (followReadTimer.isActive())
            followReadTimer.start(10);
        return;
    case FollowStatus::Failed: {
        followReadTimer.stop();
        const QString message = "Not following the file: " + model->followFailure();
        if (message != followMessage) {
            followMessage = message;
            ui->statusBar->showMessage(message);
        }
        return;
    }
    case FollowStatus::Unchanged:
    case FollowStatus::Followed:
        followReadTimer.stop();
        if (!followMessage.isEmpty()) {
            followMessage.clear();
            ui->statusBar->clearMessage();
        }
        return;
    }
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
    // The totals of the rows the table now shows, as the follow read them. Only a sum that
    // no running total can give is asked of the file; a follow is nobody's command, so a
    // failure leaves the figure as it was until the next one.
    const Totals totals = db->keptTotals();
    showTotals(totals);
    if (totals.costKnown())
        return;
    try {
        showTotals(db->getTotals(false));
    } catch (const DBException &) {
    }
}
