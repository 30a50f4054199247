/* A host of the engine written in C and built as an outside program is: against the
 * installed headers and library, found through pkg-config. It decodes a recording
 * through the exports and a message window with a C notifier, and checks the one block
 * it holds against the block that was sent, and that the stop wrote the carrier search's
 * table where the host asked ("correlation.prn", not "CorData.prn").
 *
 * Usage: decode-recording RECORDING.wav BLOCK.raw (the block's 512 data bytes)
 * Exit status: 0 when the block came through whole with a good CRC, 1 otherwise. */
#include <quadrel.h>
#include <quadrel_window.h>

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>

/* Counts the notifier's calls; it runs on the engine's worker thread. */
static void CountPost(void* pUser)
{
    atomic_fetch_add((atomic_int*)pUser, 1);
}

/* CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, bits most significant
 * first; the beacon sends it high byte first after the data. */
static unsigned Crc16(const unsigned char* pData, size_t nBytes)
{
    unsigned nCrc = 0xFFFF;
    for (size_t n = 0; n < nBytes; ++n)
    {
        nCrc ^= (unsigned)pData[n] << 8;
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = (nCrc & 0x8000) ? ((nCrc << 1) ^ 0x1021) & 0xFFFF : (nCrc << 1) & 0xFFFF;
    }
    return nCrc;
}

static int ReadBlock(const char* pszPath, unsigned char* pData)
{
    FILE* pFile = fopen(pszPath, "rb");
    if (!pFile)
        return 0;
    const size_t nRead = fread(pData, 1, RX_BLOCK_DATA_BYTES, pFile);
    fclose(pFile);
    return nRead == RX_BLOCK_DATA_BYTES;
}

/* Lines of a text file; 0 when there is none. */
static int LineCount(const char* pszPath)
{
    FILE* pFile = fopen(pszPath, "r");
    int nLines = 0, c;
    while (pFile && (c = fgetc(pFile)) != EOF)
        nLines += c == '\n';
    if (pFile)
        fclose(pFile);
    return nLines;
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s RECORDING.wav BLOCK.raw\n", argv[0]);
        return 1;
    }
    unsigned char sent[RX_BLOCK_DATA_BYTES];
    if (!ReadBlock(argv[2], sent))
    {
        fprintf(stderr, "cannot read %d bytes from %s\n", RX_BLOCK_DATA_BYTES, argv[2]);
        return 1;
    }

    atomic_int nNotified = 0;
    HWND hWnd = RegisterMessageWindow(CountPost, &nNotified);
    const int nStart = fnStartWaveReceive(hWnd, argv[1]);
    if (nStart != RXS_LOOKING_FOR_SIGNAL)
    {
        fprintf(stderr, "start on %s answered %d\n", argv[1], nStart);
        return 1;
    }

    int nMessages = 0, nBlocks = 0, nVerdict = -1, nPostedVerdict = -1, bEnded = 0;
    unsigned char block[RX_BLOCK_BYTES] = {0};
    int spectrum[512];
    MSG msg;
    while (!bEnded && WaitMessageA(&msg, hWnd, 10000))
    {
        ++nMessages;
        if (msg.hwnd != hWnd)
        {
            fprintf(stderr, "a message for another window\n");
            return 1;
        }
        switch (msg.message)
        {
        case WM_RX_UPDATE:
            /* As a display does: reading it lets the carrier search run on fresh data. */
            fnGetFFTData(spectrum, 0, 511);
            break;
        case WM_RX_BLOCK:
            ++nBlocks;
            nVerdict = fnGetDataBlock(block);
            nPostedVerdict = (int)msg.wParam;
            break;
        case WM_RX_CODED_FRAME:
        {
            RX_CODED_FRAME frame;
            if (fnGetCodedFrame(&frame) != (int)msg.wParam)
            {
                fprintf(stderr, "a coded frame read otherwise than announced\n");
                return 1;
            }
            break;
        }
        case WM_RX_STATUS:
            bEnded = msg.wParam == RXS_END_OF_DATA;
            break;
        default:
            fprintf(stderr, "unknown message %u\n", msg.message);
            return 1;
        }
    }
    fnStopReceive();
    while (PeekMessageA(&msg, hWnd))
        ++nMessages;

    /* Played again and stopped while it plays: the stop writes the carrier search's table,
     * where the host says. */
    if (!fnSetCorrelationFile("correlation.prn"))
    {
        fprintf(stderr, "the correlation file's name was refused\n");
        return 1;
    }
    if (fnStartWaveReceive(hWnd, argv[1]) != RXS_LOOKING_FOR_SIGNAL)
    {
        fprintf(stderr, "the second start on %s failed\n", argv[1]);
        return 1;
    }
    for (int nUpdates = 0; nUpdates < 3 && WaitMessageA(&msg, hWnd, 10000);)
    {
        ++nMessages;
        nUpdates += msg.message == WM_RX_UPDATE;
    }
    fnStopReceive();
    while (PeekMessageA(&msg, hWnd))
        ++nMessages;
    if (!UnregisterMessageWindow(hWnd))
    {
        fprintf(stderr, "the window was not registered any more\n");
        return 1;
    }
    /* No notifier runs once the window is unregistered: every post has been counted. */
    const int nPosts = atomic_load(&nNotified);

    int bOk = 1;
    if (!bEnded)
    {
        fprintf(stderr, "the recording did not come to its end\n");
        bOk = 0;
    }
    if (nBlocks != 1)
    {
        fprintf(stderr, "%d blocks instead of 1\n", nBlocks);
        bOk = 0;
    }
    if (nVerdict != 1 || nPostedVerdict != 1)
    {
        fprintf(stderr, "CRC verdict %d (posted %d) instead of good\n", nVerdict, nPostedVerdict);
        bOk = 0;
    }
    if (nBlocks >= 1 && memcmp(block, sent, sizeof sent) != 0)
    {
        fprintf(stderr, "the block's data differ from those sent\n");
        bOk = 0;
    }
    const unsigned nCrc = Crc16(sent, sizeof sent);
    const unsigned char* pCrc = block + RX_BLOCK_DATA_BYTES;
    if (nBlocks >= 1 && (pCrc[0] != (nCrc >> 8) || pCrc[1] != (nCrc & 0xFF)))
    {
        fprintf(stderr, "the block's CRC bytes %02X %02X are not %04X\n", pCrc[0], pCrc[1], nCrc);
        bOk = 0;
    }
    if (LineCount("correlation.prn") != 231 || LineCount("CorData.prn") != 0)
    {
        fprintf(stderr, "the correlation table is not where the host asked for it\n");
        bOk = 0;
    }
    if (nPosts != nMessages)
    {
        fprintf(stderr, "%d messages taken but %d notifications\n", nMessages, nPosts);
        bOk = 0;
    }
    printf("%d messages, %d block(s), CRC %s, first bytes %02X %02X %02X %02X\n", nMessages,
           nBlocks, nVerdict == 1 ? "good" : "bad", block[0], block[1], block[2], block[3]);
    return bOk ? 0 : 1;
}
