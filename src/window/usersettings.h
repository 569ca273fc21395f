#ifndef USERSETTINGS_H
#define USERSETTINGS_H

#include <QSettings>

#include <memory>

// The user's own settings of the program (the window, the table's columns, the folder, the
// recent catalogues), in the format that QSettings uses by default. Settings that cannot be
// read come back empty and settings that cannot be written are lost: neither is an error.
class UserSettings
{
public:
    static std::unique_ptr<QSettings> open();
};

#endif // USERSETTINGS_H
