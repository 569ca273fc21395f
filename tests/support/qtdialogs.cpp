// Compiled into every test: the tests type into Qt's own file dialog, which is a QFileDialog
// they can find, also where the program itself shows the system's native one (Windows).
#include <QCoreApplication>

static void useQtDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}
Q_COREAPP_STARTUP_FUNCTION(useQtDialogs)
