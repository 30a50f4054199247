/*
 * Edits a radio setup in a form and hands back the result as a new one. The constructor fills the
 * widgets from the given setup, UpdateEnabled follows the chosen connection and the host text, and
 * Setup reads the widgets again. The setup passed in is never changed, so cancelling needs nothing
 * undone.
 */
#include "RadioSettingsDlg.h"

#include "BeaconFormat.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

constexpr int kMaxModel = 1000000;
constexpr double kMinDeadbandHz = 0.5;
constexpr double kMaxDeadbandHz = 100.0;

// Hands the widget back with its own type, so it can be created, named and stored in one
// expression.
template <typename T> T* Named(T* pWidget, const char* pszName)
{
    pWidget->setObjectName(QString::fromLatin1(pszName));
    return pWidget;
}

} // namespace

CRadioSettingsDlg::CRadioSettingsDlg(const SRadioSetup& setup, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Radio Settings"));
    auto* pLayout = new QVBoxLayout(this);

    auto* pRadio = new QGroupBox(QStringLiteral("Radio"), this);
    auto* pRadioForm = new QFormLayout(pRadio);
    m_pUseDaemon = Named(new QRadioButton(QStringLiteral("rigctld daemon"), pRadio), "useRigctld");
    m_pHost = Named(new QLineEdit(setup.host, pRadio), "rigctldHost");
    m_pDaemonPort = Named(new QSpinBox(pRadio), "rigctldPort");
    // The range has to come before the value: a spin box clamps to its current range, by default 0
    // to 99, so a port of 4532 set first would become 99.
    m_pDaemonPort->setRange(1, 65535);
    m_pDaemonPort->setValue(setup.nDaemonPort);
    m_pUseModel = Named(new QRadioButton(QStringLiteral("Hamlib model"), pRadio), "useHamlib");
    m_pModel = Named(new QSpinBox(pRadio), "hamlibModel");
    m_pModel->setRange(1, kMaxModel);
    m_pModel->setValue(setup.nModel);
    m_pPort = Named(new QLineEdit(setup.port, pRadio), "hamlibPort");
    m_pPort->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    pRadioForm->addRow(m_pUseDaemon);
    pRadioForm->addRow(QStringLiteral("Host:"), m_pHost);
    pRadioForm->addRow(QStringLiteral("Port:"), m_pDaemonPort);
    pRadioForm->addRow(m_pUseModel);
    pRadioForm->addRow(QStringLiteral("Model number:"), m_pModel);
    pRadioForm->addRow(QStringLiteral("Serial port:"), m_pPort);
    (setup.bDaemon ? m_pUseDaemon : m_pUseModel)->setChecked(true);
    pLayout->addWidget(pRadio);

    auto* pBeacon = new QGroupBox(QStringLiteral("Beacon"), this);
    auto* pBeaconForm = new QFormLayout(pBeacon);
    m_pTarget = Named(new QDoubleSpinBox(pBeacon), "targetHz");
    m_pTarget->setRange(BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz);
    m_pTarget->setDecimals(0);
    m_pTarget->setSuffix(QStringLiteral(" Hz"));
    m_pTarget->setValue(setup.dTargetHz);
    m_pDeadband = Named(new QDoubleSpinBox(pBeacon), "deadbandHz");
    // A deadband outside these limits is pulled to the nearer one, so 0.2 shows as 0.5.
    m_pDeadband->setRange(kMinDeadbandHz, kMaxDeadbandHz);
    m_pDeadband->setDecimals(1);
    m_pDeadband->setSingleStep(0.5);
    m_pDeadband->setSuffix(QStringLiteral(" Hz"));
    m_pDeadband->setValue(setup.dDeadbandHz);
    pBeaconForm->addRow(QStringLiteral("Keep the beacon at:"), m_pTarget);
    pBeaconForm->addRow(QStringLiteral("Retune beyond \u00b1"), m_pDeadband);
    pLayout->addWidget(pBeacon);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);

    // The two radio buttons share a parent and so exclude each other; choosing either one toggles
    // this one, and a single connection covers both.
    connect(m_pUseDaemon, &QRadioButton::toggled, this, &CRadioSettingsDlg::UpdateEnabled);
    connect(m_pHost, &QLineEdit::textChanged, this, &CRadioSettingsDlg::UpdateEnabled);
    // The button was checked before the signals were connected, so the first state is set by hand.
    UpdateEnabled();
}

// Disabled fields keep their contents, so switching to the other connection and back loses nothing
// typed. A host of spaces alone counts as empty and blocks OK, but only while the daemon is
// chosen.
void CRadioSettingsDlg::UpdateEnabled()
{
    const bool bDaemon = m_pUseDaemon->isChecked();
    m_pHost->setEnabled(bDaemon);
    m_pDaemonPort->setEnabled(bDaemon);
    m_pModel->setEnabled(!bDaemon);
    m_pPort->setEnabled(!bDaemon);
    // A daemon needs a host to be found at.
    m_pOk->setEnabled(!bDaemon || !m_pHost->text().trimmed().isEmpty());
}

// Reads the fields of both connections, including the disabled ones, so the setup keeps the one
// not in use. The host is trimmed just as in UpdateEnabled, so what passed that check is not empty
// here.
SRadioSetup CRadioSettingsDlg::Setup() const
{
    SRadioSetup setup;
    setup.bDaemon = m_pUseDaemon->isChecked();
    setup.nModel = m_pModel->value();
    setup.port = m_pPort->text().trimmed();
    setup.host = m_pHost->text().trimmed();
    setup.nDaemonPort = m_pDaemonPort->value();
    setup.dTargetHz = m_pTarget->value();
    setup.dDeadbandHz = m_pDeadband->value();
    return setup;
}
