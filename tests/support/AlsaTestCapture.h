// Real ALSA capture without a sound card, for GoogleTest: the FIFO device of
// AlsaFifoDevice.h with its failures reported as test failures.
#pragma once

#include "AlsaFifoDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

class CAlsaTestCapture : public CAlsaFifoDevice
{
public:
    CAlsaTestCapture() { EXPECT_TRUE(IsReady()); }

    // Writes samples as the sound card would deliver them (16-bit little-endian).
    void Write(const std::vector<int16_t>& samples) { ASSERT_TRUE(WriteSamples(samples)); }

    // Feeds samples in passes of 2048, one every nPassMs.
    void Feed(const std::vector<int16_t>& samples, int nPassMs)
    {
        for (size_t nStart = 0; nStart < samples.size(); nStart += 2048)
        {
            const size_t nEnd = nStart + 2048 < samples.size() ? nStart + 2048 : samples.size();
            Write(std::vector<int16_t>(samples.begin() + nStart, samples.begin() + nEnd));
            std::this_thread::sleep_for(std::chrono::milliseconds(nPassMs));
        }
    }
};
