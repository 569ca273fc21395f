#include "consistra.h"
#include "screenscale.h"
#include "windowplacement.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setUpScreenScaling(argc, argv);
    QApplication application(argc, argv);
    finishScreenScaling();
    Consistra window(nullptr);
    placeOnScreen(&window);
    window.show();
    return application.exec();
}
