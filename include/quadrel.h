/* Quadrel: the receiver engine's interface for its hosts. The message windows that
 * receive its reports are declared in quadrel_window.h. */
#ifndef QUADREL_H
#define QUADREL_H

#include <stdint.h>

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

/* Receiver statuses (wParam of WM_RX_STATUS, result of a start). 10 to 33 are
 * error statuses; fnGetErrorString gives their text. */
#define RXS_LOOKING_FOR_SIGNAL 0
#define RXS_SEARCHING_FOR_SYNC 1
#define RXS_READING_BLOCK 2
#define RXS_CPU_TOO_SLOW 3
/* Not a receiver state: a WAV recording given to fnStartWaveReceive has been played
 * to its end. The engine has closed it and ended the run by itself; a later
 * fnStopReceive does nothing. */
#define RXS_END_OF_DATA 4

/* Error statuses: the result of a start that failed, or wParam of WM_RX_STATUS when a
 * run fails. fnGetErrorString gives their text. */
#define RXS_ERR_NO_WORKER (-1)        /* no worker thread could be created */
#define RXS_ERR_NO_MEMORY 10          /* memory allocation error */
#define RXS_ERR_READ_NOT_OPEN 11      /* read while the sound card is not open */
#define RXS_ERR_INPUT_OVERFLOW 12     /* input buffers overflowed */
#define RXS_ERR_INPUT_TIMEOUT 13      /* timed out waiting for input buffers */
#define RXS_ERR_WRITE_NOT_OPEN 14     /* write while the sound card is not open */
#define RXS_ERR_OUTPUT_UNDERFLOW 15   /* output buffers underflowed */
#define RXS_ERR_OUTPUT_TIMEOUT 16     /* timed out waiting for output buffers */
#define RXS_ERR_BAD_FORMAT 17         /* no 16-bit, 8000 Hz, mono capture */
#define RXS_ERR_STILL_PLAYING 18      /* still something playing */
#define RXS_ERR_UNPREPARED 19         /* header not prepared */
#define RXS_ERR_SYNCHRONOUS 20        /* device is synchronous */
#define RXS_ERR_BAD_DEVICE_ID 21      /* bad device id: is a sound card present? */
#define RXS_ERR_DRIVER_ENABLE 22      /* the driver failed to enable */
#define RXS_ERR_ALLOCATED 23          /* device already allocated */
#define RXS_ERR_INVALID_HANDLE 24     /* device handle is invalid */
#define RXS_ERR_NO_DRIVER 25          /* no device driver present */
#define RXS_ERR_NOT_SUPPORTED 26      /* function not supported */
#define RXS_ERR_BAD_ERROR_NUMBER 27   /* error value out of range */
#define RXS_ERR_INVALID_FLAG 28       /* invalid flag passed */
#define RXS_ERR_INVALID_PARAM 29      /* invalid parameter passed */
#define RXS_ERR_HANDLE_BUSY 30        /* handle being used */
#define RXS_ERR_REGISTRY 31           /* registry error */
#define RXS_ERR_NO_DRIVER_CALLBACK 32 /* the driver does not call back */
#define RXS_ERR_UNKNOWN 33            /* any other error */

/* What fnStartWaveReceive returns for a recording it cannot play (no text kept). */
#define RX_ERR_BAD_FORMAT 32     /* a WAV format the receiver does not take */
#define RX_ERR_NO_MEMORY 100     /* memory ran out */
#define RX_ERR_WAVE_OPEN 101     /* the file is missing or cannot be read */
#define RX_ERR_WAVE_NOT_RIFF 102 /* not a RIFF WAVE file */
#define RX_ERR_WAVE_CHUNK 103    /* no format or no data chunk, or not readable */
#define RX_ERR_WAVE_EMPTY 104    /* the data chunk holds no samples */
#define RX_ERR_WAVE_FORMAT 105   /* not a PCM format at all */

/* Samples per receive pass: 256 ms at 8000 samples/s. */
#define RX_PASS_SAMPLES 2048

/* A decoder of the host's own (fnCreateDecoder). */
typedef struct tagQuadrelDecoder* HDECODER;

/* A telemetry block: RX_BLOCK_DATA_BYTES data bytes and their CRC-16, high byte first. */
#define RX_BLOCK_BYTES 514
#define RX_BLOCK_DATA_BYTES 512 /* the data bytes, as the raw logs keep them */

/* A coded frame: its 256 data bytes and how its two Reed-Solomon codewords decoded. */
/* The detectors (fnSetDetector): comparing each bit's phase with the previous one's, or
 * tracking the carrier's phase and deciding each bit against it, with the comparing
 * detector kept running beside it. */
#define RX_DETECTOR_DIFFERENTIAL 0
#define RX_DETECTOR_COHERENT 1

#define RX_CODED_FRAME_BYTES 256
typedef struct tagRX_CODED_FRAME
{
    unsigned char bytes[RX_CODED_FRAME_BYTES]; /* corrected when bDecoded, else as received */
    int bDecoded;                              /* 1 both codewords decoded, 0 at least one failed */
    int nCorrected[2]; /* bytes corrected in codeword 0 and 1 (0..16); -1 for one that failed */
    int nDetector;     /* RX_DETECTOR_COHERENT when the coherent detector's symbols decoded the
                        * frame, else RX_DETECTOR_DIFFERENTIAL (a frame that failed too) */
} RX_CODED_FRAME;
/* The beacon lock as measured once a second (fnGetBeaconTrack). */
typedef struct RX_BEACON_TRACK
{
    double dSeconds;       /* audio time of the measure since the start of reception: the
                            * end of the second it describes */
    double dFrequencyHz;   /* the beacon's carrier frequency, -1 without a lock */
    double dUncertaintyHz; /* one standard deviation of dFrequencyHz, 0 without a lock */
    double dCn0DbHz;       /* carrier power over noise density in dB-Hz, -99 when no
                            * carrier shows */
    double dEbN0Db;        /* energy per bit over noise density in dB over the last block's
                            * length (10.4 s), -99 when no carrier showed */
    int bLocked;           /* 1 while the carrier is locked */
    int nFlags;            /* RX_TRACK_LEVEL_LOW and RX_TRACK_CLIPPED, or 0 */
} RX_BEACON_TRACK;

#define RX_TRACK_LEVEL_LOW 1 /* the input's level is far too low to measure anything */
#define RX_TRACK_CLIPPED 2   /* the input reached full scale during the second */

#ifdef __cplusplus
extern "C"
{
#endif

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
     * fnStartSoundReceive. At the end of the recording the engine posts WM_RX_STATUS with
     * RXS_END_OF_DATA, closes the file and ends the run itself. */
    QUADREL_API int fnStartWaveReceive(HWND hWnd, const char* pszPath);

    /* Writes "CorData.prn" in the current directory, stops the worker and waits up to
     * 2.5 s for it. Does nothing when no run is active. */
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

    /* The engine's version in hundredths (16: version 0.16). */
    QUADREL_API int fnGetDLLVersion(void);

    /* Display parameters of the spectrum: averaging count, output value of full scale,
     * reference level in dB (0: linear values). */
    QUADREL_API void fnSetFFTParams(int nParam1, double dParam2, int nParam3);

    /* Beyond the thirteen: repair of blocks whose CRC failed. The engine flips the
     * decisions of the 8 least reliable bits of such a block, each alone (level 1) and
     * then every pair of them (level 2), at most 36 candidates, and posts the first
     * candidate whose CRC holds as a good block. The chance that a block with three or
     * more wrong decisions is taken as good is at most 8 x 2^-15 at level 1 and
     * 28 x 2^-15 at level 2 (about 36 x 2^-16 on average), each candidate that could pass
     * being a chance of about 2^-15. So a gate comes first: from the block's own decision
     * variables and the parity of its wrong decisions (which the failed CRC tells) the
     * engine estimates how likely they are beyond the repair's reach, and repairs (single
     * flips for an odd number, pairs for an even one, among as many of the 8 weakest
     * decisions as that allows) only where a false accept stays below about one in a
     * million attempts. With the coherent detector (fnSetDetector) a failing block is
     * repaired on both of its paths, a doubled chance: each path's gate then allows half,
     * so the bound stays one in a million per block. On ideal decisions at 9 dB Eb/N0
     * the gates' models proved optimistic by about two (measured 1.1e-6 and 7.3e-7 per
     * attempt against 5e-7 each), as the single gate was before (1.4e-6). */

    /* Sets the repair level, clamped to 0 (off, the default) .. 2; returns the level set.
     * It holds from the next completed block until changed, across starts and stops. */
    QUADREL_API int fnSetRepairLevel(int nLevel);

    /* How many bit decisions the block fnGetDataBlock gave last needed flipped to pass its
     * CRC: 0 for a block taken as received or one that failed, else 1 or 2. */
    QUADREL_API int fnGetRepairedBits(void);

    /* Beyond the thirteen: the detector of the uncoded blocks, RX_DETECTOR_DIFFERENTIAL
     * (the default) or RX_DETECTOR_COHERENT; other values are clamped to these. Returns the
     * detector set. It holds until changed, across starts and stops. The coherent
     * detector tracks the carrier's phase and decides each bit against it, about 1 dB
     * more sensitive where the radio's oscillator is steady; the differential detector
     * keeps running beside it on the same bits and a block is taken from whichever holds
     * its CRC (the differential one's first). RX_DETECTOR_DIFFERENTIAL gives exactly the
     * blocks the engine gave before the coherent detector existed. With repair on, both
     * paths repair a failing block, each behind the gate with half the risk allowance, so
     * the chance that a block is falsely accepted stays below about one in a million
     * attempts with either detector. Decoders of the host's own (fnCreateDecoder) detect
     * differentially. */
    QUADREL_API int fnSetDetector(int nDetector);

    /* Beyond the thirteen: the beacon lock. The engine measures the beacon's carrier once
     * a second from the audio, also where no block decodes: its frequency to a small
     * fraction of a hertz with its uncertainty, its carrier-to-noise density and the
     * Eb/N0 over the last block's length. A frequency set by fnSetRXFrequency holds the
     * search within 150 Hz of it while a carrier shows there (after 2 s without one the
     * whole band from 300 to 3300 Hz is searched again). */

    /* Copies the last second's measure into *pTrack and returns 1; returns 0 with no
     * lock, the uncertainty 0 and the levels -99 before the first second of a reception
     * (or without an engine). pTrack must not be null. */
    QUADREL_API int fnGetBeaconTrack(RX_BEACON_TRACK* pTrack);
    /* Beyond the thirteen: a decoder of the host's own, for a recording decoded as fast
     * as the host can feed it. It has a demodulator and a spectrum analyser of its own,
     * apart from the engine's worker and its state (which may go on receiving meanwhile),
     * and decodes exactly as the worker does, repair off. The host runs its passes on a
     * thread of its choice, one thread per decoder at a time; it posts nothing. */

    /* A new decoder tuned to nHz (0 or less: the resting frequency; otherwise clamped as
     * fnSetRXFrequency clamps). NULL when memory ran out. */
    QUADREL_API HDECODER fnCreateDecoder(int nHz);

    /* One pass over RX_PASS_SAMPLES samples (doubles on the signed 16-bit scale; a host
     * pads a short last pass with zeros). Returns the receiver status after it (0 to 2),
     * -1 for a NULL decoder or samples. *pnBlocks, when pnBlocks is not NULL, gets the
     * number of blocks the pass completed: 0 or 1. A decoder, like the worker, keeps the
     * last 16 s of passes and demodulates them again when it finds the beacon late, so a
     * block may be reported a pass or more after it ended (the first block of a recording
     * whose beacon lies far from where the decoder rests); it is never reported twice.
     * Padding the recording with a second of zeros lets one found in its last pass out. */
    QUADREL_API int fnDecodePass(HDECODER hDecoder, const double* pSamples, int* pnBlocks);

    /* Copies the block the last pass completed (RX_BLOCK_BYTES bytes) and returns 1 when
     * its CRC was good, 0 when not; returns -1, pDst untouched, when the last pass
     * completed none. */
    QUADREL_API int fnGetDecodedBlock(HDECODER hDecoder, unsigned char* pDst);

    /* The decoder's receive frequency in Hz; 0 for a NULL decoder. */
    QUADREL_API int fnGetDecoderFrequency(HDECODER hDecoder);

    /* Frees the decoder; NULL is harmless. */
    QUADREL_API void fnDestroyDecoder(HDECODER hDecoder);

    /* Beyond the thirteen: a recording of what the receiver hears, so that a pass can be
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
