/*
 * Keeps a bounded list of file paths, newest first, in the user settings and shows it as a menu.
 * Each change to the list is saved and followed by a rebuild of the menu, so the three stay in
 * step. Paths that no longer exist are dropped when the menu is about to show or when one is
 * chosen.
 */
#include "recentfiles.h"

#include "usersettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

namespace {

const char filesKey[] = "recent/files";

// The list as a path names each file, once.
QString keyOf(const QString &fileName)
{
    // Purely a matter of text: the file need not exist, and a file reached through a symbolic link
    // keeps an entry of its own.
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

} // namespace

RecentFiles::RecentFiles(QMenu *menu, QStatusBar *status, std::function<void(const QString &)> open)
    : QObject(menu), menu(menu), status(status), open(std::move(open))
{
    const QVariant stored = UserSettings::open()->value(filesKey);
    for (const QString &name : stored.toStringList())
        if (!name.isEmpty() && !names.contains(name) && names.size() < kept)
            names << name;
    connect(menu, &QMenu::aboutToShow, this, &RecentFiles::dropMissing);
    fillMenu();
}

void RecentFiles::add(const QString &fileName)
{
    const QString name = keyOf(fileName);
    // Removed before it is prepended, so a known file moves up: A, B, C becomes B, A, C when B is
    // added.
    names.removeAll(name);
    names.prepend(name);
    while (names.size() > kept)
        names.removeLast();
    save();
    fillMenu();
}

void RecentFiles::choose(const QString &fileName)
{
    if (QFileInfo::exists(fileName)) {
        open(fileName);
        return;
    }
    names.removeAll(fileName);
    save();
    fillMenu();
    status->showMessage("Not found, taken off Open Recent: " + QDir::toNativeSeparators(fileName),
                        10000);
}

void RecentFiles::dropMissing()
{
    // Collected first, since removing from names while looping over it would invalidate the loop.
    QStringList gone;
    for (const QString &name : names)
        if (!QFileInfo::exists(name))
            gone << name;
    if (gone.isEmpty())
        return;
    for (const QString &name : gone)
        names.removeAll(name);
    save();
    fillMenu();
    status->showMessage(
        "Not found, taken off Open Recent: " + QDir::toNativeSeparators(gone.join(", ")), 10000);
}

void RecentFiles::save() const
{
    UserSettings::open()->setValue(filesKey, names);
}

void RecentFiles::fillMenu()
{
    // The entry chosen may be the one running now: the old entries go once it has returned.
    for (QAction *old : menu->actions()) {
        menu->removeAction(old);
        // The old entries live on until the event loop deletes them, and must not share object
        // names with the new ones.
        old->setObjectName(QString());
        old->disconnect(this);
        old->deleteLater();
    }
    for (int index = 0; index < names.size(); ++index) {
        const QString name = names.at(index);
        // The place in the list is the access key; an & of the name is shown as it is.
        QString shown = QDir::toNativeSeparators(name);
        // A first entry /data/R&D.db gets the text "&1 /data/R&&D.db".
        shown.replace('&', "&&");
        QAction *entry = menu->addAction(QString("&%1 %2").arg(index + 1).arg(shown));
        entry->setObjectName(QString("actionRecent_%1").arg(index + 1));
        entry->setData(name);
        connect(entry, &QAction::triggered, this, [this, name] { choose(name); });
    }
    menu->setEnabled(!names.isEmpty());
}
