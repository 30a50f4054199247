// telvane: the desktop receiver.
#include "TelvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenvale Software"));
    QApplication::setApplicationName(QStringLiteral("Telvane"));
    CTelvaneApp app;
    return app.Run();
}
