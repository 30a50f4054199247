// The headless receiver's command line.
#pragma once

#include "BeaconFormat.h"
#include "IqSampleFormat.h"
#include "RecordingReader.h"
#include "UdpEndpoint.h"
#include "quadrel.h"

#include <ctime>
#include <string>
#include <vector>

struct SOptions
{
    std::vector<std::string> inputs; // recordings, "-" for standard input, each decoded in turn
    std::string input;               // the one being decoded; empty with --live or --udp
    bool bUdp = false;               // datagrams on udp instead
    SUdpEndpoint udp;
    int nFrequency = 0;
    bool bJson = false;
    bool bHex = false;
    bool bLog = false;
    bool bKeepBad = false;
    bool bLive = false;
    int nDevice = -1;
    int nRepair = 0;                      // repair level for blocks whose CRC failed: 0 off, 1, 2
    int nDetector = RX_DETECTOR_COHERENT; // or RX_DETECTOR_DIFFERENTIAL
    SRecordingOptions recording;          // channel; rate and format of raw input
    bool bChannelGiven = false;           // --channel, --rate, --format on the command line
    bool bRateGiven = false;
    bool bFormatGiven = false;
    // Complex baseband (--iq, or a SigMF recording): the raw samples' format, the centre
    // frequency and the beacon's own (< 0: not given).
    bool bIq = false;
    EIqFormat iqFormat = EIqFormat::Cs16;
    double dCentreHz = -1.0;
    double dBeaconHz = -1.0;
    bool bStartTime = false;     // blocks are stamped from tStart, not from the decoding time
    std::time_t tStart = 0;      // when the recording began (UTC), whole seconds
    double dStartFraction = 0.0; // and the fraction of a second after them
    bool bQuiet = false;         // errors and warnings only on standard error
    std::string logDir;          // the daily logs' folder; empty: the current directory
    std::string recordPath;      // --record: what the receiver hears, as a WAV file
    bool bForce = false;         // --record may replace a file
    bool bTrack = false;         // print the beacon lock once a second
    // The target the lock's offset is measured from.
    int nLockToHz = BeaconFormat::kRestingFrequencyHz;
    std::string rig;        // "MODEL[:PORT]": keep this radio on frequency
    std::string rigctld;    // "HOST:PORT": the same through rigctld
    bool bRigGiven = false; // --rig, --rigctld on the command line, even empty
    bool bRigctldGiven = false;
    double dDeadbandHz = 3.0; // how far the beacon may stray before the radio is retuned
};

// 0 to go on; otherwise the process's exit code (-1: --help or --version was shown, exit 0).
int ParseArguments(int argc, char** argv, SOptions* pOptions);
