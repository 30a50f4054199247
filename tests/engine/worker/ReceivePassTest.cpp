#include "worker/ReceivePass.h"
#include "BeaconSignal.h"
#include "demod/Demodulator.h"
#include "quadrel.h"
#include "quadrel_window.h"
#include "spectrum/Spectrum.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

class ReceivePass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hWnd = RegisterMessageWindow(nullptr, nullptr);
        m_pSpectrum->SetParams(15, 255.0, 20);
        m_pDemodulator->Init(8000, kPassSamples, m_hWnd);
    }
    void TearDown() override { UnregisterMessageWindow(m_hWnd); }

    std::vector<double> Pass(const std::vector<int16_t>& signal, size_t nPass)
    {
        std::vector<double> samples(kPassSamples);
        for (int n = 0; n < kPassSamples; ++n)
            samples[n] = signal[nPass * kPassSamples + n];
        return samples;
    }

    HWND m_hWnd = nullptr;
    std::unique_ptr<CDemodulator> m_pDemodulator = std::make_unique<CDemodulator>();
    std::unique_ptr<CSpectrum> m_pSpectrum = std::make_unique<CSpectrum>();
    std::mutex m_lock;
    std::atomic<int> m_bFed{0};
    SReceiveObjects m_objects{m_pDemodulator.get(), m_pSpectrum.get(), &m_lock, &m_bFed};
};

TEST_F(ReceivePass, FeedsTheSpectrumOnlyAfterTheHostReadItAndPostsAnUpdate)
{
    std::vector<double> tone(kPassSamples);
    for (int n = 0; n < kPassSamples; ++n)
        tone[n] = 8000.0 * ((n / 4) % 2 ? 1 : -1); // a square wave at 1000 Hz
    std::vector<int> display(512);

    RunReceivePass(m_objects, tone.data(), m_hWnd);
    EXPECT_EQ(m_bFed.load(), 1);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    const int nAfterOne = display[128];
    EXPECT_GT(nAfterOne, 0);

    // Not read by the host: the next pass leaves the average alone.
    RunReceivePass(m_objects, tone.data(), m_hWnd);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    EXPECT_EQ(display[128], nAfterOne);

    m_bFed.store(0);
    RunReceivePass(m_objects, tone.data(), m_hWnd);
    m_pSpectrum->GetDisplayData(0, 511, display.data());
    EXPECT_GT(display[128], nAfterOne);

    MSG msg{};
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(PeekMessageA(&msg, m_hWnd));
        EXPECT_EQ(msg.message, static_cast<unsigned>(WM_RX_UPDATE));
    }
    EXPECT_FALSE(PeekMessageA(&msg, m_hWnd));
}

TEST_F(ReceivePass, FrequencyControlPullsASearchingReceiverOntoTheCarrier)
{
    SBeaconOptions options;
    options.dCarrierHz = 1900.0;
    options.nIdleBefore = 400;
    const std::vector<int16_t> signal = SynthesizeBeacon({}, options);
    for (size_t nPass = 0; nPass < 20; ++nPass)
    {
        m_bFed.store(0);
        RunReceivePass(m_objects, Pass(signal, nPass).data(), m_hWnd);
    }
    EXPECT_NEAR(m_pDemodulator->GetFrequency(), 1900, 8);
}

} // namespace
