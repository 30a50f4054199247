/*
 * Carries the radio setup and the lock switch between memory and QSettings. Each public function
 * makes its own QSettings, enters the group through Open and works on the keys inside it. Reading
 * starts from a default SRadioSetup and replaces a number or the host only with a usable value.
 */
#include "RadioSettings.h"

#include <QSettings>

namespace
{

const char kGroup[] = "Radio";
const char kDaemon[] = "UseRigctld";
const char kModel[] = "HamlibModel";
const char kPort[] = "HamlibPort";
const char kHost[] = "RigctldHost";
const char kDaemonPort[] = "RigctldPort";
const char kTarget[] = "TargetHz";
const char kDeadband[] = "DeadbandHz";
const char kLockOn[] = "BeaconLock";

// Call it once per object: a second beginGroup would nest, giving "Radio/Radio". Returning the
// argument lets a read or write follow in the same expression.
QSettings& Open(QSettings& settings)
{
    settings.beginGroup(QString::fromLatin1(kGroup));
    return settings;
}

// Goes through double so that one template serves whole and fractional fields. A missing key, text
// such as "abc", zero or a negative number leaves value untouched.
template <typename T> void ReadNumber(const QSettings& settings, const char* pszKey, T& value)
{
    bool bOk = false;
    const double dValue = settings.value(QString::fromLatin1(pszKey)).toDouble(&bOk);
    if (bOk && dValue > 0.0)
        value = static_cast<T>(dValue);
}

} // namespace

SRadioSetup RadioSettings::ReadSetup()
{
    QSettings settings;
    Open(settings);
    SRadioSetup setup;
    setup.bDaemon = settings.value(QString::fromLatin1(kDaemon), setup.bDaemon).toBool();
    ReadNumber(settings, kModel, setup.nModel);
    setup.port = settings.value(QString::fromLatin1(kPort), setup.port).toString();
    // An empty host counts as missing and keeps the default, whereas a stored empty port is taken
    // as it is.
    const QString host = settings.value(QString::fromLatin1(kHost)).toString();
    if (!host.isEmpty())
        setup.host = host;
    ReadNumber(settings, kDaemonPort, setup.nDaemonPort);
    ReadNumber(settings, kTarget, setup.dTargetHz);
    ReadNumber(settings, kDeadband, setup.dDeadbandHz);
    return setup;
}

void RadioSettings::WriteSetup(const SRadioSetup& setup)
{
    QSettings settings;
    Open(settings);
    settings.setValue(QString::fromLatin1(kDaemon), setup.bDaemon);
    settings.setValue(QString::fromLatin1(kModel), setup.nModel);
    settings.setValue(QString::fromLatin1(kPort), setup.port);
    settings.setValue(QString::fromLatin1(kHost), setup.host);
    settings.setValue(QString::fromLatin1(kDaemonPort), setup.nDaemonPort);
    settings.setValue(QString::fromLatin1(kTarget), setup.dTargetHz);
    settings.setValue(QString::fromLatin1(kDeadband), setup.dDeadbandHz);
}

bool RadioSettings::ReadLockOn()
{
    QSettings settings;
    return Open(settings).value(QString::fromLatin1(kLockOn), false).toBool();
}

void RadioSettings::WriteLockOn(bool bOn)
{
    QSettings settings;
    Open(settings).setValue(QString::fromLatin1(kLockOn), bOn);
}
