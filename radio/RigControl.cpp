/*
 * Checks the operator's choice of radio, then opens it on demand and moves its dial by read,
 * compare, set and remember. SetRig or SetDaemon must have succeeded first, since Connect opens
 * the model and port they store. Reach and Move go through Connect and ReadDial, so a lost radio
 * is reopened by the next call that is due. A failed Hamlib call ends in Fail, which closes the
 * radio; a frequency that is not believed leaves it open. The told flags keep the notices from
 * repeating.
 */
#include "RigControl.h"

#include "HamlibCalls.h"
#include "TcpProbe.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// How long Hamlib waits for each answer of the radio, and how long a rigctld may take to
// accept the connection.
constexpr int kTimeoutMs = 1000;
constexpr int kConnectTimeoutMs = 3000;

// Reads a whole decimal number from 1 to 1000000; SetDaemon uses it for the port too and adds its
// own upper limit.
bool ParseModel(const std::string& text, int* pModel)
{
    char* pEnd = nullptr;
    const long nModel = std::strtol(text.c_str(), &pEnd, 10);
    // strtol gives 0 for an empty text and stops at the first odd character, so "12x" fails on
    // pEnd. A number too large for long comes back as the largest long and fails the range.
    if (text.empty() || *pEnd != '\0' || nModel <= 0 || nModel > 1000000)
        return false;
    *pModel = static_cast<int>(nModel);
    return true;
}

} // namespace

CRigControl::CRigControl(double dLargestStepHz) : m_ReadBack(dLargestStepHz) {}

CRigControl::~CRigControl()
{
    Disconnect();
}

bool CRigControl::SetRig(const std::string& modelAndPort, std::string* pError)
{
    // The first colon splits the text, so a port may hold colons itself: "2:localhost:4532" is
    // model 2 on "localhost:4532".
    const size_t nColon = modelAndPort.find(':');
    int nModel = 0;
    if (!ParseModel(modelAndPort.substr(0, nColon), &nModel))
    {
        *pError =
            "--rig takes a Hamlib model number and optionally :PORT, not '" + modelAndPort + "'";
        return false;
    }
    // A number Hamlib has no radio for would be tried again and again to no end. Without
    // Hamlib nothing can be checked: that is said when the radio is first reached.
    std::string reason;
    if (const SHamlib* pHamlib = Hamlib(&reason))
    {
        pHamlib->set_debug(RIG_DEBUG_NONE);
        // The backend that holds the model has to be loaded before get_caps can find it.
        pHamlib->check_backend(nModel);
        if (!pHamlib->get_caps(nModel))
        {
            *pError = "--rig: Hamlib has no radio model " + std::to_string(nModel) +
                      " (rigctl --list gives them)";
            return false;
        }
    }
    // The members change only after all checks have passed, so a refused text leaves the earlier
    // choice in place.
    m_nModel = nModel;
    m_Port = nColon == std::string::npos ? std::string() : modelAndPort.substr(nColon + 1);
    m_Name = "the radio (Hamlib model " + std::to_string(nModel) +
             (m_Port.empty() ? std::string() : " on " + m_Port) + ")";
    return true;
}

bool CRigControl::SetDaemon(const std::string& endpoint, std::string* pError)
{
    // The last colon splits here, because an IPv6 host has colons of its own: "::1:4532" is host
    // "::1" and port 4532.
    const size_t nColon = endpoint.rfind(':');
    int nPort = 0;
    if (nColon == std::string::npos || nColon == 0 ||
        !ParseModel(endpoint.substr(nColon + 1), &nPort) || nPort > 65535)
    {
        *pError = "--rigctld takes HOST:PORT, not '" + endpoint + "'";
        return false;
    }
    m_nModel = RIG_MODEL_NETRIGCTL;
    m_Port = endpoint;
    m_Name = "rigctld at " + endpoint;
    return true;
}

// Adds Hamlib's own reason to the failure. RIG_OK as nError means that Hamlib gave none.
void CRigControl::Fail(const std::string& what, int nError)
{
    std::string reason;
    if (nError != RIG_OK && m_pHamlib)
    {
        // Hamlib puts its debug trace before its one line of reason.
        reason = m_pHamlib->error(nError);
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        // With the line ends at the back gone, what follows the last one left is the reason.
        // Without any, find_last_of gives npos, and npos + 1 is 0, which keeps the whole text.
        reason = reason.substr(reason.find_last_of("\r\n") + 1);
    }
    Fail(what, reason);
}

// Each failure renews m_Failure, but only the first since the radio was last reached goes out as a
// notice.
void CRigControl::Fail(const std::string& what, const std::string& reason)
{
    m_Failure = "cannot " + what + " " + m_Name;
    if (!reason.empty())
        m_Failure += ": " + reason;
    if (!m_bToldFailure && m_Notice)
    {
        char szRetry[32];
        std::snprintf(szRetry, sizeof szRetry, "%.0f s", kRetrySeconds);
        m_Notice(m_Failure + "; decoding goes on, and the radio is tried again every " + szRetry);
    }
    m_bToldFailure = true;
    // Dropping the handle makes the next Connect start afresh; it also frees one whose open
    // failed.
    Disconnect();
}

bool CRigControl::Connect(double dSeconds)
{
    if (m_pRig)
        return true;
    if (dSeconds < m_dNextTry)
        return false;
    // Set before the attempt, so that a failure at any step below waits its turn: after a try at
    // 20 s, a call at 25 s returns false at once and one at 30 s tries again.
    m_dNextTry = dSeconds + kRetrySeconds;
    std::string reason;
    m_pHamlib = Hamlib(&reason);
    if (!m_pHamlib)
    {
        Fail("load Hamlib (" + reason + ") for", RIG_OK);
        return false;
    }
    m_pHamlib->set_debug(RIG_DEBUG_NONE);
    std::string why;
    // Hamlib's own connect has no such limit, so the daemon is probed before a handle exists.
    if (m_nModel == RIG_MODEL_NETRIGCTL && !TcpAcceptsWithin(m_Port, kConnectTimeoutMs, &why))
    {
        Fail("reach", why);
        return false;
    }
    m_pRig = m_pHamlib->init(m_nModel);
    if (!m_pRig)
    {
        Fail("use", RIG_OK);
        return false;
    }
    // Port, time-out and retries must be in the handle before open, which uses them.
    if (!m_Port.empty())
        std::strncpy(m_pRig->state.rigport.pathname, m_Port.c_str(), HAMLIB_FILPATHLEN - 1);
    m_pRig->state.rigport.timeout = kTimeoutMs;
    m_pRig->state.rigport.retry = 0;
    const int nOpened = m_pHamlib->open(m_pRig);
    if (nOpened != RIG_OK)
    {
        Fail("reach", nOpened);
        return false;
    }
    if (m_bToldFailure && m_Notice)
        m_Notice(m_Name + " reached again");
    m_bToldFailure = false;
    m_Failure.clear();
    return true;
}

// Does nothing without a handle, so Fail and the destructor may call it at any time.
void CRigControl::Disconnect()
{
    if (!m_pRig)
        return;
    m_pHamlib->close(m_pRig);
    m_pHamlib->cleanup(m_pRig);
    m_pRig = nullptr;
}

// Unlike Fail, a refusal keeps the connection, and the next call reads the dial again without
// waiting for a retry.
bool CRigControl::Believed(double dHz, const char* pWhat)
{
    const std::string refusal = m_ReadBack.Refusal(dHz);
    if (refusal.empty())
        return true;
    m_Failure = m_Name + " " + pWhat + " " + refusal;
    if (!m_bToldRefusal && m_Notice)
        m_Notice(m_Failure + "; the radio is left where it is until it reads believably");
    m_bToldRefusal = true;
    return false;
}

// Needs an open handle, so callers run Connect first. The outputs are written only when the dial
// was read and believed.
bool CRigControl::ReadDial(double* pDialHz, ESideband* pSideband, bool bBySideband)
{
    freq_t dDial = 0.0;
    rmode_t nMode = RIG_MODE_NONE;
    pbwidth_t nWidth = 0;
    int nResult = m_pHamlib->get_freq(m_pRig, RIG_VFO_CURR, &dDial);
    if (nResult == RIG_OK)
        nResult = m_pHamlib->get_mode(m_pRig, RIG_VFO_CURR, &nMode, &nWidth);
    if (nResult != RIG_OK)
    {
        Fail("read the frequency of", nResult);
        return false;
    }
    if (!Believed(dDial, "reads a dial frequency that cannot be believed:"))
        return false;
    if (m_bToldRefusal && m_Notice)
        m_Notice(m_Name + " reads a believable dial frequency again");
    m_bToldRefusal = false;
    // The reference follows each believed reading, so an operator may go any distance in steps
    // that each stay within the limit.
    m_ReadBack.Believe(dDial);
    *pDialHz = dDial;
    *pSideband = SidebandOf(nMode);
    if (bBySideband && *pSideband == ESideband::Unknown && nMode != m_nToldMode && m_Notice)
    {
        m_Notice(m_Name + " is in mode " + m_pHamlib->mode_name(nMode) +
                 ", which has no sideband for the beacon's tone to follow; the dial is moved "
                 "as in upper sideband (USB)");
        m_nToldMode = nMode;
    }
    return true;
}

bool CRigControl::Reach(double dSeconds)
{
    ESideband sideband = ESideband::Upper;
    return Connect(dSeconds) && ReadDial(&m_dDialHz, &sideband, true);
}

bool CRigControl::MoveAudio(double dAudioHz, double dSeconds)
{
    return Move(dAudioHz, true, dSeconds);
}

bool CRigControl::MoveDial(double dHz, double dSeconds)
{
    return Move(dHz, false, dSeconds);
}

// A positive dHz raises the dial, except in lower sideband when bBySideband is set.
bool CRigControl::Move(double dHz, bool bBySideband, double dSeconds)
{
    if (!Connect(dSeconds))
        return false;
    double dDial = 0.0;
    ESideband sideband = ESideband::Upper;
    if (!ReadDial(&dDial, &sideband, bBySideband))
        return false;
    // From 145000000 Hz, a dHz of 40 gives 145000040 in upper sideband and 144999960 in lower. The
    // result is a whole number of hertz.
    const double dNewDial =
        std::round(dDial + (bBySideband && sideband == ESideband::Lower ? -dHz : dHz));
    // The reference is now the dial just read, so this refuses too large a step and a result of 0
    // or below.
    if (!Believed(dNewDial, "would be retuned to a dial frequency that cannot be right:"))
        return false;
    const int nSet = m_pHamlib->set_freq(m_pRig, RIG_VFO_CURR, dNewDial);
    if (nSet != RIG_OK)
    {
        Fail("retune", nSet);
        return false;
    }
    // The next reading is compared with where the radio was sent, not with where it came from.
    m_ReadBack.Believe(dNewDial);
    m_dDialHz = dNewDial;
    return true;
}
