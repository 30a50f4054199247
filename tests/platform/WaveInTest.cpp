// Opening capture devices that do not exist: whichever way ALSA refuses the name, the
// result is a bad device, with ALSA's own reason kept for the host to show.
#include "WaveIn.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

void IgnoreCapture(HWAVEIN, unsigned int, uintptr_t, uintptr_t, uintptr_t) {}

TEST(WaveIn, CardsThatDoNotExistAreBadDevicesWithAlsasReason)
{
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    struct SCase
    {
        int nDevice;
        const char* pszReason; // ALSA's: no such card, or a card number it rejects
    };
    for (const SCase& c : {SCase{7, "No such file or directory"}, SCase{32, "Invalid argument"},
                           SCase{99, "Invalid argument"}})
    {
        HWAVEIN hWaveIn = nullptr;
        EXPECT_EQ(waveInOpen(&hWaveIn, c.nDevice, &format, &IgnoreCapture, 0), MMSYSERR_BADDEVICEID)
            << c.nDevice;
        EXPECT_EQ(hWaveIn, nullptr);
        EXPECT_EQ(std::string(waveInLastOpenError()),
                  "plughw:" + std::to_string(c.nDevice) + ": " + c.pszReason);
    }
}

} // namespace
