/*
 * Pulls I/Q samples through the front end until it yields a pass of audio, and turns audio
 * frequencies back into frequencies in the band. Open must succeed first, as it makes the stage
 * that the other methods use. OnTrack hands the decoder's lock back to that stage.
 */
#include "IqPasses.h"

#include "StopSignals.h"

bool CIqPasses::Open(const SOptions& options, int nStopFd, std::string* pError)
{
    SIqInputOptions input;
    input.bRaw = options.bFormatGiven;
    input.format = options.iqFormat;
    input.nRate = options.recording.nRawRate;
    const bool bOpened = options.bUdp ? m_Input.OpenUdp(options.udp, input, nStopFd, pError)
                                      : m_Input.Open(options.input, input, nStopFd, pError);
    if (!bOpened)
        return false;
    m_bHaveCentre = m_Input.CentreHz(&m_dCentreHz);
    // A centre given as an option wins over the SigMF one. Negative means not given, so 0 counts
    // as a centre.
    if (options.dCentreHz >= 0.0)
    {
        m_bHaveCentre = true;
        m_dCentreHz = options.dCentreHz;
    }
    m_bHaveBeacon = options.dBeaconHz >= 0.0;
    m_dBeaconHz = options.dBeaconHz;
    m_pStage = std::make_unique<CIqFrontEnd>(m_Input.Rate());
    m_pSamples = std::make_unique<std::complex<double>[]>(static_cast<size_t>(m_pStage->MaxFeed()));
    return true;
}

// nSamples is only returned: TakePass is told no length, so pDst must have room for a whole pass.
int CIqPasses::Read(double* pDst, int nSamples, std::string* pError)
{
    while (!m_pStage->TakePass(pDst))
    {
        if (m_bDone)
            return 0;
        // A stop ends the input: what the stage holds back still goes out.
        if (StopRequested())
            m_bInputEnded = true;
        if (m_bInputEnded)
        {
            // Finish is called again for as long as it returns true, with TakePass tried after
            // each call. Once it returns false, TakePass gets one last try before Read returns 0.
            m_bDone = !m_pStage->Finish();
            continue;
        }
        const long nGot = m_Input.Read(m_pSamples.get(), m_pStage->MaxFeed(), pError);
        if (nGot < 0)
            return -1;
        if (nGot == 0)
            m_bInputEnded = true;
        else
            m_pStage->Feed(m_pSamples.get(), static_cast<int>(nGot));
    }
    return nSamples;
}

void CIqPasses::OnTrack(double dSeconds, bool bLocked, double dAudioHz)
{
    m_pStage->OnTrack(dSeconds, bLocked, dAudioHz);
}

double CIqPasses::BandHz(double dSeconds, double dAudioHz) const
{
    const double dOffset = m_pStage->OffsetHz(dSeconds, dAudioHz);
    return m_bHaveCentre ? m_dCentreHz + dOffset : dOffset;
}

bool CIqPasses::LoErrorHz(double dBandHz, double* pErrorHz) const
{
    if (!m_bHaveCentre || !m_bHaveBeacon)
        return false;
    *pErrorHz = dBandHz - m_dBeaconHz;
    return true;
}
