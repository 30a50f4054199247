// telvane: the desktop receiver.
#include "TelvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    CTelvaneApp app;
    return app.Run();
}
