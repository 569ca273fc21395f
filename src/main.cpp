#include "consistra.h"
#include "screenscale.h"
#include "startarguments.h"
#include "windowmemory.h"

#include <QApplication>

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // The usage and the version need no display; Windows shows them in a box.
    const StartArguments early = StartArguments::beforeQt(argc, argv);
    if (early.request() != StartArguments::Request::Window)
        return early.answer();
#endif
    setUpScreenScaling(argc, argv);
    QApplication application(argc, argv);
    finishScreenScaling();
    QCoreApplication::setApplicationName("Consistra");
    QCoreApplication::setApplicationVersion(CONSISTRA_VERSION);
    // consistra.desktop: a Linux desktop takes the windows' icon and name from it.
    QGuiApplication::setDesktopFileName("consistra");
    // What Qt left once it took its own options (-platform, -style ...).
    const StartArguments arguments = StartArguments::leftByQt(argc, argv);
    if (arguments.request() != StartArguments::Request::Window)
        return arguments.answer();

    Consistra window(nullptr);
    WindowMemory::place(&window);
    window.show();
    window.openAtStart(arguments.fileName());
    return application.exec();
}
