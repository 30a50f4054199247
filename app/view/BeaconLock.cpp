#include "BeaconLock.h"

#include "RadioWorker.h"

#include <QDateTime>
#include <QThread>

#include <clocale>
#include <cmath>

namespace
{

constexpr unsigned long kCloseWaitMs = 3000;
constexpr int kRetryMs = static_cast<int>(CRigControl::kRetrySeconds * 1000) + 100;

// The dial to the hertz, in megahertz as radios show it.
QString DialText(double dDialHz)
{
    return QString::number(dDialHz / 1e6, 'f', 6);
}

// The time nAheadS seconds from now, as the operator reads it beside the UTC clock.
QString UtcTime(int nAheadS)
{
    return QDateTime::currentDateTimeUtc().addSecs(nAheadS).toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral(" UTC");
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
    // Past the radio's own retry time, so that the try is not refused as too early.
    m_RetryTimer.setSingleShot(true);
    m_RetryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_RetryTimer, &QTimer::timeout, this, &CBeaconLock::Retry);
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
    m_RetryTimer.stop();
    m_Failure.clear();
    m_bRadioAnswers = false;
    m_bBeaconSeen = false;
    if (!bOn)
    {
        QMetaObject::invokeMethod(m_pWorker, &CRadioWorker::Release, Qt::QueuedConnection);
        ShowState();
        return;
    }
    m_nCorrections = 0;
    m_LastCorrection.clear();
    ShowState();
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
    m_bBeaconSeen = true;
    m_bBeaconLocked = track.bLocked != 0;
    m_dOffsetHz = track.dFrequencyHz - m_Setup.dTargetHz;
    ShowState();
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

void CBeaconLock::ShowState()
{
    if (!m_bOn)
    {
        SetState(QStringLiteral("off"));
        return;
    }
    if (!m_bRadioAnswers)
    {
        SetState(m_Failure.isEmpty()
                     ? QStringLiteral("reaching the radio at %1...").arg(m_Setup.Address())
                     : QStringLiteral("radio not reachable: %1; next try at %2")
                           .arg(m_Failure, m_NextTry));
        return;
    }
    const QString radio = QStringLiteral("radio at %1 MHz").arg(DialText(m_dDialHz));
    const QString correction =
        m_LastCorrection.isEmpty() ? QStringLiteral("no correction yet") : m_LastCorrection;
    if (!m_bBeaconSeen)
        SetState(QStringLiteral("on, %1; %2").arg(correction, radio));
    else if (!m_bBeaconLocked)
        SetState(QStringLiteral("waiting for the beacon to lock; %1; %2").arg(correction, radio));
    else if (std::fabs(m_dOffsetHz) <= m_Setup.dDeadbandHz)
        SetState(QStringLiteral("locked, %1; %2").arg(correction, radio));
    else
        SetState(QString::asprintf("correcting: beacon %+.1f Hz from %.0f Hz; ", m_dOffsetHz,
                                   m_Setup.dTargetHz) +
                 QStringLiteral("%1; %2").arg(correction, radio));
}

void CBeaconLock::OnReceptionEnd()
{
    m_bBeaconLocked = false;
    ShowState();
}

void CBeaconLock::OnReached(double dDialHz)
{
    if (!m_bOn)
        return;
    const bool bWasLost = !m_Failure.isEmpty();
    m_bRadioAnswers = true;
    m_Failure.clear();
    m_RetryTimer.stop();
    m_dDialHz = dDialHz;
    emit Notice(QStringLiteral("Beacon lock: %1 %2, at %3 MHz")
                    .arg(m_Setup.Address(),
                         bWasLost ? QStringLiteral("reached again") : QStringLiteral("reached"),
                         DialText(dDialHz)));
    ShowState();
}

void CBeaconLock::OnMoved(double dAudioHz, double dDialHz)
{
    if (!m_bOn)
        return;
    ++m_nCorrections;
    if (!m_Failure.isEmpty())
        emit Notice(QStringLiteral("Beacon lock: %1 reached again").arg(m_Setup.Address()));
    m_bRadioAnswers = true;
    m_Failure.clear();
    m_RetryTimer.stop();
    m_dDialHz = dDialHz;
    m_LastCorrection = QString::asprintf("last correction %+.0f Hz at ", dAudioHz) + UtcTime(0);
    emit Notice(QString::asprintf("Beacon lock: beacon %+.1f Hz from %.0f Hz, radio retuned to ",
                                  dAudioHz, m_Setup.dTargetHz) +
                QStringLiteral("%1 MHz").arg(DialText(dDialHz)));
    ShowState();
    emit Corrected(dAudioHz, dDialHz);
}

void CBeaconLock::OnFailed(const QString& reason)
{
    if (!m_bOn)
        return;
    // Said once until the radio answers again; the retries go on quietly.
    const bool bNew = m_bRadioAnswers || m_Failure != reason;
    m_bRadioAnswers = false;
    m_Failure = reason;
    m_NextTry = UtcTime(kRetryMs / 1000);
    m_RetryTimer.start(kRetryMs);
    if (bNew)
        emit Notice(QStringLiteral("Beacon lock: %1; decoding goes on, the radio is tried again "
                                   "every %2 s")
                        .arg(reason)
                        .arg(kRetryMs / 1000));
    ShowState();
}

void CBeaconLock::Retry()
{
    if (!m_bOn)
        return;
    CRadioWorker* pWorker = m_pWorker;
    QMetaObject::invokeMethod(pWorker, &CRadioWorker::Reach, Qt::QueuedConnection);
}
