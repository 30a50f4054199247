#include "StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
bool g_bInputClosed = false;
}

void HoldClosedStandardStreams()
{
    for (int nFd = 0; nFd <= 2; ++nFd)
    {
        if (::fcntl(nFd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (nFd == 0)
            g_bInputClosed = true;
        // Opened as the lowest free descriptor, which is this one.
        ::open("/dev/null", nFd == 0 ? O_WRONLY : O_RDONLY);
    }
}

bool StandardInputClosed()
{
    return g_bInputClosed;
}
