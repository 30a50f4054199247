// The radio's settings: a Hamlib model on a port, or a rigctld daemon at a host and port;
// the audio frequency the beacon is kept at and the deadband around it.
#pragma once

#include "RadioSetup.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class CRadioSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CRadioSettingsDlg(const SRadioSetup& setup, QWidget* pParent = nullptr);

    SRadioSetup Setup() const;

private:
    void UpdateEnabled();

    QRadioButton* m_pUseModel = nullptr;
    QRadioButton* m_pUseDaemon = nullptr;
    QSpinBox* m_pModel = nullptr;
    QLineEdit* m_pPort = nullptr;
    QLineEdit* m_pHost = nullptr;
    QSpinBox* m_pDaemonPort = nullptr;
    QDoubleSpinBox* m_pTarget = nullptr;
    QDoubleSpinBox* m_pDeadband = nullptr;
    QWidget* m_pOk = nullptr;
};
