#include "consistra.h"
#include "screenscale.h"
#include "windowplacement.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setUpScreenScaling(argc, argv);
    QApplication application(argc, argv);
    finishScreenScaling();
    QCoreApplication::setApplicationName("Consistra");
    QCoreApplication::setApplicationVersion(CONSISTRA_VERSION);
    // consistra.desktop: a Linux desktop takes the windows' icon and name from it.
    QGuiApplication::setDesktopFileName("consistra");

    Consistra window(nullptr);
    placeOnScreen(&window);
    window.show();
    window.openAtStart(QCoreApplication::arguments());
    return application.exec();
}
