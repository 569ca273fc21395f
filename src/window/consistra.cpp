#include "consistra.h"

#include "aboutdialog.h"
#include "afterfirstpaint.h"
#include "cataloguechooser.h"
#include "csvexporter.h"
#include "csvimporter.h"
#include "dbaccess.h"
#include "editorcommit.h"
#include "errorbox.h"
#include "findbar.h"
#include "followcontroller.h"
#include "openprogress.h"
#include "pastecommand.h"
#include "printcommands.h"
#include "recentfiles.h"
#include "selectiondelete.h"
#include "sortmenu.h"
#include "startarguments.h"
#include "tablefocus.h"
#include "trainitemdelegate.h"
#include "traintablemodel.h"
#include "ui_consistra.h"
#include "undocommands.h"
#include "windowkeys.h"
#include "windowmemory.h"
#include "writefailure.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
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

Consistra::Consistra(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::Consistra>())
{
    ui->setupUi(this);
    ui->totalCost->setText("0");
    ui->numberOfTrains->setText("0");
    installEditors();
    editorCommit = new EditorCommit(ui->trainTable, editors, this);
    new WindowKeys(*ui, this);
    undoCommands = new UndoCommands(ui->actionUndo, ui->actionRedo, ui->trainTable, this);
    writeFailure = std::make_unique<WriteFailure>(ui->trainTable, editors, undoCommands, this);
    new PasteCommand(
        ui->actionPaste_Cells, ui->trainTable, undoCommands, [this] { return db.get(); }, this);
    findBar = new FindBar(ui->findField, ui->findCount, ui->trainTable, this);
    follower = new FollowController(ui->trainTable, ui->statusBar, this);
    printing = new PrintCommands(this, ui->actionPrint, ui->actionExport_PDF, ui->trainTable,
                                 [this] { return db ? db->keptTotals() : Totals(); });
    memory = new WindowMemory(this, ui->trainTable, findBar);
    recent = new RecentFiles(ui->menuRecent, ui->statusBar,
                             [this](const QString &fileName) { openDatabase(fileName, false); });
    new SortMenu(ui->menuBar, ui->menuAbout->menuAction(), findBar);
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
    if (!editorCommit->commit())
        return;
    memory->keepWindow();
    closeDatabase();
    std::exit(0);
}

void Consistra::on_actionClose_triggered()
{
    if (editorCommit->commit())
        closeDatabase();
}

void Consistra::on_actionOpen_Database_triggered()
{
    if (!editorCommit->commit())
        return;
    const QString fileName = CatalogueChooser(this).toOpen();
    if (!fileName.isEmpty())
        openDatabase(fileName, false);
}

void Consistra::openAtStart(const QByteArray &path)
{
    if (path.isEmpty())
        return;
    // A relative name is taken in the folder the program started in: SQLite makes it whole as
    // it opens the file. A file locked elsewhere keeps the open waiting for up to 3 s.
    AfterFirstPaint::run(
        this, [this, path] { openDatabase(StartArguments::nameText(path), path, false); });
}

void Consistra::on_actionNew_Database_triggered()
{
    if (!editorCommit->commit())
        return;
    const QString fileName = CatalogueChooser(this).toCreate();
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
        showNewRecord();
    } catch (const DBException &e) {
        showError(QString::fromUtf8(e.getMessage()));
    }
}

void Consistra::on_actionImport_CSV_triggered()
{
    if (db)
        CsvImporter(this).importChosenFile(*db);
}

void Consistra::on_actionExport_CSV_triggered()
{
    if (!db)
        return;
    CsvExporter exporter(this);
    const int written = exporter.exportChosenFile(*db, *ui->trainTable);
    if (written >= 0)
        statusBar()->showMessage(QString("Exported %1 records.").arg(written) + exporter.note(),
                                 10000);
}

void Consistra::on_deleteButton_clicked()
{
    if (db)
        SelectionDelete(ui->trainTable, this).run(*db);
}

void Consistra::db_updated(const Totals &totals)
{
    // Unknown figures stay as they were shown until a follow brings them.
    if (totals.countKnown())
        ui->numberOfTrains->setText(QString("%1").arg(totals.count()));
    if (totals.costKnown())
        ui->totalCost->setText(QString("$%1").arg(QString::fromStdString(totals.cost().text())));
}

void Consistra::openDatabase(const QString &fileName, bool create)
{
    openDatabase(fileName, fileName.toUtf8(), create);
}

void Consistra::openDatabase(const QString &fileName, const QByteArray &path, bool create)
{
    closeDatabase();
    const QStringList files = catalogueFiles(fileName);
    const bool absentBefore = create && noneExists(files);
    OpenProgress progress(this, QFileInfo(fileName).fileName());
    try {
        db = std::make_unique<DBAccess>(
            path.constData(), create, [this] { showWaitCursor(); }, &progress);
    } catch (const DBException &e) {
        removeCreated(files, absentBefore);
        progress.close();
        if (progress.cancelled())
            progress.showNotOpened();
        else
            showError(QString::fromUtf8(e.getMessage()));
        return;
    } catch (...) {
        removeCreated(files, absentBefore);
        progress.close();
        showError("Dunno lol");
        return;
    }
    progress.close();
    setWindowTitle(QFileInfo(fileName).fileName() + " - Consistra");
    printing->setCatalogue(fileName);
    recent->add(fileName);
    db_opened();
}

void Consistra::closeDatabase()
{
    memory->keepTable();
    undoCommands->setCatalogue(nullptr);
    setWindowTitle("Consistra");
    follower->setModel(nullptr);
    // The table must let go of the model, and the model of the data store, before the
    // data store is gone: any repaint would otherwise read freed records.
    findBar->setModel(nullptr);
    dropUnusedSelectionModels();
    model.reset();
    db.reset();
    printing->setCatalogue(QString());
    editors->forgetUnwritten();
    ui->numberOfTrains->setText("0");
    ui->totalCost->setText("0");
}

void Consistra::db_opened()
{
    // The load read the figures with the rows, under the open's own wait for locks.
    db_updated(db->keptTotals());
    // openDatabase has already taken the previous model off the table and deleted it.
    model = std::make_unique<TrainTableModel>(db.get(), nullptr);
    findBar->setModel(model.get());
    dropUnusedSelectionModels();
    connect(model.get(), &TrainTableModel::totalsChanged, this, &Consistra::db_updated);
    follower->setModel(model.get());
    connect(model.get(), &TrainTableModel::writeFailed, this, &Consistra::showWriteFailed,
            Qt::QueuedConnection);
    memory->restoreTable();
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
    findBar->showRecord(model->rowCount() - 1);
    // Typing goes into the new row's first cell.
    ui->trainTable->setFocus();
}

void Consistra::showError(const QString &message)
{
    showErrorBox(this, message);
}

void Consistra::showWriteFailed(const QString &message)
{
    writeFailure->show(db.get(), message);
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
