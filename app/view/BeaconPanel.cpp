#include "BeaconPanel.h"

#include "FrequencyChart.h"
#include "ReadoutLabels.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace
{

// The engine's mark for a level it could not measure.
constexpr double kNoLevel = -99.0;
constexpr int kLockLines = 3;
const QString kEndedMark = QStringLiteral(" (ended)");

RX_BEACON_TRACK NoMeasure()
{
    RX_BEACON_TRACK none{};
    none.dFrequencyHz = -1.0;
    none.dCn0DbHz = kNoLevel;
    none.dEbN0Db = kNoLevel;
    return none;
}

// A read-out whose text the operator can select and copy.
QLabel* MakeValue(QWidget* pParent, const char* pszName, int nChars)
{
    QLabel* pLabel = MakeReadout(pParent, pszName, "", nChars);
    pLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return pLabel;
}

} // namespace

CBeaconPanel::CBeaconPanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("beaconPanel"));
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(0, 2, 0, 0);
    pGrid->setHorizontalSpacing(6);
    pGrid->setVerticalSpacing(2);
    m_pCarrier = MakeValue(this, "beaconCarrier", 22);
    m_pCn0 = MakeValue(this, "beaconCn0", 10);
    m_pEbN0 = MakeValue(this, "beaconEbN0", 8);
    m_pLock = MakeValue(this, "beaconLockState", 22);
    m_pLock->setWordWrap(true);
    m_pLock->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the state's three clauses whatever it says, so that a long reason never
    // squeezes the picture above; all of it is in the tooltip.
    m_pLock->setFixedHeight(kLockLines * m_pLock->fontMetrics().lineSpacing() +
                            2 * m_pLock->frameWidth());
    m_pLock->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_pChart = new CFrequencyChart(this);

    // Compact, so that the picture above keeps the room: the carrier on a line of its own,
    // the two levels side by side, the lock's state under them, the chart beside them all.
    pGrid->addWidget(MakeCaption(this, "Beacon:", m_pCarrier), 0, 0);
    pGrid->addWidget(m_pCarrier, 0, 1, 1, 3);
    pGrid->addWidget(MakeCaption(this, "C/N0:", m_pCn0), 1, 0);
    pGrid->addWidget(m_pCn0, 1, 1);
    pGrid->addWidget(MakeCaption(this, "Eb/N0:", m_pEbN0), 1, 2);
    pGrid->addWidget(m_pEbN0, 1, 3);
    auto* pLockCaption = MakeCaption(this, "Lock:", m_pLock);
    pLockCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    pGrid->addWidget(pLockCaption, 2, 0);
    pGrid->addWidget(m_pLock, 2, 1, 1, 3);
    pGrid->setRowStretch(2, 1);
    pGrid->addWidget(m_pChart, 0, 4, 3, 1);
    // A wide window gives the read-outs some room too: the lock's state reads on one line.
    pGrid->setColumnStretch(1, 1);
    pGrid->setColumnStretch(3, 1);
    pGrid->setColumnStretch(4, 4);

    ShowTrack(NoMeasure());
    ShowLockState(QStringLiteral("off"));
}

QString CBeaconPanel::CarrierTextOf(const RX_BEACON_TRACK& track)
{
    if (!track.bLocked || track.dFrequencyHz <= 0.0)
        return QStringLiteral("no lock");
    // As many decimals as the uncertainty is worth: a strong beacon is known to millihertz.
    const int nDecimals =
        track.dUncertaintyHz > 0.0
            ? std::clamp(static_cast<int>(std::ceil(-std::log10(track.dUncertaintyHz))), 1, 3)
            : 1;
    return QStringLiteral("%1 \u00b1 %2 Hz")
        .arg(track.dFrequencyHz, 0, 'f', nDecimals)
        .arg(track.dUncertaintyHz, 0, 'f', nDecimals);
}

QString CBeaconPanel::Cn0TextOf(const RX_BEACON_TRACK& track)
{
    if (track.nFlags & RX_TRACK_LEVEL_LOW)
        return QStringLiteral("input too low");
    if (track.dCn0DbHz <= kNoLevel)
        return QStringLiteral("no carrier");
    // At the ceiling the figure is a floor.
    const QString above = track.nFlags & RX_TRACK_ABOVE_RANGE ? QStringLiteral(">") : QString();
    return above + QStringLiteral("%1 dB-Hz").arg(track.dCn0DbHz, 0, 'f', 1) +
           (track.nFlags & RX_TRACK_CLIPPED ? QStringLiteral(", clipped") : QString());
}

QString CBeaconPanel::EbN0TextOf(const RX_BEACON_TRACK& track)
{
    if (track.dEbN0Db <= kNoLevel)
        return QStringLiteral("no carrier");
    const QString above = track.nFlags & RX_TRACK_ABOVE_RANGE ? QStringLiteral(">") : QString();
    return above + QStringLiteral("%1 dB").arg(track.dEbN0Db, 0, 'f', 1);
}

void CBeaconPanel::ShowTrack(const RX_BEACON_TRACK& track)
{
    const QString mark = m_bEnded ? kEndedMark : QString();
    m_pCarrier->setText(CarrierTextOf(track) + mark);
    m_pCn0->setText(Cn0TextOf(track) + mark);
    m_pEbN0->setText(EbN0TextOf(track) + mark);
    if (track.bLocked)
        m_pChart->AddPoint(track.dSeconds, track.dFrequencyHz, track.dUncertaintyHz);
}

void CBeaconPanel::StartReception()
{
    m_bEnded = false;
    for (QLabel* pLabel : {m_pCarrier, m_pCn0, m_pEbN0})
        pLabel->setEnabled(true);
    ShowTrack(NoMeasure());
    m_pChart->StartReception();
}

void CBeaconPanel::EndReception()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    for (QLabel* pLabel : {m_pCarrier, m_pCn0, m_pEbN0})
    {
        pLabel->setText(pLabel->text() + kEndedMark);
        pLabel->setEnabled(false);
    }
}

void CBeaconPanel::Clear()
{
    m_pChart->Clear();
    if (!m_bEnded)
        return;
    m_bEnded = false;
    ShowTrack(NoMeasure());
    EndReception();
}

void CBeaconPanel::SetTarget(double dHz)
{
    m_pChart->SetTarget(dHz);
}

void CBeaconPanel::ShowLockState(const QString& text)
{
    m_LockState = text;
    // Each clause on a line of its own: the radio's dial does not break across lines.
    m_pLock->setText(QString(text).replace(QStringLiteral("; "), QStringLiteral("\n")));
    m_pLock->setToolTip(text);
}

QString CBeaconPanel::CarrierText() const
{
    return m_pCarrier->text();
}

QString CBeaconPanel::Cn0Text() const
{
    return m_pCn0->text();
}

QString CBeaconPanel::EbN0Text() const
{
    return m_pEbN0->text();
}

QString CBeaconPanel::LockText() const
{
    return m_LockState;
}
