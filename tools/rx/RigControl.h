// The radio, through Hamlib: a rig model on a port (--rig MODEL[:PORT]) or a rigctld daemon
// (--rigctld HOST:PORT). Retunes the dial by a given change in the direction of the radio's
// sideband. A radio that cannot be reached is said once in words and tried again every
// kRetrySeconds of audio; it never stops the decoding.
#pragma once

#include <string>

struct s_rig;
struct SHamlib;

class CRigControl
{
public:
    static constexpr double kRetrySeconds = 10.0;

    CRigControl() = default;
    ~CRigControl();
    CRigControl(const CRigControl&) = delete;
    CRigControl& operator=(const CRigControl&) = delete;

    // "MODEL[:PORT]" for --rig, "HOST:PORT" for --rigctld. False with the reason when the
    // text is not of that form; nothing is opened yet.
    bool SetRig(const std::string& modelAndPort, std::string* pError);
    bool SetDaemon(const std::string& endpoint, std::string* pError);
    bool Configured() const { return m_nModel != 0; }

    // Moves the beacon's audio down by dAudioHz: the dial changes by it in upper sideband,
    // against it in lower. dSeconds is the audio time, for the retries. Returns true when
    // the radio took the new frequency; a failure is said once until the radio is back.
    bool MoveAudio(double dAudioHz, double dSeconds);

    // What the radio was, last time it was reached.
    double DialHz() const { return m_dDialHz; }
    const std::string& Name() const { return m_Name; }

private:
    bool Connect(double dSeconds);
    void Disconnect();
    void Fail(const std::string& what);

    int m_nModel = 0;
    std::string m_Port;
    std::string m_Name;                 // how the radio is spoken of
    const SHamlib* m_pHamlib = nullptr; // loaded at the first connection
    s_rig* m_pRig = nullptr;
    double m_dNextTry = 0.0;
    bool m_bToldFailure = false;
    double m_dDialHz = 0.0;
};
