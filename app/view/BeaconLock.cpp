#include "BeaconLock.h"

#include "RadioWorker.h"

#include <QThread>
#include <QTime>

#include <clocale>

namespace
{

constexpr unsigned long kCloseWaitMs = 3000;

// The dial to the hertz, in megahertz as radios show it.
QString DialText(double dDialHz)
{
    return QString::number(dDialHz / 1e6, 'f', 6);
}

} // namespace

CBeaconLock::CBeaconLock(QObject* pParent) : QObject(pParent)
{
    // Hamlib's rig_open switches LC_NUMERIC to "C" and back on the radio's thread, and reads
    // the old name after setlocale has freed it. With numbers in "C" already (the window
    // formats its own through Qt) it has nothing to switch. Set here, before that thread.
    std::setlocale(LC_NUMERIC, "C");
    NewKeeper();
    m_pWorker = new CRadioWorker;
    m_pThread = new QThread;
    m_pWorker->moveToThread(m_pThread);
    connect(m_pThread, &QThread::finished, m_pWorker, &QObject::deleteLater);
    connect(m_pWorker, &CRadioWorker::Reached, this, &CBeaconLock::OnReached);
    connect(m_pWorker, &CRadioWorker::Moved, this, &CBeaconLock::OnMoved);
    connect(m_pWorker, &CRadioWorker::Failed, this, &CBeaconLock::OnFailed);
    m_pThread->setObjectName(QStringLiteral("radio"));
    m_pThread->start();
    SetState(QStringLiteral("off"));
}

CBeaconLock::~CBeaconLock()
{
    // The worker's signals die with this object; its call under way is waited for, unless
    // a radio that does not answer holds it longer than a closing window should wait: then
    // the thread is left to end by itself with the process.
    m_pThread->quit();
    if (m_pThread->wait(kCloseWaitMs))
        delete m_pThread;
}

void CBeaconLock::NewKeeper()
{
    m_pKeeper =
        std::make_unique<CFrequencyKeeper>(SKeeperSettings{m_Setup.dTargetHz, m_Setup.dDeadbandHz});
}

void CBeaconLock::SetSetup(const SRadioSetup& setup)
{
    if (setup == m_Setup)
        return;
    const bool bNewTarget = setup.dTargetHz != m_Setup.dTargetHz;
    m_Setup = setup;
    NewKeeper();
    if (bNewTarget)
        emit TargetChanged(m_Setup.dTargetHz);
    if (m_bOn)
    {
        // The new radio is reached afresh.
        m_bOn = false;
        SetOn(true);
    }
}

void CBeaconLock::SetOn(bool bOn)
{
    if (bOn == m_bOn)
        return;
    m_bOn = bOn;
    NewKeeper();
    if (!bOn)
    {
        QMetaObject::invokeMethod(m_pWorker, &CRadioWorker::Release, Qt::QueuedConnection);
        SetState(QStringLiteral("off"));
        return;
    }
    m_nCorrections = 0;
    m_bRadioAnswers = false;
    m_LastCorrection.clear();
    SetState(QStringLiteral("reaching the radio at %1...").arg(m_Setup.Address()));
    CRadioWorker* pWorker = m_pWorker;
    const bool bDaemon = m_Setup.bDaemon;
    const QString address = m_Setup.Address();
    QMetaObject::invokeMethod(
        pWorker, [pWorker, bDaemon, address] { pWorker->Configure(bDaemon, address); },
        Qt::QueuedConnection);
}

void CBeaconLock::OnSecond(const RX_BEACON_TRACK& track)
{
    // A new reception starts its clock again.
    if (track.dSeconds <= m_dLastSeconds)
        NewKeeper();
    m_dLastSeconds = track.dSeconds;
    if (!m_bOn)
        return;
    ShowBeaconLocked(track.bLocked != 0);
    const double dStep = m_pKeeper->OnSecond(track.dSeconds, track.bLocked != 0, track.dFrequencyHz,
                                             track.dUncertaintyHz, m_bReadingBlock);
    if (dStep != 0.0)
    {
        CRadioWorker* pWorker = m_pWorker;
        QMetaObject::invokeMethod(
            pWorker, [pWorker, dStep] { pWorker->Move(dStep); }, Qt::QueuedConnection);
    }
}

void CBeaconLock::SetState(const QString& text)
{
    if (text == m_StateText)
        return;
    m_StateText = text;
    emit StateChanged(text);
}

void CBeaconLock::ShowBeaconLocked(bool bLocked)
{
    if (bLocked == m_bBeaconLocked)
        return;
    m_bBeaconLocked = bLocked;
    if (!m_bOn || !m_bRadioAnswers)
        return;
    const QString radio = QStringLiteral("radio at %1 MHz").arg(DialText(m_dDialHz));
    const QString correction =
        m_LastCorrection.isEmpty() ? QStringLiteral("no correction yet") : m_LastCorrection;
    SetState(bLocked
                 ? QStringLiteral("locked, %1; %2").arg(correction, radio)
                 : QStringLiteral("waiting for the beacon to lock; %1; %2").arg(correction, radio));
}

void CBeaconLock::OnReached(double dDialHz)
{
    if (!m_bOn)
        return;
    m_bRadioAnswers = true;
    m_dDialHz = dDialHz;
    SetState(QStringLiteral("on, no correction yet; radio at %1 MHz").arg(DialText(dDialHz)));
}

void CBeaconLock::OnMoved(double dAudioHz, double dDialHz)
{
    if (!m_bOn)
        return;
    ++m_nCorrections;
    m_bRadioAnswers = true;
    m_dDialHz = dDialHz;
    m_LastCorrection = QString::asprintf("last correction %+.0f Hz at ", dAudioHz) +
                       QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    SetState(
        QStringLiteral("locked, %1; radio at %2 MHz").arg(m_LastCorrection, DialText(dDialHz)));
    emit Corrected(dAudioHz, dDialHz);
}

void CBeaconLock::OnFailed(const QString& reason)
{
    if (!m_bOn)
        return;
    m_bRadioAnswers = false;
    SetState(QStringLiteral("radio not reachable: %1").arg(reason));
}
