/*
 * Moves the receiver's switches, log folder and tuning between QSettings and the document and
 * view. Read replaces a value only when the stored entry passes its check, so defaults must be in
 * place before it runs. Write stores all six entries under the same key constants.
 */
#include "ReceiverSettings.h"

#include "TelvaneDoc.h"
#include "TelvaneView.h"

#include <QSettings>

namespace
{

const char kGroup[] = "Receiver";
const char kUseCrc[] = "UseCrc";
const char kUseABlocks[] = "UseABlocks";
const char kUseEBlocks[] = "UseEBlocks";
const char kLogToFile[] = "LogToFile";
const char kLogFolder[] = "LogFolder";
const char kTuning[] = "TuningHz";

void ReadSwitch(const QSettings& settings, const char* pszKey, int& bSwitch)
{
    // An absent key gives an invalid QVariant, and bSwitch then keeps its value; a stored one
    // becomes exactly 0 or 1.
    const QVariant value = settings.value(QString::fromLatin1(pszKey));
    if (value.isValid())
        bSwitch = value.toBool() ? 1 : 0;
}

} // namespace

void ReceiverSettings::Read(CTelvaneDoc& doc, CTelvaneView& view)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    ReadSwitch(settings, kUseCrc, doc.m_bUseCrc);
    ReadSwitch(settings, kUseABlocks, doc.m_bUseABlocks);
    ReadSwitch(settings, kUseEBlocks, doc.m_bUseEBlocks);
    ReadSwitch(settings, kLogToFile, doc.m_bLogToFile);
    const QString folder = settings.value(QString::fromLatin1(kLogFolder)).toString();
    if (!folder.isEmpty())
        view.SetLogFolder(folder);
    bool bOk = false;
    // A missing or non-numeric entry leaves bOk false; zero and negative numbers are dropped as
    // well.
    const int nHz = settings.value(QString::fromLatin1(kTuning)).toInt(&bOk);
    if (bOk && nHz > 0)
        view.SetTuning(nHz);
}

void ReceiverSettings::Write(const CTelvaneDoc& doc, const CTelvaneView& view)
{
    QSettings settings;
    settings.beginGroup(QString::fromLatin1(kGroup));
    // Comparing with 0 stores a boolean, so a switch holding 2 reads back as 1.
    settings.setValue(QString::fromLatin1(kUseCrc), doc.m_bUseCrc != 0);
    settings.setValue(QString::fromLatin1(kUseABlocks), doc.m_bUseABlocks != 0);
    settings.setValue(QString::fromLatin1(kUseEBlocks), doc.m_bUseEBlocks != 0);
    settings.setValue(QString::fromLatin1(kLogToFile), doc.m_bLogToFile != 0);
    settings.setValue(QString::fromLatin1(kLogFolder), CTelvaneView::LogFolder());
    settings.setValue(QString::fromLatin1(kTuning), view.Tuning());
}
