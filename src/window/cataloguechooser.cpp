/*
 * Asks for a catalogue's name with Qt's file dialogs and keeps the chosen folder in the user
 * settings. Opening and creating share that one setting, so a choice in either decides where both
 * start next.
 */
#include "cataloguechooser.h"

#include "usersettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char folderKey[] = "dialogs/folder";

const QString filters = QStringLiteral("Catalogues (*.db *.sqlite *.sqlite3);;All Files (*)");

} // namespace

QString CatalogueChooser::toOpen() const
{
    const QString fileName
        = QFileDialog::getOpenFileName(window, "Open database", startFolder(), filters);
    keepFolder(fileName);
    return fileName;
}

QString CatalogueChooser::toCreate() const
{
    // Not getSaveFileName: only the dialog itself adds the suffix before it asks about an
    // existing file of the final name.
    QFileDialog dialog(window, "Choose File", startFolder(), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type the name of a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("db");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString fileName = dialog.selectedFiles().first();
    keepFolder(fileName);
    return fileName;
}

QString CatalogueChooser::startFolder()
{
    // The kept folder may have been deleted or be on a drive no longer attached, so it counts only
    // while it is a directory; otherwise Documents is tried, then the home folder.
    const QString kept = UserSettings::open()->value(folderKey).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir())
        return kept;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void CatalogueChooser::keepFolder(const QString &fileName)
{
    // A cancelled Open arrives here with an empty name and must leave the kept folder alone.
    if (!fileName.isEmpty())
        UserSettings::open()->setValue(folderKey, QFileInfo(fileName).absolutePath());
}
