// Runs a generated beacon recording through the engine's standalone receiver, pass by
// pass, and keeps what a test of the beacon lock looks at: every block with its verdict
// and the frequency reported for it, and every second's track.
#pragma once

#include "BeaconSignal.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "worker/StandaloneReceiver.h"

#include <functional>
#include <vector>

struct SRunBlock
{
    FramedBlock bytes;
    bool bCrcOk;
    double dHz;     // the beacon's frequency as reported with the block
    double dEbN0Db; // the block's Eb/N0 estimate
    double dSeconds;
};

struct SBeaconRun
{
    std::vector<SRunBlock> blocks;
    std::vector<SBeaconTrack> tracks;
};

// The frequency a host reports for a block: the locked carrier, else the tuning.
inline double ReportedHz(CStandaloneReceiver& receiver)
{
    const double dHz = receiver.Tracker().CarrierHz();
    return dHz > 0.0 ? dHz : receiver.Demodulator().GetFrequency();
}

// nTuneHz > 0 tunes there before the first pass; pBeforePass, when set, runs before
// each pass with the pass's index.
inline SBeaconRun
RunBeacon(const std::vector<int16_t>& signal, int nTuneHz = 0, int nRepairLevel = 0,
          const std::function<void(CStandaloneReceiver&, size_t)>& beforePass = {})
{
    SBeaconRun run;
    CStandaloneReceiver receiver;
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    receiver.Start(hWnd, nTuneHz);
    receiver.Demodulator().SetRepairLevel(nRepairLevel);
    std::vector<double> buffer(kPassSamples);
    size_t nPass = 0;
    for (size_t nStart = 0; nStart < signal.size(); nStart += kPassSamples, ++nPass)
    {
        if (beforePass)
            beforePass(receiver, nPass);
        for (int n = 0; n < kPassSamples; ++n)
            buffer[n] = nStart + n < signal.size() ? signal[nStart + n] : 0.0;
        receiver.Pass(buffer.data(), hWnd);
        if (receiver.Tracker().Last().dSeconds >
            (run.tracks.empty() ? 0.0 : run.tracks.back().dSeconds))
            run.tracks.push_back(receiver.Tracker().Last());
        MSG msg;
        while (PeekMessageA(&msg, hWnd))
        {
            if (msg.message != WM_RX_BLOCK)
                continue;
            SRunBlock block;
            block.bCrcOk = receiver.Demodulator().GetDataBlock(block.bytes.data()) != 0;
            block.dHz = ReportedHz(receiver);
            block.dEbN0Db = receiver.Tracker().EbN0Db(BeaconFormat::kBlockSeconds);
            block.dSeconds = receiver.Tracker().Seconds();
            run.blocks.push_back(block);
        }
    }
    UnregisterMessageWindow(hWnd);
    return run;
}
