/*
 * Turns each request into a call on m_pRig and answers with a signal: Reached or Moved with the
 * dial's frequency, or Failed with the reason. m_pRig is null until Configure accepts an address
 * and again after Release.
 */
#include "RadioWorker.h"

CRadioWorker::CRadioWorker()
{
    m_Clock.start();
}

CRadioWorker::~CRadioWorker() = default;

double CRadioWorker::Now() const
{
    // Past the rig's first retry time even at the first call.
    return static_cast<double>(m_Clock.elapsed()) / 1000.0 + CRigControl::kRetrySeconds;
}

void CRadioWorker::Configure(bool bDaemon, const QString& address)
{
    // The previous radio is dropped here, even if the new address is then refused.
    m_pRig = std::make_unique<CRigControl>();
    std::string error;
    const std::string text = address.toStdString();
    if (!(bDaemon ? m_pRig->SetDaemon(text, &error) : m_pRig->SetRig(text, &error)))
    {
        // With no rig left, later Reach and Move calls return without a signal.
        m_pRig.reset();
        emit Failed(QString::fromStdString(error));
        return;
    }
    Reach();
}

void CRadioWorker::Reach()
{
    if (!m_pRig)
        return;
    if (m_pRig->Reach(Now()))
        emit Reached(m_pRig->DialHz());
    else
        emit Failed(QString::fromStdString(m_pRig->Failure()));
}

void CRadioWorker::Release()
{
    m_pRig.reset();
}

void CRadioWorker::Move(double dAudioHz)
{
    if (!m_pRig)
        return;
    if (m_pRig->MoveAudio(dAudioHz, Now()))
        emit Moved(dAudioHz, m_pRig->DialHz());
    else
        emit Failed(QString::fromStdString(m_pRig->Failure()));
}
