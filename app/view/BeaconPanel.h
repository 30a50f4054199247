// The beacon at a glance, under the picture and the text tabs: the measured carrier
// frequency with its uncertainty, C/N0, the last block's Eb/N0, the beacon lock's state in
// words, and the chart of the carrier frequency over the last hour with the target drawn
// in. The panel is fed each second's measure and never calls the engine. The read-outs and
// the chart belong to one reception: a new one starts them afresh, and the values left
// when a reception ends are greyed and marked as ended.
#pragma once

#include "quadrel.h"

#include <QWidget>

class CFrequencyChart;
class QLabel;

class CBeaconPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CBeaconPanel(QWidget* pParent = nullptr);

    void ShowTrack(const RX_BEACON_TRACK& track);
    void SetTarget(double dHz);
    void ShowLockState(const QString& text);
    // A reception starts: no measure yet, a chart of its own.
    void StartReception();
    // The reception has ended (a recording's end, a stop, a failed run): the values stay,
    // greyed and marked as ended, until the next reception.
    void EndReception();
    bool HasEnded() const { return m_bEnded; }
    // Empties the chart; an ended reception's values go too.
    void Clear();

    CFrequencyChart* Chart() const { return m_pChart; }
    QString CarrierText() const;
    QString Cn0Text() const;
    QString EbN0Text() const;
    // The lock's state as it was given, one line.
    QString LockText() const;

    // The read-outs' texts for a measure.
    static QString CarrierTextOf(const RX_BEACON_TRACK& track);
    static QString Cn0TextOf(const RX_BEACON_TRACK& track);
    static QString EbN0TextOf(const RX_BEACON_TRACK& track);

private:
    QLabel* m_pCarrier = nullptr;
    QLabel* m_pCn0 = nullptr;
    QLabel* m_pEbN0 = nullptr;
    QLabel* m_pLock = nullptr;
    CFrequencyChart* m_pChart = nullptr;
    QString m_LockState; // as the lock says it, on one line
    bool m_bEnded = false;
};
