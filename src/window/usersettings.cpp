#include "usersettings.h"

std::unique_ptr<QSettings> UserSettings::open()
{
    // Named here, not through the application object, so that every window finds the same.
    return std::make_unique<QSettings>(QSettings::defaultFormat(), QSettings::UserScope,
                                       "Consistra", "Consistra");
}
