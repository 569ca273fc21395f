/*
 * Points QSettings' ini user scope at a folder while an object lives, then back at the path before
 * it. The current path and held count are process-wide, so objects must go in reverse order of
 * their making.
 */
#include "settingsfolder.h"

#include "usersettings.h"

#include <QSettings>

namespace {

QString &current()
{
    static QString path;
    return path;
}

int &heldCount()
{
    static int count = 0;
    return count;
}

} // namespace

SettingsFolder::SettingsFolder(Kind kind) : kind(kind)
{
    if (kind == Kind::Held)
        ++heldCount();
    use(folder.path());
}

SettingsFolder::SettingsFolder(const QString &path) : kind(Kind::Held)
{
    ++heldCount();
    use(path);
}

SettingsFolder::~SettingsFolder()
{
    if (kind == Kind::Held)
        --heldCount();
    if (!before.isEmpty()) {
        // A copy, because use assigns before first and a reference to it would change with it.
        const QString back = before;
        use(back);
    }
}

bool SettingsFolder::held()
{
    return heldCount() > 0;
}

QString SettingsFolder::file() const
{
    return UserSettings::open()->fileName();
}

void SettingsFolder::use(const QString &path)
{
    before = current();
    current() = path;
    used = path;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}
