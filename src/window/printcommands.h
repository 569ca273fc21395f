#ifndef PRINTCOMMANDS_H
#define PRINTCOMMANDS_H

#include "totals.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class InventoryJob;
class QAction;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QTableView;
class QWidget;

// File > Print… and File > Export PDF…: an inventory of the table as it shows its records
// (their order, the found ones, its columns), with the catalogue's name, the date and the
// totals. A large one is laid out and painted in steps under a modal progress dialog whose
// Cancel stops it; a cancelled or failed PDF leaves nothing under the chosen name.
class PrintCommands : public QObject
{
    Q_OBJECT

public:
    // Inventories with this many rows or fewer are done in one go, in a quarter of a second
    // or so even with long notes: too quickly for a progress dialog.
    static constexpr int rowsWithoutProgress = 1000;
    // The pages a print preview shows: it holds every page it is given, Print paints them all.
    static constexpr int previewPages = 50;

    // The actions get their shortcut and are connected; totals gives the figures as the
    // window shows them.
    PrintCommands(QWidget *window, QAction *print, QAction *exportPdf, QTableView *table,
                  std::function<Totals()> totals);

    // The open catalogue's file name; empty when none is open.
    void setCatalogue(const QString &fileName);

public slots:
    void printInventory();
    void exportPdf();

private:
    void paintInventory(QPrinter *printer);
    void showPreviewNote(int shown, int pages);
    bool writePdf(const QString &fileName);
    std::unique_ptr<InventoryJob> newJob(QPagedPaintDevice *device) const;
    // Runs the job to its end: true when it finished, false when cancelled or failed (after
    // saying why).
    bool run(InventoryJob &job, const QString &title);
    void showError(const QString &message);

    QWidget *window;
    QTableView *table;
    std::function<Totals()> totals;
    QString catalogue;
    QLabel *previewNote = nullptr;
};

#endif // PRINTCOMMANDS_H
