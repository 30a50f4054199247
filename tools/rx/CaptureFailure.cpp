/*
 * Words a sound-card failure by opening the device once more and taking the reason from that
 * attempt, with the engine's own text added in brackets.
 */
#include "CaptureFailure.h"

#include "BeaconFormat.h"
#include "WaveIn.h"

namespace
{

void IgnoreCapture(HWAVEIN, unsigned int, uintptr_t, uintptr_t, uintptr_t) {}

} // namespace

std::string DescribeCaptureFailure(int nDevice, const char* pszEngineText)
{
    // The engine opened the device on its own thread; a second open tells the reason.
    const WAVEFORMATEX format{
        WAVE_FORMAT_PCM, 1, BeaconFormat::kSampleRate, 2 * BeaconFormat::kSampleRate, 2, 16, 0};
    HWAVEIN hWaveIn = nullptr;
    std::string reason;
    if (waveInOpen(&hWaveIn, nDevice, &format, &IgnoreCapture, 0) == MMSYSERR_NOERROR)
    {
        // Closed at once, so that asking for the reason does not keep the device busy.
        waveInClose(hWaveIn);
        reason = waveInDeviceName(nDevice) + ": it opens again now";
    }
    else
        reason = waveInLastOpenError();

    std::string text = pszEngineText;
    // Turns "a\nb" into "a, b"; no newline is left to break the message.
    for (size_t n = text.find('\n'); n != std::string::npos; n = text.find('\n', n))
        text.replace(n, 1, ", ");
    return text.empty() ? reason : reason + " (" + text + ")";
}
