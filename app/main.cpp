// telvane: the desktop receiver.
#include "TelvaneApp.h"
#include "TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // First of all: a stop signal while Qt and the receiver start waits for the event loop.
    CTerminationSignals::Catch();
    QApplication application(argc, argv);
    CTelvaneApp app;
    return app.Run();
}
