#include "consistra.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Consistra window(nullptr);
    window.show();
    return application.exec();
}
