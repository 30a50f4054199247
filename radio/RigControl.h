// The radio, through Hamlib: a rig model on a port ("MODEL[:PORT]") or a rigctld daemon
// ("HOST:PORT"). Retunes the dial by a given change in the direction of the radio's
// sideband, from a dial read back from the radio and believed (DialReadBack.h); a read-back
// refused is said once until a believable one comes, and the radio is left where it is. A radio
// that cannot be reached is said once in words, through the notice the owner gives, and tried again
// every kRetrySeconds; it never stops the decoding. Hamlib's calls can block for a second or more
// (each answer is waited for up to 1 s, and a rigctld must take the connection within 3 s): the
// receivers run them on a thread of their own.
#pragma once

#include "DialReadBack.h"
#include "FrequencyKeeper.h"
#include "Sideband.h"

#include <functional>
#include <string>

struct s_rig;
struct SHamlib;

class CRigControl
{
public:
    static constexpr double kRetrySeconds = 10.0;

    // dLargestStepHz: the largest move asked for at a time, which a dial read back may be
    // away from the last known one (with a margin for the operator turning it).
    explicit CRigControl(double dLargestStepHz = CFrequencyKeeper::kMaxStepHz);
    ~CRigControl();
    CRigControl(const CRigControl&) = delete;
    CRigControl& operator=(const CRigControl&) = delete;

    // A sentence for the operator: the radio cannot be reached, or is reached again.
    using Notice = std::function<void(const std::string& text)>;
    void SetNotice(Notice notice) { m_Notice = std::move(notice); }

    // "MODEL[:PORT]" for --rig, "HOST:PORT" for --rigctld. False with the reason when the
    // text is not of that form or Hamlib has no such model; nothing is opened yet.
    bool SetRig(const std::string& modelAndPort, std::string* pError);
    bool SetDaemon(const std::string& endpoint, std::string* pError);
    bool Configured() const { return m_nModel != 0; }

    // Moves the beacon's audio down by dAudioHz: the dial changes by it in upper sideband,
    // against it in lower and reversed modes; in a mode without a sideband (FM, AM), as in
    // upper, said each time the radio is found in such a mode anew. dSeconds is the caller's clock,
    // for the retries. Returns true when the radio took the new frequency; a failure is said once
    // until the radio is back.
    bool MoveAudio(double dAudioHz, double dSeconds);
    // Moves the dial up by dHz (negative: down) whatever the radio's mode: for a receiver
    // that hears the radio's I/Q, where no sideband turns the spectrum round.
    bool MoveDial(double dHz, double dSeconds);

    // Opens the radio unless it is open or its next try is later than dSeconds, and reads
    // its dial. False when it cannot be reached; Failure says why.
    bool Reach(double dSeconds);

    // The caller's time from which Reach and MoveAudio try the radio again.
    double NextTry() const { return m_dNextTry; }

    // What the radio was, last time it was reached.
    double DialHz() const { return m_dDialHz; }
    const std::string& Name() const { return m_Name; }
    // Why the radio was last not reached or not retuned ("cannot reach rigctld at
    // 127.0.0.1:4532: IO error"); empty since it was last reached.
    const std::string& Failure() const { return m_Failure; }

private:
    bool Connect(double dSeconds);
    bool Move(double dHz, bool bBySideband, double dSeconds);
    // bBySideband: the mode matters, and a mode without a sideband is said.
    bool ReadDial(double* pDialHz, ESideband* pSideband, bool bBySideband);
    bool Believed(double dHz, const char* pWhat);
    void Disconnect();
    void Fail(const std::string& what, int nError);
    void Fail(const std::string& what, const std::string& reason);

    int m_nModel = 0;
    std::string m_Port;
    std::string m_Name;                 // how the radio is spoken of
    const SHamlib* m_pHamlib = nullptr; // loaded at the first connection
    s_rig* m_pRig = nullptr;
    double m_dNextTry = 0.0;
    bool m_bToldFailure = false;
    double m_dDialHz = 0.0;
    CDialReadBack m_ReadBack;
    bool m_bToldRefusal = false;
    rmode_t m_nToldMode = RIG_MODE_NONE; // the last mode without a sideband that was said
    std::string m_Failure;
    Notice m_Notice;
};
