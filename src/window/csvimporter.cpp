/*
 * Takes one CSV file from the file dialog to a committed import. The file is opened and checked
 * first, then moved into a CsvImportRun that runToEnd steps through to its end. Failures and
 * problems of the file are looked at after that, and commit comes last, so each early return
 * leaves the run uncommitted. A cancel ends quietly, while an error ends in a box.
 */
#include "csvimporter.h"

#include "csvimportrun.h"
#include "dbaccess.h"
#include "errorbox.h"
#include "jobprogress.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include <memory>

namespace {

// Zero takes the plural: 0 gives "0 records", 1 gives "1 record".
QString records(int count)
{
    return count == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(count);
}

} // namespace

CsvImporter::CsvImporter(QWidget *window) : window(window) { }

bool CsvImporter::importChosenFile(DBAccess &db)
{
    const QString path = QFileDialog::getOpenFileName(window, "Import CSV", QString(),
                                                      "CSV files (*.csv *.txt);;All files (*)");
    // A cancelled dialog gives an empty path, which ends here without a box.
    return !path.isEmpty() && importFile(db, path);
}

bool CsvImporter::importFile(DBAccess &db, const QString &path)
{
    QString error;
    std::unique_ptr<CsvTrainReader> file = CsvTrainReader::fromFile(path, error);
    if (!file) {
        showError(QStringLiteral("Can't read the file: %1").arg(error));
        return false;
    }
    if (!file->refusal().isEmpty()) {
        showError(QStringLiteral("Nothing was imported: %1.").arg(file->refusal()));
        return false;
    }
    // Asked before the import takes the file's lock.
    if (file->notUtf8Line() > 0 && !windows1252Chosen(file->notUtf8Line()))
        return false;
    // Read now, because the reader is moved into the run below and file is null afterwards.
    const QStringList skipped = file->skippedColumns();
    // This and the flag below outlive the try block: the closing message needs them once the run
    // is gone.
    int imported = 0;
    bool windows1252 = false;
    try {
        CsvImportRun run(db, std::move(file));
        if (!runToEnd(run))
            return false;
        // Reaching the end does not mean the file was good: a failure or a list of problems has to
        // be ruled out before commit.
        if (!run.file().failure().isEmpty()) {
            showError(QStringLiteral("Nothing was imported: %1.").arg(run.file().failure()));
            return false;
        }
        const CsvProblems &problems = run.file().problems();
        if (!problems.isEmpty()) {
            showError(QStringLiteral("Nothing was imported: the file has %1.\n\n%2")
                          .arg(problems.count() == 1
                                   ? QStringLiteral("a problem")
                                   : QStringLiteral("%1 problems").arg(problems.count()),
                               problems.report()));
            return false;
        }
        run.commit();
        imported = run.rows();
        windows1252 = run.file().readAsWindows1252();
    } catch (const DBException &e) {
        // Catches what the run throws at any stage, from its constructor to commit.
        showError(QString::fromUtf8(e.getMessage()));
        return false;
    }
    QString text = QStringLiteral("Imported %1.").arg(records(imported));
    if (!skipped.isEmpty())
        text += skipped.size() == 1
            ? QStringLiteral("\nThe column %1 matches no field and was skipped.").arg(skipped[0])
            : QStringLiteral("\nThe columns %1 match no field and were skipped.")
                  .arg(skipped.join(QStringLiteral(", ")));
    if (windows1252)
        text += QStringLiteral("\nThe file is not UTF-8: it was read as Windows-1252.");
    // Shown after the run has been destroyed, so the run does not stay open while the box waits.
    QMessageBox::information(window, "Import CSV", text);
    return true;
}

bool CsvImporter::runToEnd(CsvImportRun &run)
{
    using namespace std::chrono_literals;
    // Null during the quiet phase; the loop condition picks the kind of step by it.
    std::unique_ptr<JobProgress> progress;
    // Short steps once the dialog is up, so that the window paints and Cancel answers; the
    // dialog comes as soon as the file has more rows than go quietly.
    while (progress ? run.step(30ms) : run.step(100ms, quietRows)) {
        // With a limit of 10000, the dialog comes at row 10001, and only if the step left more to
        // read.
        if (!progress && run.rows() > quietRows) {
            progress = std::make_unique<JobProgress>(window, "Import CSV", "Importing records…",
                                                     "the import", 1000);
            progress->dialog().show();
        }
        // The fraction becomes whole steps for the dialog: 0.25 gives 250.
        if (progress) {
            // A modal dialog's setValue lets the event loop run.
            progress->dialog().setValue(static_cast<int>(run.file().progress() * 1000));
            // Also once the file is read and the value stands still: Cancel still answers.
            QCoreApplication::processEvents();
            if (progress->wasCanceled())
                return false;
        }
    }
    return true;
}

// The answer sets nothing on the reader; Yes only lets importFile go on.
bool CsvImporter::windows1252Chosen(int line)
{
    // In the example, ö is the two bytes C3 B6 in UTF-8, which Windows-1252 reads as two letters.
    const QString text
        = QStringLiteral("The file is UTF-8 but for some bytes: line %1 is not UTF-8.\n\n"
                         "Read the whole file as Windows-1252? Its UTF-8 letters would then "
                         "be read as others (\"K\u00C3\u00B6ln\" for \"K\u00F6ln\"). No "
                         "imports nothing.")
              .arg(line);
    // No is the default button, so a hasty Enter imports nothing.
    return QMessageBox::question(window, "Import CSV", text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

void CsvImporter::showError(const QString &message)
{
    showErrorBox(window, message);
}
