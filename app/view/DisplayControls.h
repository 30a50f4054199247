// The row of controls under the signal picture, as operators know them from other
// receivers: the level range (the floor and the top in dB, which set the waterfall's
// contrast too) with Auto to fit it to the signal shown, the span around the beacon, the
// waterfall's speed, the spectrum line's averaging and the peak hold.
#pragma once

#include "DisplaySettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class QToolButton;

class CDisplayControls : public QWidget
{
    Q_OBJECT

public:
    explicit CDisplayControls(QWidget* pParent = nullptr);

    // Shows settings (made valid) without a Changed signal.
    void SetSettings(const SDisplaySettings& settings);
    SDisplaySettings Settings() const;

    // The range Auto fits to a spectrum's display values (bins 0..nLastBin): from a little
    // under the noise floor (the median) to a little over the strongest bin.
    static SDisplaySettings FittedTo(const SDisplaySettings& settings, const int* pValues,
                                     int nLastBin);

signals:
    // The operator changed a setting.
    void Changed(const SDisplaySettings& settings);
    // The operator asked for the range to fit the signal shown.
    void AutoRangeRequested();

private:
    void OnEdited();

    QDoubleSpinBox* m_pMinDb = nullptr;
    QDoubleSpinBox* m_pMaxDb = nullptr;
    QToolButton* m_pAuto = nullptr;
    QComboBox* m_pSpan = nullptr;
    QComboBox* m_pSpeed = nullptr;
    QComboBox* m_pAverage = nullptr;
    QCheckBox* m_pPeakHold = nullptr;
};
