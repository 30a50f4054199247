// The radio of --rig and --rigctld on a thread of its own. Hamlib's calls wait for the
// radio's answers (a second for each one a silent rigctld never gives), and a recording is
// decoded a thousand times faster than real time: the decoding asks for a retune and goes on.
// The radio is tried again every 10 s of the clock on the wall, not of the audio.
#pragma once

#include "RigControl.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A retune the decoding asks for, and what it was asked on.
struct SRetune
{
    double dMoveHz;  // how far to move the beacon's audio down (negative: up); or with bDial,
                     // the dial up
    double dSeconds; // into the input, when the beacon was measured
    double dBeaconHz;
    bool bDial = false; // the receiver hears the radio's I/Q: no sideband turns the move round
};

class CRadioThread
{
public:
    // How long the end of a run waits for the radio to finish what it is doing.
    static constexpr int kEndWaitMs = 5000;

    using FNotice = std::function<void(const std::string& text, double dSeconds)>;
    using FRetuned = std::function<void(const SRetune& retune, double dDialHz)>;

    // Takes the radio, configured; notice says what the radio says (it cannot be reached,
    // a read-back is refused), with the time of the retune it was working on; retuned says
    // a retune done. Both are called on the radio's thread.
    CRadioThread(std::unique_ptr<CRigControl> pRig, FNotice notice, FRetuned retuned);
    // Waits up to kEndWaitMs for a retune under way; a radio that has still not answered
    // is left behind with its thread, to end with the process.
    ~CRadioThread();
    CRadioThread(const CRadioThread&) = delete;
    CRadioThread& operator=(const CRadioThread&) = delete;

    // Hands a retune to the radio without waiting for it. One not yet taken up is replaced:
    // the newer measure is the better one.
    void Retune(const SRetune& retune);

private:
    struct SShared;
    static void Serve(std::shared_ptr<SShared> pShared);

    std::shared_ptr<SShared> m_pShared;
    std::thread m_Thread;
};
