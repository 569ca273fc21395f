#include "consistra.h"
#include "screenscale.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    setUpScreenScaling(argc, argv);
    QApplication application(argc, argv);
    finishScreenScaling();
    Consistra window(nullptr);
    window.show();
    return application.exec();
}
