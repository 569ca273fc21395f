// Compiled into every test: the program's settings in a folder of the test's own, also on
// Windows, where they would otherwise go to the registry. Programs that a test starts find it
// through XDG_CONFIG_HOME.
#include "settingsfolder.h"

#include <QCoreApplication>

static void useOwnSettings()
{
    static SettingsFolder processWide(SettingsFolder::Kind::ForOneWindow);
    qputenv("XDG_CONFIG_HOME", processWide.path().toLocal8Bit());
}
Q_COREAPP_STARTUP_FUNCTION(useOwnSettings)
