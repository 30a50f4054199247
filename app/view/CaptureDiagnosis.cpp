#include "CaptureDiagnosis.h"

#include <alsa/asoundlib.h>

namespace
{

QString DeviceName(int nDevice)
{
    // The names the engine's capture opens.
    return nDevice < 0 ? QStringLiteral("default") : QStringLiteral("plughw:%1").arg(nDevice);
}

} // namespace

QString DescribeCaptureFailure(int nDevice, const QString& engineText)
{
    const QString name = DeviceName(nDevice);
    snd_pcm_t* pPcm = nullptr;
    const int nOpen = snd_pcm_open(&pPcm, name.toLocal8Bit().constData(), SND_PCM_STREAM_CAPTURE,
                                   SND_PCM_NONBLOCK);
    QString reason;
    if (nOpen < 0)
        reason = QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(snd_strerror(nOpen)));
    else
    {
        snd_pcm_close(pPcm);
        // It opened now: busy a moment ago, or the format was refused.
        reason = QStringLiteral("%1: it opens again now").arg(name);
    }
    QString text = engineText.trimmed();
    text.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return text.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, text);
}
