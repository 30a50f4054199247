/* A host of the engine written in C and built against the installed headers and library
 * (pkg-config): decodes a recording with a decoder of its own, as fast as it can, and
 * prints every block and coded frame it reports, one line each, in the fields and
 * formats of quadrel-rx --json, so that the test can hold the two side by side.
 *
 * Usage: decode-with-decoder RECORDING.wav differential|coherent REPAIR [HZ]
 *   RECORDING.wav: mono 16-bit PCM at 8000 samples/s; HZ: the tuning to hold, if any.
 * Output: "uncoded|coded OFFSET_S good|bad FREQUENCY|null EBN0|null HEX" per report, then
 * "track SECONDS FREQUENCY" for the last second measured.
 * Exit status: 0, or 1 when the recording cannot be read or an export answers wrongly. */
#include <quadrel.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned Read32(const unsigned char* p)
{
    return p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

/* Moves the file to the data chunk of a mono 16-bit 8000 samples/s PCM WAV file; returns
 * its length in bytes, or -1. */
static long FindData(FILE* pFile)
{
    unsigned char header[12], chunk[8], format[16];
    if (fread(header, 1, 12, pFile) != 12 || memcmp(header, "RIFF", 4) != 0 ||
        memcmp(header + 8, "WAVE", 4) != 0)
        return -1;
    int bFormat = 0;
    while (fread(chunk, 1, 8, pFile) == 8)
    {
        const long nSize = (long)Read32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0 && nSize >= 16)
        {
            if (fread(format, 1, 16, pFile) != 16)
                return -1;
            bFormat =
                format[0] == 1 && format[2] == 1 && Read32(format + 4) == 8000 && format[14] == 16;
            fseek(pFile, nSize - 16 + (nSize & 1), SEEK_CUR);
        }
        else if (memcmp(chunk, "data", 4) == 0)
            return bFormat ? nSize : -1;
        else
            fseek(pFile, nSize + (nSize & 1), SEEK_CUR);
    }
    return -1;
}

/* Reads one pass of samples; returns how many were read (the rest are zeros). */
static int ReadPass(FILE* pFile, long* pnLeft, double* pPass)
{
    unsigned char bytes[2 * RX_PASS_SAMPLES];
    long nWanted = *pnLeft < 2 * RX_PASS_SAMPLES ? *pnLeft : 2 * RX_PASS_SAMPLES;
    const int nSamples = (int)(fread(bytes, 1, (size_t)nWanted, pFile) / 2);
    *pnLeft -= nWanted;
    for (int n = 0; n < RX_PASS_SAMPLES; ++n)
        pPass[n] = n < nSamples ? (double)(int16_t)(bytes[2 * n] | bytes[2 * n + 1] << 8) : 0.0;
    return nSamples;
}

/* Prints the reports the last pass or flush made readable; 0 when one answers wrongly. */
static int PrintReports(HDECODER hDecoder)
{
    RX_REPORT report;
    report.nSize = sizeof(report);
    int nKind, nIndex = 0;
    while ((nKind = fnGetDecoderReport(hDecoder, nIndex++, &report)) > 0)
    {
        const int bFrame = nKind == RX_REPORT_CODED_FRAME;
        if (nKind != report.nKind ||
            report.nBytes != (bFrame ? RX_CODED_FRAME_BYTES : RX_BLOCK_BYTES))
        {
            fprintf(stderr, "report %d: kind %d of %d bytes\n", nIndex - 1, report.nKind,
                    report.nBytes);
            return 0;
        }
        printf("%s %.2f %s ", bFrame ? "coded" : "uncoded", report.dSeconds,
               report.bGood ? "good" : "bad");
        if (report.dFrequencyHz > 0.0)
            printf("%.4f ", report.dFrequencyHz);
        else
            printf("null ");
        if (report.dEbN0Db > -99.0)
            printf("%.2f ", report.dEbN0Db);
        else
            printf("null ");
        for (int n = 0; n < report.nBytes; ++n)
            printf("%02x", report.bytes[n]);
        printf("\n");
    }
    return nKind == 0;
}

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        fprintf(stderr, "usage: %s RECORDING.wav differential|coherent REPAIR [HZ]\n", argv[0]);
        return 1;
    }
    FILE* pFile = fopen(argv[1], "rb");
    long nLeft = pFile ? FindData(pFile) : -1;
    if (nLeft < 0)
    {
        fprintf(stderr, "%s: not a mono 16-bit PCM WAV file at 8000 samples/s\n", argv[1]);
        return 1;
    }
    if (fnGetDLLVersion() != QUADREL_VERSION_MAJOR * 100 + QUADREL_VERSION_MINOR)
    {
        fprintf(stderr, "the library is version %d, its header %s\n", fnGetDLLVersion(),
                QUADREL_VERSION_STRING);
        return 1;
    }

    const int nHz = argc == 5 ? atoi(argv[4]) : 0;
    HDECODER hDecoder = fnCreateDecoder(nHz);
    const int nDetector =
        strcmp(argv[2], "coherent") == 0 ? RX_DETECTOR_COHERENT : RX_DETECTOR_DIFFERENTIAL;
    if (!hDecoder || (nHz <= 0 && fnSetDecoderFrequency(hDecoder, 0) != 1600) ||
        fnSetDecoderDetector(hDecoder, nDetector) != nDetector ||
        fnSetDecoderRepairLevel(hDecoder, atoi(argv[3])) != atoi(argv[3]))
    {
        fprintf(stderr, "the decoder was not made as asked\n");
        return 1;
    }

    /* Passes to the end of the recording, the last one padded with zeros: a whole silent
     * one when the recording fills its last pass, as quadrel-rx reads recordings. */
    double pass[RX_PASS_SAMPLES];
    int bOk = 1, nRead;
    do
    {
        nRead = ReadPass(pFile, &nLeft, pass);
        bOk = bOk && fnDecodePass(hDecoder, pass, NULL) >= 0 && PrintReports(hDecoder);
    } while (nRead == RX_PASS_SAMPLES);
    fclose(pFile);
    while (bOk && fnFlushDecoder(hDecoder) > 0)
        bOk = PrintReports(hDecoder);

    RX_DECODER_TRACK track;
    track.nSize = sizeof(track);
    if (fnGetDecoderTrack(hDecoder, &track) == 1)
        printf("track %.2f %.1f\n", track.track.dSeconds, track.track.dFrequencyHz);
    fnDestroyDecoder(hDecoder);
    return bOk ? 0 : 1;
}
