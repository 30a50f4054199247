/* Quadrel: the receiver engine's interface for its hosts. The message windows that
 * receive its reports are declared in quadrel_window.h, the engine's version in
 * quadrel_version.h (included here).
 *
 * Two ways to receive:
 * - The engine's worker (fnStartSoundReceive, fnStartWaveReceive): one receiver per
 *   process, on a thread of the engine's own, paced by the sound card or by a
 *   recording's audio time, reporting by posts to a message window.
 * - Decoders of the host's own (fnCreateDecoder and the fn...Decoder... calls): as many
 *   as the host likes, each fed pass by pass on a thread of the host's choice as fast as
 *   it can, posting nothing; the host reads what each pass found.
 * Both run the same receive pass: the same detectors, repair, coded-frame search,
 * beacon lock and look-back, so the same audio gives the same blocks and coded frames.
 *
 * Plain C: a C, C++, Python (ctypes) or Rust host calls these as they are. */
#ifndef QUADREL_H
#define QUADREL_H

#include <stdint.h>

#include "quadrel_version.h"

/* Marks what the library exports; everything else in it stays hidden. */
#if defined(__GNUC__)
#define QUADREL_API __attribute__((visibility("default")))
#else
#define QUADREL_API
#endif

/* Handle of a message window (quadrel_window.h), to which the engine posts its
 * reports. Opaque: the value is a key of the library's registry, never dereferenced. */
typedef struct tagMessageWindow* HWND;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

/* Messages the engine posts to the host window. */
#define WM_RX_UPDATE 2024 /* once per pass of 2048 samples; wParam 0 */
#define WM_RX_STATUS 2025 /* the receiver status changed; wParam the new status */
#define WM_RX_BLOCK 2026  /* a telemetry block is complete; wParam 1 CRC good, 0 bad */
/* A coded frame was found; wParam 1 when both its Reed-Solomon codewords decoded, 0 when
 * not (its bytes are then not to be trusted). Read it with fnGetCodedFrame. */
#define WM_RX_CODED_FRAME 2027

/* Receiver statuses (wParam of WM_RX_STATUS, result of a start and of a decoder's pass). */
#define RXS_LOOKING_FOR_SIGNAL 0
#define RXS_SEARCHING_FOR_SYNC 1
#define RXS_READING_BLOCK 2
#define RXS_CPU_TOO_SLOW 3
/* Not a receiver state: a WAV recording given to fnStartWaveReceive has been played
 * to its end. The engine has closed it and ended the run by itself; a later
 * fnStopReceive does nothing. */
#define RXS_END_OF_DATA 4

/* Error statuses: the result of a start that failed, or wParam of WM_RX_STATUS when a
 * run fails. After one, fnGetErrorString gives the text shown in quotes; it keeps it
 * until the next error, across later starts. -1 has no text. A recording that the worker
 * cannot open or read after fnStartWaveReceive's own check is RXS_ERR_UNKNOWN. */
#define RXS_ERR_NO_WORKER (-1)        /* no worker thread could be created */
#define RXS_ERR_NO_MEMORY 10          /* "Memory Allocation error" */
#define RXS_ERR_READ_NOT_OPEN 11      /* "Tried to read and soundcard is not open" */
#define RXS_ERR_INPUT_OVERFLOW 12     /* "Input buffers overflowed" */
#define RXS_ERR_INPUT_TIMEOUT 13      /* "Timed out waiting for input buffers" */
#define RXS_ERR_WRITE_NOT_OPEN 14     /* "Tried to write and soundcard is not open" */
#define RXS_ERR_OUTPUT_UNDERFLOW 15   /* "Output buffers Underflowed" */
#define RXS_ERR_OUTPUT_TIMEOUT 16     /* "Timed out waiting for output buffers" */
#define RXS_ERR_BAD_FORMAT 17         /* "Card doesn't support 16bit, 8000Hz, Mono format" */
#define RXS_ERR_STILL_PLAYING 18      /* "still something playing" */
#define RXS_ERR_UNPREPARED 19         /* "header not prepared " (with the blank) */
#define RXS_ERR_SYNCHRONOUS 20        /* "device is synchronous" */
#define RXS_ERR_BAD_DEVICE_ID 21      /* "Bad Device ID\nIs Soundcard Present?" */
#define RXS_ERR_DRIVER_ENABLE 22      /* "Driver failed enable" */
#define RXS_ERR_ALLOCATED 23          /* "Device already allocated" */
#define RXS_ERR_INVALID_HANDLE 24     /* "Device handle is invalid" */
#define RXS_ERR_NO_DRIVER 25          /* "No device driver present" */
#define RXS_ERR_NOT_SUPPORTED 26      /* "Function isn't supported" */
#define RXS_ERR_BAD_ERROR_NUMBER 27   /* "Error value out of range" */
#define RXS_ERR_INVALID_FLAG 28       /* "Invalid flag passed" */
#define RXS_ERR_INVALID_PARAM 29      /* "Invalid parameter passed" */
#define RXS_ERR_HANDLE_BUSY 30        /* "Handle being used" */
#define RXS_ERR_REGISTRY 31           /* "Registry error" */
#define RXS_ERR_NO_DRIVER_CALLBACK 32 /* "driver does not call DriverCallback" */
#define RXS_ERR_UNKNOWN 33            /* "Unknown Error" */

/* What fnStartWaveReceive returns for a recording it cannot play, before any run starts.
 * fnGetErrorString does not change for these: the text is the one given here. (32 from
 * fnStartWaveReceive is always RX_ERR_BAD_FORMAT, never RXS_ERR_NO_DRIVER_CALLBACK.) */
#define RX_ERR_BAD_FORMAT 32     /* "not mono, 16-bit, 8000 samples/s PCM" */
#define RX_ERR_NO_MEMORY 100     /* "memory ran out" */
#define RX_ERR_WAVE_OPEN 101     /* "the file is missing or cannot be read" */
#define RX_ERR_WAVE_NOT_RIFF 102 /* "not a RIFF WAVE file" */
#define RX_ERR_WAVE_CHUNK 103    /* "no format or no data chunk, or not readable" */
#define RX_ERR_WAVE_EMPTY 104    /* "the data chunk holds no samples" */
#define RX_ERR_WAVE_FORMAT 105   /* "not a PCM format at all" */

/* Every result of the start and decode functions:
 *
 *   function                 result
 *   fnStartSoundReceive      0 to 3 the receiver status once the worker reported (0 when
 *                            it did not within 5 s); 10 to 33 an error status (text by
 *                            fnGetErrorString); -1 RXS_ERR_NO_WORKER
 *   fnStartWaveReceive       as fnStartSoundReceive, and 4 for a recording already played
 *                            to its end; or 32, 100 to 105 (RX_ERR_..., texts above)
 *   fnDecodePass             0 to 2 the decoder's receiver status; -1 a NULL argument
 *   fnGetDecodedBlock        1 CRC good, 0 bad; -1 no block (or a NULL argument)
 *   fnGetDecoderReport       RX_REPORT_BLOCK or RX_REPORT_CODED_FRAME; 0 no report at that
 *                            index; -1 a NULL argument or an nSize too small
 *   fnFlushDecoder           the number of reports now readable, 0 when nothing was left;
 *                            -1 a NULL decoder
 *   fnGetDecoderTrack        1 measured, 0 no second measured yet; -1 a NULL argument or
 *                            an nSize too small
 *   the decoder setters      the value set; -1 a NULL decoder (fnSetDecoderFrequency: 0) */

/* Samples per receive pass: 256 ms at 8000 samples/s. */
#define RX_PASS_SAMPLES 2048
/* The most passes a report may come after the one it ended in (RX_REPORT's nPassesAgo):
 * the receiver looks back this far when it finds a carrier or a frame late. */
#define RX_LOOKBACK_PASSES 64

/* A decoder of the host's own (fnCreateDecoder). */
typedef struct tagQuadrelDecoder* HDECODER;

/* A telemetry block: RX_BLOCK_DATA_BYTES data bytes and their CRC-16, high byte first. */
#define RX_BLOCK_BYTES 514
#define RX_BLOCK_DATA_BYTES 512 /* the data bytes, as the raw logs keep them */

/* The detectors (fnSetDetector, fnSetDecoderDetector): comparing each bit's phase with the
 * previous one's, or tracking the carrier's phase and deciding each bit against it, with
 * the comparing detector kept running beside it. */
#define RX_DETECTOR_DIFFERENTIAL 0
#define RX_DETECTOR_COHERENT 1

/* A coded frame: its 256 data bytes and how its two Reed-Solomon codewords decoded. */
#define RX_CODED_FRAME_BYTES 256
typedef struct tagRX_CODED_FRAME
{
    unsigned char bytes[RX_CODED_FRAME_BYTES]; /* corrected when bDecoded, else as received */
    int bDecoded;                              /* 1 both codewords decoded, 0 at least one failed */
    int nCorrected[2]; /* bytes corrected in codeword 0 and 1 (0..16); -1 for one that failed */
    int nDetector;     /* RX_DETECTOR_COHERENT when the coherent detector's symbols decoded the
                        * frame, else RX_DETECTOR_DIFFERENTIAL (a frame that failed too) */
} RX_CODED_FRAME;
/* The beacon lock as measured once a second (fnGetBeaconTrack, fnGetDecoderTrack). */
typedef struct RX_BEACON_TRACK
{
    double dSeconds;       /* audio time of the measure since the start of reception: the
                            * end of the second it describes */
    double dFrequencyHz;   /* the beacon's carrier frequency, -1 without a lock */
    double dUncertaintyHz; /* one standard deviation of dFrequencyHz, 0 without a lock */
    double dCn0DbHz;       /* carrier power over noise density in dB-Hz over the last 10 s,
                            * -99 when no carrier is locked or it cannot be measured */
    double dEbN0Db;        /* energy per bit over noise density in dB over the same seconds
                            * (dCn0DbHz less 10 log10 400), -99 likewise; at most
                            * RX_EBN0_CEILING_DB, which then means at least that */
    int bLocked;           /* 1 while the carrier is locked */
    int nFlags;            /* RX_TRACK_... bits (RX_TRACK_LEVEL_LOW, RX_TRACK_CLIPPED,
                            * RX_TRACK_ABOVE_RANGE), or 0; later versions may add bits: a
                            * host ignores those it does not know */
} RX_BEACON_TRACK;

#define RX_TRACK_LEVEL_LOW 1 /* the input's level is far too low to measure anything */
#define RX_TRACK_CLIPPED 2   /* the input reached full scale during the second */
/* dCn0DbHz and dEbN0Db are at their ceiling: the beacon is at least that strong. */
#define RX_TRACK_ABOVE_RANGE 4
/* The highest Eb/N0 (dB) the engine measures; a stronger beacon reads this value. */
#define RX_EBN0_CEILING_DB 30.0

/* A decoder's track (fnGetDecoderTrack). The host sets nSize to sizeof(RX_DECODER_TRACK)
 * before the call; later versions of the engine may append fields, and write no more
 * than nSize bytes, so a host built against this header keeps working with them. */
typedef struct RX_DECODER_TRACK
{
    int nSize;
    RX_BEACON_TRACK track; /* the last second's measure */
} RX_DECODER_TRACK;

/* What a decoder reports (fnGetDecoderReport): a telemetry block or a coded frame. As for
 * RX_DECODER_TRACK the host sets nSize to sizeof(RX_REPORT) before the call. */
#define RX_REPORT_BLOCK 1
#define RX_REPORT_CODED_FRAME 2
typedef struct RX_REPORT
{
    int nSize;
    int nKind;  /* RX_REPORT_BLOCK or RX_REPORT_CODED_FRAME */
    int bGood;  /* a block: its CRC holds (perhaps after repair); a frame: both its
                 * Reed-Solomon codewords decoded (else its bytes are not to be trusted) */
    int nBytes; /* bytes of bytes[] used: RX_BLOCK_BYTES or RX_CODED_FRAME_BYTES */
    unsigned char bytes[RX_BLOCK_BYTES]; /* a block's data and CRC (repaired if it was); a
                                          * frame's data bytes (corrected when bGood) */
    int nRepairedBits; /* a block: the decisions the repair flipped, 0 to 2; a frame: 0 */
    int nCorrected[2]; /* a frame: as RX_CODED_FRAME's; a block: 0 */
    int nDetector;     /* a frame: as RX_CODED_FRAME's; a block: -1 (not told) */
    /* When it ended, to a pass (a frame once its search has seen the 0.1 s after it): at
     * the end of the pass nPassesAgo passes before the decoder's last one (more than 0
     * only for what the decoder found late, by looking back), dSeconds of audio after the
     * decoder's first sample. */
    int nPassesAgo;
    double dSeconds;
    double dFrequencyHz; /* the beacon's measured carrier when it was reported, -1 without
                          * a lock */
    double dEbN0Db;      /* Eb/N0 in dB over a block's length (10.4 s) or a frame's (13 s)
                          * when it was reported, -99 when not measured */
} RX_REPORT;

#ifdef __cplusplus
extern "C"
{
#endif

    /* The engine's worker. */

    /* Starts the receiver on sound device nDeviceId (-1: the system's default) with its
     * reports posted to hWnd. Returns the receiver status once the worker has reported
     * (0 to 3), an error status 10 to 33 when the source could not be opened (the text
     * comes from fnGetErrorString), or -1 when no worker thread could be created. A call
     * while the receiver runs only redirects WM_RX_UPDATE and WM_RX_STATUS to hWnd and
     * stores nDeviceId, which the next restart of capture (after an overflow or a
     * time-out) opens. */
    QUADREL_API int fnStartSoundReceive(HWND hWnd, int nDeviceId);

    /* Starts the receiver on a mono, 16-bit, 8000 samples/s PCM WAV recording, played at
     * the pace of its audio (one pass of 2048 samples per 256 ms). Returns 101 to 105 for
     * a file that cannot be used (101 missing or unreadable, 102 not RIFF WAVE, 103 no
     * format or data chunk, 104 no samples, 105 not a PCM format at all), 32 for a format
     * the receiver does not take, 100 when memory ran out; otherwise as
     * fnStartSoundReceive. At the end of the recording the engine reports what it still
     * held back (as a decoder's fnFlushDecoder does), posts WM_RX_STATUS with
     * RXS_END_OF_DATA, closes the file and ends the run itself. */
    QUADREL_API int fnStartWaveReceive(HWND hWnd, const char* pszPath);

    /* Writes the carrier search's correlation table (fnSetCorrelationFile), stops the
     * worker and waits up to 2.5 s for it. Does nothing when no run is active. */
    QUADREL_API void fnStopReceive(void);

    /* Tunes to nHz, clamped to 200..3400; returns the clamped value. */
    QUADREL_API int fnSetRXFrequency(int nHz);

    /* The receive frequency in Hz as the carrier tracking has it. */
    QUADREL_API int fnGetRXFrequency(void);

    /* Writes the spectrum display values of bins nFirst..nLast into pDst[nFirst] to
     * pDst[nLast] (nFirst clamped to 0..1022, nLast to 1..1023; bins 512 and up read 0;
     * pDst must hold nLast + 1 ints) and returns the overload flag. Reading the spectrum
     * lets the engine feed it the next pass. */
    QUADREL_API int fnGetFFTData(int* pDst, int nFirst, int nLast);

    /* Copies a telemetry block (RX_BLOCK_BYTES bytes); returns 1 when its CRC was good, 0
     * when not. The engine keeps the last 8 blocks it announced with WM_RX_BLOCK and not yet
     * read: each call gives the oldest of them, so a host a few messages behind loses none
     * and reads them in order. With none unread it gives the last block read again. */
    QUADREL_API int fnGetDataBlock(unsigned char* pDst);

    /* Copies a coded frame into *pDst: as fnGetDataBlock does for blocks, the oldest of the
     * last 8 announced with WM_RX_CODED_FRAME and not yet read, or the last one read again.
     * Returns 1 when the frame decoded, 0 when it did not, -1 (pDst untouched) when no
     * coded frame has been found since the library was loaded. */
    QUADREL_API int fnGetCodedFrame(RX_CODED_FRAME* pDst);

    /* Copies the last error text (at most 47 characters and the NUL; pszDst holds 48). */
    QUADREL_API void fnGetErrorString(char* pszDst);

    /* The carrier loop's smoothed error into *pValue1, 0.0 into *pValue2; returns the
     * symbol timing's sample slot, or after a stop the carrier search's result. */
    QUADREL_API int fnGetDebugData(double* pValue1, double* pValue2);

    /* Writes 500 into pDst[0] to pDst[9] and returns 500. */
    QUADREL_API int fnGetSyncData(int* pDst);

    /* Copies the vector-scope ring: 8 pairs (x, y) in thousandths, 16 ints. */
    QUADREL_API void fnGetVectorData(int* pDst);

    /* The engine's version in hundredths: QUADREL_VERSION_MAJOR * 100 +
     * QUADREL_VERSION_MINOR of the library that runs (16 for version 0.16). */
    QUADREL_API int fnGetDLLVersion(void);

    /* Display parameters of the spectrum: averaging count, output value of full scale,
     * reference level in dB (0: linear values). */
    QUADREL_API void fnSetFFTParams(int nParam1, double dParam2, int nParam3);

    /* Where the worker writes the carrier search's correlation table at each stop (231
     * lines "index,value"): the file pszPath, a relative path taken from the current
     * directory at the stop; NULL or "" for none at all. The engine keeps a copy. By
     * default "CorData.prn" in the current directory; that name sets it back. Returns 1,
     * or 0 (nothing changed) when memory ran out. */
    QUADREL_API int fnSetCorrelationFile(const char* pszPath);

    /* Repair of blocks whose CRC failed. The engine flips the decisions of the 8 least
     * reliable bits of such a block, each alone (level 1) and then every pair of them
     * (level 2), at most 36 candidates, and takes the first candidate whose CRC holds as a
     * good block. Each candidate that could pass is a chance of about 2^-15 that a block
     * with three or more wrong decisions is taken as good, so a gate comes first: from the
     * block's own decision variables and the parity of its wrong decisions (which the
     * failed CRC tells) the engine estimates how likely they are beyond the repair's
     * reach, and repairs (single flips for an odd number, pairs for an even one, among as
     * many of the 8 weakest decisions as that allows) only where a false accept stays
     * below about one in a million attempts. With the coherent detector a failing block
     * is repaired on both of its paths, each path's gate allowing half, so the bound stays
     * one in a million per block. */

    /* Sets the worker's repair level, clamped to 0 (off, the default) .. 2; returns the
     * level set. It holds from the next completed block until changed, across starts and
     * stops. Decoders have their own (fnSetDecoderRepairLevel). */
    QUADREL_API int fnSetRepairLevel(int nLevel);

    /* How many bit decisions the block fnGetDataBlock gave last needed flipped to pass its
     * CRC: 0 for a block taken as received or one that failed, else 1 or 2. */
    QUADREL_API int fnGetRepairedBits(void);

    /* The worker's detector of the uncoded blocks and coded frames, RX_DETECTOR_DIFFERENTIAL
     * (the default) or RX_DETECTOR_COHERENT; other values are clamped to these. Returns the
     * detector set. It holds until changed, across starts and stops. The coherent
     * detector tracks the carrier's phase and decides each bit against it, about 1 dB
     * more sensitive where the radio's oscillator is steady; the differential detector
     * keeps running beside it on the same bits and a block is taken from whichever holds
     * its CRC (the differential one's first). RX_DETECTOR_DIFFERENTIAL gives exactly the
     * blocks the engine gave before the coherent detector existed. With repair on, both
     * paths repair a failing block, each behind the gate with half the risk allowance, so
     * the chance that a block is falsely accepted stays below about one in a million
     * attempts with either detector. Decoders have their own (fnSetDecoderDetector). */
    QUADREL_API int fnSetDetector(int nDetector);

    /* The beacon lock. The engine measures the beacon's carrier once a second from the
     * audio, also where no block decodes: its frequency to a small fraction of a hertz with
     * its uncertainty, its carrier-to-noise density and the Eb/N0 over the last block's
     * length. A frequency set by fnSetRXFrequency holds the search within 150 Hz of it
     * while a carrier shows there (after 2 s without one the whole band from 300 to
     * 3300 Hz is searched again). */

    /* Copies the worker's last second's measure into *pTrack and returns 1; returns 0 with
     * no lock, the uncertainty 0 and the levels -99 before the first second of a reception
     * (or without an engine). pTrack must not be null. */
    QUADREL_API int fnGetBeaconTrack(RX_BEACON_TRACK* pTrack);

    /* Decoders of the host's own, for recordings decoded as fast as the host can feed them.
     * Each has a receiver of its own (demodulator, coded-frame search, beacon lock,
     * look-back), apart from the worker and its state (which may go on receiving
     * meanwhile), and decodes exactly as the worker does with the same settings. The host
     * runs a decoder's calls on a thread of its choice, one thread per decoder at a time;
     * a decoder posts nothing.
     *
     * A host decodes a recording so: fnCreateDecoder, the settings it wants
     * (fnSetDecoderDetector, fnSetDecoderRepairLevel, fnSetDecoderFrequency); for each
     * pass of RX_PASS_SAMPLES samples (the last one padded with zeros) fnDecodePass, then
     * fnGetDecoderReport for index 0, 1, ... until it returns 0, and fnGetDecoderTrack;
     * at the end of the input fnFlushDecoder and its reports until it returns 0; then
     * fnDestroyDecoder. A pass's reports are readable until the next pass or flush. */

    /* A new decoder tuned to nHz (0 or less: the resting frequency, 1600 Hz; otherwise
     * clamped as fnSetRXFrequency clamps), its beacon lock holding the search near there
     * as after fnSetDecoderFrequency; the differential detector, repair off. NULL when
     * memory ran out. */
    QUADREL_API HDECODER fnCreateDecoder(int nHz);

    /* One pass over RX_PASS_SAMPLES samples (doubles on the signed 16-bit scale; a host
     * pads a short last pass with zeros). Returns the receiver status after it (0 to 2),
     * -1 for a NULL decoder or samples. *pnBlocks, when pnBlocks is not NULL, gets the
     * number of blocks the pass completed: 0 or 1. A decoder, like the worker, keeps the
     * last 16 s of passes and demodulates them again when it finds the beacon late, so a
     * block or a frame may be reported a pass or more after it ended (the first block of
     * a recording whose beacon lies far from where the decoder rests; RX_REPORT's
     * nPassesAgo says by how much); it is never reported twice. */
    QUADREL_API int fnDecodePass(HDECODER hDecoder, const double* pSamples, int* pnBlocks);

    /* Copies the block the last pass completed (RX_BLOCK_BYTES bytes) and returns 1 when
     * its CRC was good, 0 when not; returns -1, pDst untouched, when the last pass
     * completed none. */
    QUADREL_API int fnGetDecodedBlock(HDECODER hDecoder, unsigned char* pDst);

    /* The decoder's receive frequency in Hz; 0 for a NULL decoder. */
    QUADREL_API int fnGetDecoderFrequency(HDECODER hDecoder);

    /* Frees the decoder; NULL is harmless. */
    QUADREL_API void fnDestroyDecoder(HDECODER hDecoder);

    /* The decoder's detector, as fnSetDetector sets the worker's: RX_DETECTOR_DIFFERENTIAL
     * (a new decoder's) or RX_DETECTOR_COHERENT, other values clamped to these. Returns the
     * detector set; -1 for a NULL decoder. */
    QUADREL_API int fnSetDecoderDetector(HDECODER hDecoder, int nDetector);

    /* The decoder's repair level, as fnSetRepairLevel sets the worker's: 0 (a new
     * decoder's) to 2, clamped. Returns the level set; -1 for a NULL decoder. */
    QUADREL_API int fnSetDecoderRepairLevel(HDECODER hDecoder, int nLevel);

    /* Tunes the decoder as fnSetRXFrequency tunes the worker: nHz clamped to 200..3400,
     * the beacon lock's search held within 150 Hz of it while a carrier shows there;
     * returns the clamped value. 0 or less keeps the tuning and lets the search cover the
     * whole band from the next pass on (right after fnCreateDecoder: from the first, as
     * the worker does when no frequency was ever set); returns the tuning. 0 for a NULL
     * decoder. */
    QUADREL_API int fnSetDecoderFrequency(HDECODER hDecoder, int nHz);

    /* Copies the nIndex-th report (from 0) of the last pass or flush into *pReport: its
     * block first, then its coded frames, in the order they ended. Returns the report's
     * kind; 0 (pReport untouched) when there are not that many; -1 for a NULL argument or
     * a pReport->nSize below the size RX_REPORT has in this header, where it was
     * introduced. */
    QUADREL_API int fnGetDecoderReport(HDECODER hDecoder, int nIndex, RX_REPORT* pReport);

    /* At the end of the input: makes a pass's worth of what the decoder still holds back
     * readable with fnGetDecoderReport (reports the look-back found late, then the coded
     * frame that ends with the input and any still queued), each dated as having ended by
     * the end of the last pass. Returns how many; 0 when nothing was left (then the last
     * pass's reports are gone too). Call until it returns 0. A decoder may go on with
     * further passes after it. */
    QUADREL_API int fnFlushDecoder(HDECODER hDecoder);

    /* Copies the decoder's last second's measure of the beacon into pTrack->track, as
     * fnGetBeaconTrack does for the worker, and returns 1; 0 with the fields as
     * fnGetBeaconTrack gives them before the decoder's first second; -1 for a NULL argument
     * or an nSize below the size RX_DECODER_TRACK has in this header. The measure of a new
     * second is there after the pass that ended it. */
    QUADREL_API int fnGetDecoderTrack(HDECODER hDecoder, RX_DECODER_TRACK* pTrack);

    /* The pace of a recording played by fnStartWaveReceive, as a
     * share of its audio's own time. 1, the default, plays one pass of 2048 samples per
     * 256 ms, as the audio came. Below 1 a pass comes after that share of its 256 ms (0.25:
     * four times as fast), but only once the host has read the spectrum of the pass before
     * with fnGetFFTData, as a live host would have: so 0 plays as fast as the host reads,
     * and the host gets the blocks it would get at the audio's pace. A host that sets a
     * pace below 1 must read every spectrum, or the recording waits for it (a stop still
     * ends the run). Values are clamped to 0..1 (not a number: 1); returns the pace set. It
     * holds until changed, across starts and stops, and a running recording takes it from
     * its next pass on. The sound card keeps its own pace. */
    QUADREL_API double fnSetPlaybackPace(double dPace);

    /* A recording of what the receiver hears, so that a pass can be
     * decoded again later. Creates pszPath now (replacing a file of that name) as a mono
     * 16-bit PCM WAV file at 8000 samples/s; the worker of the next start writes into it
     * every pass of samples the demodulator gets, from the first to the last, and finishes
     * its header when that run ends (a stop, the end of a recording, a failed source). One
     * file for one run: a later start records nothing unless called again. NULL ends the
     * recording of the run going on at its next pass, and forgets one not yet begun. Returns
     * 0, or -1 when the file cannot be created (errno tells why). A write that fails (a full
     * disk) ends that recording; the file keeps what was written. */
    QUADREL_API int fnSetInputRecording(const char* pszPath);

#ifdef __cplusplus
}
#endif

#endif
