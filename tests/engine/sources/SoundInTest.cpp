// Sound-card capture through real ALSA, fed from a FIFO.
#include "sources/SoundIn.h"
#include "AlsaTestCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace
{

// 16000 bytes per second is 8000 frames of 2 bytes, so a buffer of 2048 samples lasts 256 ms.
const WAVEFORMATEX kFormat{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};

using Clock = std::chrono::steady_clock;

// Reads the steady clock, so a change of the system time cannot distort the waits measured here.
long MsSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST(SoundIn, FirstReadWaitsForTheFirstBufferAndKeepsTheSampleValues)
{
    CAlsaTestCapture capture;
    CSoundIn sound;
    ASSERT_EQ(sound.Open(&kFormat, 2048, WAVE_MAPPER), 0);

    std::vector<int16_t> pass(2048);
    // The ramp passes 32767 and wraps in the cast: the last value, 45739, becomes -19797, so both
    // signs occur.
    for (size_t n = 0; n < pass.size(); ++n)
        pass[n] = static_cast<int16_t>(n * 37 - 30000);
    pass[10] = 0x7FFF;
    pass[11] = static_cast<int16_t>(0x8000);
    std::thread feeder(
        [&]
        {
            // One buffer's duration; Read is already waiting when the samples arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(256));
            capture.Write(pass);
        });

    std::vector<double> samples(2048);
    const auto start = Clock::now();
    EXPECT_EQ(sound.Read(samples.data(), 2048), 2048);
    // The lower bound leaves 56 ms of slack, because the feeder starts sleeping before the clock
    // is read.
    EXPECT_GE(MsSince(start), 200);
    // Joined before the ASSERT below, since leaving the test with a joinable std::thread would
    // terminate the process.
    feeder.join();
    EXPECT_EQ(samples[10], 32767.0);
    EXPECT_EQ(samples[11], -32768.0);
    for (size_t n = 0; n < pass.size(); ++n)
        ASSERT_EQ(samples[n], pass[n]) << n;

    // The second Close must do no harm, and a Read after it reports 111, not open.
    sound.Close();
    sound.Close();
    EXPECT_EQ(sound.Read(samples.data(), 2048), -1);
    EXPECT_EQ(sound.LastError(), 111);
}

TEST(SoundIn, ThreeBuffersCompleteUnreadOverflow)
{
    CAlsaTestCapture capture;
    CSoundIn sound;
    ASSERT_EQ(sound.Open(&kFormat, 2048, WAVE_MAPPER), 0);
    // Four buffers are 1024 ms of sound, written at once and left unread during the sleep.
    capture.Write(std::vector<int16_t>(4 * 2048, 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<double> samples(2048);
    EXPECT_EQ(sound.Read(samples.data(), 2048), -1);
    EXPECT_EQ(sound.LastError(), 112);
    // The overflow closed the source.
    EXPECT_EQ(sound.Read(samples.data(), 2048), -1);
    EXPECT_EQ(sound.LastError(), 111);
}

TEST(SoundIn, DeviceThatStopsDeliveringTimesOut)
{
    CAlsaTestCapture capture;
    CSoundIn sound;
    ASSERT_EQ(sound.Open(&kFormat, 2048, WAVE_MAPPER), 0);
    // One good buffer first, so that the timeout is tested on a running capture and not on the
    // first read.
    capture.Write(std::vector<int16_t>(2048, 5));
    std::vector<double> samples(2048);
    ASSERT_EQ(sound.Read(samples.data(), 2048), 2048);

    const auto start = Clock::now();
    EXPECT_EQ(sound.Read(samples.data(), 2048), -1);
    EXPECT_EQ(sound.LastError(), 113);
    // Not before its wait; how soon after it, bench_engine_waits measures.
    EXPECT_GE(MsSince(start), 1900);
}

TEST(SoundIn, DeviceThatDoesNotExistIsABadDeviceId)
{
    CAlsaTestCapture capture;
    CSoundIn sound;
    EXPECT_EQ(sound.Open(&kFormat, 2048, 7), 2);
    EXPECT_EQ(sound.LastError(), 2);
    std::vector<double> samples(2048);
    EXPECT_EQ(sound.Read(samples.data(), 2048), -1);
    // The failed Open leaves the source closed, so Read replaces error 2 with 111.
    EXPECT_EQ(sound.LastError(), 111);
    sound.Close();
}

TEST(SoundIn, FormatTheDeviceCannotTakeIsRefused)
{
    CAlsaTestCapture capture;
    CSoundIn sound;
    // The fields agree with each other (4 bytes times 8000 is 32000), so only the float format
    // itself can be the reason for the refusal.
    const WAVEFORMATEX floatFormat{3, 1, 8000, 32000, 4, 32, 0};
    EXPECT_EQ(sound.Open(&floatFormat, 2048, WAVE_MAPPER), 32);
}

} // namespace
