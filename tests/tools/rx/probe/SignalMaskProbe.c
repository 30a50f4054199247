/* Preloaded into a program by a test: when the dynamic loader initialises it, before the
 * program's own libraries and its main, it writes the program's line "SigBlk: ..." from
 * /proc/self/status into the file $SIGNAL_MASK_PROBE_OUT. Plain system calls only. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void WriteBlockedSignals(void)
{
    const char* pszOut = getenv("SIGNAL_MASK_PROBE_OUT");
    if (!pszOut)
        return;
    char status[16384];
    size_t nHave = 0;
    const int nIn = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (nIn < 0)
        return;
    for (ssize_t nGot; nHave < sizeof status - 1 &&
                       (nGot = read(nIn, status + nHave, sizeof status - 1 - nHave)) > 0;)
        nHave += (size_t)nGot;
    close(nIn);
    status[nHave] = '\0';
    const char* pLine = strstr(status, "SigBlk:");
    if (!pLine)
        return;
    const char* pEnd = strchr(pLine, '\n');
    const int nOut = open(pszOut, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nOut < 0)
        return;
    const size_t nLength = pEnd ? (size_t)(pEnd - pLine) : strlen(pLine);
    if (write(nOut, pLine, nLength) < 0)
    {
        /* nothing else to do: the test finds no line */
    }
    close(nOut);
}
