#include "BeaconSignal.h"

#include "GaussianNoise.h"
#include "WaveFileWriter.h"
#include "demod/Crc16.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{

using BeaconFormat::kIdleByte;
// The sync word's bytes in the order they are sent.
constexpr std::array<unsigned char, BeaconFormat::kSyncWordBytes> kSyncWord = {
    BeaconFormat::SyncWordByte(0), BeaconFormat::SyncWordByte(1), BeaconFormat::SyncWordByte(2),
    BeaconFormat::SyncWordByte(3)};
constexpr double kBitRate = BeaconFormat::kBitRate;
constexpr double kHalfBitRate = 2.0 * kBitRate;
constexpr double kSsbLowEdgeHz = 300.0;
constexpr double kSsbHighEdgeHz = 2700.0;

void AppendByte(std::vector<unsigned char>& bits, unsigned char nByte)
{
    for (int nBit = 7; nBit >= 0; --nBit)
        bits.push_back(static_cast<unsigned char>((nByte >> nBit) & 1));
}

// One second-order section, transposed direct form II.
class CBiquad
{
public:
    static CBiquad LowPass(double dCornerHz, double dQ, double dSampleRate)
    {
        const double dW0 = 2.0 * std::numbers::pi * dCornerHz / dSampleRate;
        const double dCos = std::cos(dW0);
        const double dAlpha = std::sin(dW0) / (2.0 * dQ);
        return CBiquad((1.0 - dCos) / 2.0, 1.0 - dCos, (1.0 - dCos) / 2.0, 1.0 + dAlpha,
                       -2.0 * dCos, 1.0 - dAlpha);
    }

    static CBiquad HighPass(double dCornerHz, double dQ, double dSampleRate)
    {
        const double dW0 = 2.0 * std::numbers::pi * dCornerHz / dSampleRate;
        const double dCos = std::cos(dW0);
        const double dAlpha = std::sin(dW0) / (2.0 * dQ);
        return CBiquad((1.0 + dCos) / 2.0, -(1.0 + dCos), (1.0 + dCos) / 2.0, 1.0 + dAlpha,
                       -2.0 * dCos, 1.0 - dAlpha);
    }

    double Process(double dIn)
    {
        const double dOut = m_dB0 * dIn + m_dZ1;
        m_dZ1 = m_dB1 * dIn - m_dA1 * dOut + m_dZ2;
        m_dZ2 = m_dB2 * dIn - m_dA2 * dOut;
        return dOut;
    }

private:
    CBiquad(double dB0, double dB1, double dB2, double dA0, double dA1, double dA2)
        : m_dB0(dB0 / dA0), m_dB1(dB1 / dA0), m_dB2(dB2 / dA0), m_dA1(dA1 / dA0), m_dA2(dA2 / dA0)
    {
    }

    double m_dB0, m_dB1, m_dB2, m_dA1, m_dA2;
    double m_dZ1 = 0.0;
    double m_dZ2 = 0.0;
};

// The audio passband of an SSB receiver: fourth-order Butterworth high-pass at 300 Hz and
// fourth-order Butterworth low-pass at 2700 Hz, each as two biquads. A corner at or above
// the Nyquist frequency is left out.
class CSsbPassband
{
public:
    explicit CSsbPassband(double dSampleRate)
    {
        // Pole-pair Q values of a fourth-order Butterworth response.
        const double dQ1 = 1.0 / (2.0 * std::cos(std::numbers::pi / 8.0));
        const double dQ2 = 1.0 / (2.0 * std::cos(3.0 * std::numbers::pi / 8.0));
        const double dNyquist = dSampleRate / 2.0;
        if (kSsbLowEdgeHz < dNyquist)
        {
            m_Sections.push_back(CBiquad::HighPass(kSsbLowEdgeHz, dQ1, dSampleRate));
            m_Sections.push_back(CBiquad::HighPass(kSsbLowEdgeHz, dQ2, dSampleRate));
        }
        if (kSsbHighEdgeHz < dNyquist)
        {
            m_Sections.push_back(CBiquad::LowPass(kSsbHighEdgeHz, dQ1, dSampleRate));
            m_Sections.push_back(CBiquad::LowPass(kSsbHighEdgeHz, dQ2, dSampleRate));
        }
    }

    double Process(double dIn)
    {
        for (CBiquad& section : m_Sections)
            dIn = section.Process(dIn);
        return dIn;
    }

private:
    std::vector<CBiquad> m_Sections;
};

// A transmitter's keying filter: a fourth-order Butterworth low-pass on the keyed baseband
// (+-1 per half-bit), as real transmitters band-limit what they key. Scaled so that random
// data keep the power of the hard-keyed signal: the transmitter's output power is what it
// is, and Eb/N0 stays the figure asked for.
class CKeyingFilter
{
public:
    CKeyingFilter(double dCornerHz, double dSampleRate) : m_bOn(dCornerHz > 0.0)
    {
        if (!m_bOn || dCornerHz >= dSampleRate / 2.0)
        {
            m_bOn = false;
            return;
        }
        const double dQ1 = 1.0 / (2.0 * std::cos(std::numbers::pi / 8.0));
        const double dQ2 = 1.0 / (2.0 * std::cos(3.0 * std::numbers::pi / 8.0));
        m_Sections = {CBiquad::LowPass(dCornerHz, dQ1, dSampleRate),
                      CBiquad::LowPass(dCornerHz, dQ2, dSampleRate)};
        m_dGain = 1.0 / std::sqrt(RandomDataPower(dSampleRate));
        m_Sections = {CBiquad::LowPass(dCornerHz, dQ1, dSampleRate),
                      CBiquad::LowPass(dCornerHz, dQ2, dSampleRate)};
    }

    double Process(double dKeyed)
    {
        if (!m_bOn)
            return dKeyed;
        for (CBiquad& section : m_Sections)
            dKeyed = section.Process(dKeyed);
        return m_dGain * dKeyed;
    }

private:
    // Mean power of the filter's output for split-phase keying of random bits, after the
    // filter has settled; a fixed sequence, so the same options give the same samples.
    double RandomDataPower(double dSampleRate)
    {
        CGaussianNoise random(0x5EED1234u);
        const double dSamplesPerHalf = dSampleRate / kHalfBitRate;
        constexpr int kHalves = 40000;
        constexpr int kSettleHalves = 200;
        double dSum = 0.0;
        long nCount = 0;
        double dSign = 1.0;
        for (int nHalf = 0; nHalf < kHalves; ++nHalf)
        {
            if (nHalf % 2 == 0 && random.Next() > 0.0)
                dSign = -dSign; // a 1 reverses the bit's phase
            const double dLevel = nHalf % 2 == 0 ? dSign : -dSign;
            const long nFirst = std::lround(nHalf * dSamplesPerHalf);
            const long nEnd = std::lround((nHalf + 1) * dSamplesPerHalf);
            for (long n = nFirst; n < nEnd; ++n)
            {
                double dOut = dLevel;
                for (CBiquad& section : m_Sections)
                    dOut = section.Process(dOut);
                if (nHalf >= kSettleHalves)
                {
                    dSum += dOut * dOut;
                    ++nCount;
                }
            }
        }
        return nCount > 0 && dSum > 0.0 ? dSum / static_cast<double>(nCount) : 1.0;
    }

    bool m_bOn;
    std::vector<CBiquad> m_Sections;
    double m_dGain = 1.0;
};

// Everything that happens after the transmitted waveform: noise, passband, clipping and
// the 16-bit converter.
class CAudioPath
{
public:
    explicit CAudioPath(const SBeaconOptions& options)
        : m_Noise(options.nSeed), m_Passband(options.dSampleRate), m_bNoise(options.bNoise),
          m_bSsb(options.bSsbPassband), m_dClipLevel(options.dClipLevel)
    {
        if (m_bNoise)
        {
            // Eb = A^2/2 * Tb; real noise sampled at fs has one-sided density N0 = 2 sigma^2 / fs.
            const double dEb = options.dAmplitude * options.dAmplitude / 2.0 / kBitRate;
            const double dN0 = dEb / std::pow(10.0, options.dEbN0Db / 10.0);
            m_dNoiseSigma = std::sqrt(dN0 * options.dSampleRate / 2.0);
        }
    }

    int16_t Emit(double dValue)
    {
        if (m_bNoise)
            dValue += m_dNoiseSigma * m_Noise.Next();
        if (m_bSsb)
            dValue = m_Passband.Process(dValue);
        if (m_dClipLevel > 0.0)
            dValue = std::clamp(dValue, -m_dClipLevel, m_dClipLevel);
        dValue = std::clamp(dValue, -32768.0, 32767.0);
        return static_cast<int16_t>(std::lround(dValue));
    }

private:
    CGaussianNoise m_Noise;
    CSsbPassband m_Passband;
    bool m_bNoise;
    bool m_bSsb;
    double m_dClipLevel;
    double m_dNoiseSigma = 0.0;
};

// Complex baseband: the carrier's amplitude and white Gaussian noise on I and Q. Eb/N0
// as the audio path takes it: the carrier's power C = A^2 (A/sqrt(2) on each of I and Q),
// Eb = C Tb, and complex noise sampled at fs has density N0 = E|n|^2 / fs.
class CIqPath
{
public:
    explicit CIqPath(const SBeaconOptions& options)
        : m_Noise(options.nSeed), m_bNoise(options.bNoise),
          m_dAmplitude(options.dAmplitude / 32768.0)
    {
        if (!m_bNoise)
            return;
        // 2 sigma^2 = N0 fs = A^2 fs / (Rb Eb/N0): the noise's share r of the total power.
        const double dRatio =
            options.dSampleRate / (kBitRate * std::pow(10.0, options.dEbN0Db / 10.0));
        const double dTotal = 2.0 * CBeaconSynthesizer::kIqRms * CBeaconSynthesizer::kIqRms;
        m_dAmplitude = std::sqrt(dTotal / (1.0 + dRatio));
        m_dNoiseSigma = std::sqrt(m_dAmplitude * m_dAmplitude * dRatio / 2.0);
    }

    std::complex<double> Emit(double dLevel, double dCycles)
    {
        const double dAngle = 2.0 * std::numbers::pi * dCycles;
        std::complex<double> value = m_dAmplitude * dLevel * std::polar(1.0, dAngle);
        if (m_bNoise)
        {
            const double dI = m_Noise.Next();
            value += std::complex<double>(m_dNoiseSigma * dI, m_dNoiseSigma * m_Noise.Next());
        }
        return value;
    }

private:
    CGaussianNoise m_Noise;
    bool m_bNoise;
    double m_dAmplitude;
    double m_dNoiseSigma = 0.0;
};

// The oscillator's phase noise: a Wiener process stepped once per output sample, its
// variance growing by (DEG/360)^2 cycles^2 per channel symbol. Its own random stream, so
// the additive noise stays the same whether phase noise is on or off.
class COscillatorPhase
{
public:
    COscillatorPhase(double dDegPerSymbol, double dSymbolsPerSample, uint32_t nSeed)
        : m_Noise(nSeed ^ 0x9E3779B9u),
          m_dStepCycles(dDegPerSymbol / 360.0 * std::sqrt(std::max(0.0, dSymbolsPerSample)))
    {
    }

    // The walk's phase in cycles, kept within one cycle; 0 without phase noise.
    double NextCycles()
    {
        if (m_dStepCycles == 0.0)
            return 0.0;
        m_dCycles += m_dStepCycles * m_Noise.Next();
        m_dCycles -= std::floor(m_dCycles);
        return m_dCycles;
    }

private:
    CGaussianNoise m_Noise;
    double m_dStepCycles;
    double m_dCycles = 0.0;
};

} // namespace

uint64_t LeadSamples(const SBeaconOptions& options)
{
    const double dLead = std::max(0.0, options.dLeadSeconds) * std::max(0.0, options.dSampleRate);
    return static_cast<uint64_t>(std::max(0, options.nTimingOffset)) +
           static_cast<uint64_t>(std::llround(dLead));
}

FramedBlock FrameBlock(const BlockData& data)
{
    FramedBlock framed{};
    std::copy(data.begin(), data.end(), framed.begin());
    const uint16_t nCrc = Crc16CcittFalse(data.data(), data.size());
    framed[BeaconFormat::kBlockDataBytes] = static_cast<unsigned char>(nCrc >> 8);
    framed[BeaconFormat::kBlockDataBytes + 1] = static_cast<unsigned char>(nCrc & 0xFF);
    return framed;
}

std::vector<unsigned char> BeaconBits(const std::vector<BlockData>& blocks,
                                      const SBeaconOptions& options)
{
    const size_t nIdleBefore = static_cast<size_t>(std::max(0, options.nIdleBefore));
    const size_t nIdleBetween = static_cast<size_t>(std::max(0, options.nIdleBetween));

    std::vector<unsigned char> bits;
    bits.reserve(8 * (nIdleBefore + blocks.size() * (kSyncWord.size() + BeaconFormat::kBlockBytes +
                                                     nIdleBetween)));
    for (size_t i = 0; i < nIdleBefore; ++i)
        AppendByte(bits, kIdleByte);
    for (const BlockData& block : blocks)
    {
        for (unsigned char nByte : kSyncWord)
            AppendByte(bits, nByte);
        for (unsigned char nByte : FrameBlock(block))
            AppendByte(bits, nByte);
        for (size_t i = 0; i < nIdleBetween; ++i)
            AppendByte(bits, kIdleByte);
    }
    return bits;
}

uint64_t BeaconBitCount(size_t nBlocks, const SBeaconOptions& options)
{
    const uint64_t nBytes = static_cast<uint64_t>(std::max(0, options.nIdleBefore)) +
                            nBlocks * (kSyncWord.size() + BeaconFormat::kBlockBytes +
                                       static_cast<uint64_t>(std::max(0, options.nIdleBetween)));
    return 8 * nBytes;
}

double SecondsForBits(uint64_t nBits, const SBeaconOptions& options)
{
    return (2.0 * static_cast<double>(nBits) - (options.nStartHalf != 0 ? 1 : 0)) / kHalfBitRate;
}

double FinalCarrierHzForBits(uint64_t nBits, const SBeaconOptions& options)
{
    return options.dCarrierHz + options.dCarrierOffsetHz +
           options.dDriftHzPerSec * SecondsForBits(nBits, options);
}

uint64_t SampleCountForBits(uint64_t nBits, const SBeaconOptions& options)
{
    const double dClockRate = options.dSampleRate * (1.0 + options.dClockErrorPpm * 1e-6);
    const double dSamples = std::ceil(SecondsForBits(nBits, options) * std::max(0.0, dClockRate));
    return LeadSamples(options) + static_cast<uint64_t>(std::max(0.0, dSamples));
}

double BeaconSeconds(size_t nBlocks, const SBeaconOptions& options)
{
    return SecondsForBits(BeaconBitCount(nBlocks, options), options);
}

double FinalCarrierHz(size_t nBlocks, const SBeaconOptions& options)
{
    return FinalCarrierHzForBits(BeaconBitCount(nBlocks, options), options);
}

uint64_t BeaconSampleCount(size_t nBlocks, const SBeaconOptions& options)
{
    return SampleCountForBits(BeaconBitCount(nBlocks, options), options);
}

std::vector<int16_t> SynthesizeBeacon(const std::vector<BlockData>& blocks,
                                      const SBeaconOptions& options)
{
    if (!(options.dSampleRate > 0.0))
        return {};
    return SynthesizeBits(BeaconBits(blocks, options), options);
}

// Where the synthesis stands: the audio path and the transmitter's state, the bit being
// sent and the sample to come.
struct CBeaconSynthesizer::SState
{
    SState(CBitSource& bits, uint64_t nBits, const SBeaconOptions& options)
        : bits(bits), options(options),
          dClockRate(options.dSampleRate * (1.0 + options.dClockErrorPpm * 1e-6)),
          nSkippedHalves(options.nStartHalf != 0 ? 1 : 0),
          dHalfCount(2.0 * static_cast<double>(nBits)), nLead(LeadSamples(options)),
          dCarrierHz(options.dCarrierHz + options.dCarrierOffsetHz), path(options), iqPath(options),
          oscillator(options.dPhaseNoiseDeg, kBitRate / dClockRate, options.nSeed),
          keying(options.dTxFilterHz, dClockRate)
    {
    }

    // Position in half-bits since the start of the transmission of the signal's sample n
    // (the card samples at dClockRate in true time). n * 800 is exact, so without a clock
    // error the half-bit edges fall exactly on samples.
    double HalfPosition(uint64_t n) const
    {
        return static_cast<double>(n) * kHalfBitRate / dClockRate + nSkippedHalves;
    }

    // The first sample past the transmission's last half-bit: the signal's length.
    uint64_t SignalSamples() const
    {
        if (!(dClockRate > 0.0))
            return 0;
        const double dEstimate =
            std::ceil((dHalfCount - nSkippedHalves) * dClockRate / kHalfBitRate);
        uint64_t n = dEstimate > 0.0 ? static_cast<uint64_t>(dEstimate) : 0;
        while (n > 0 && HalfPosition(n - 1) >= dHalfCount)
            --n;
        while (HalfPosition(n) < dHalfCount)
            ++n;
        return n;
    }

    int16_t Sample(uint64_t n)
    {
        double dLevel = 0.0, dCycles = 0.0;
        Waveform(n, &dLevel, &dCycles);
        return path.Emit(dLevel * options.dAmplitude * std::cos(2.0 * std::numbers::pi * dCycles));
    }

    std::complex<double> ComplexSample(uint64_t n)
    {
        double dLevel = 0.0, dCycles = 0.0;
        Waveform(n, &dLevel, &dCycles);
        return iqPath.Emit(dLevel, dCycles);
    }

    // The transmitted waveform at the signal's sample n: the keyed level (+-1 before the
    // keying filter) and the carrier's phase in cycles.
    void Waveform(uint64_t n, double* pLevel, double* pCycles)
    {
        const double dHalfPos = HalfPosition(n);
        const uint64_t nHalf = static_cast<uint64_t>(dHalfPos);
        // Differential encoding: the phase state of each bit (0 or pi), a 1 flipping it.
        while (nBitsTaken <= nHalf / 2)
        {
            nPhase ^= bits.NextBit();
            ++nBitsTaken;
        }
        const double dTime = dHalfPos / kHalfBitRate;

        // The frequency rises linearly, so the phase is its integral; kept in cycles and
        // reduced before scaling so long signals keep their precision.
        double dCycles = dCarrierHz * dTime + 0.5 * options.dDriftHzPerSec * dTime * dTime;
        dCycles -= std::floor(dCycles);
        dCycles += oscillator.NextCycles();

        // Second half: the first half's phase plus pi.
        const bool bInverted = (nPhase ^ (nHalf & 1)) != 0;
        *pLevel = keying.Process(bInverted ? -1.0 : 1.0);
        *pCycles = dCycles;
    }

    CBitSource& bits;
    const SBeaconOptions options;
    const double dClockRate;
    const int nSkippedHalves;
    const double dHalfCount;
    const uint64_t nLead;
    const double dCarrierHz;
    CAudioPath path;
    CIqPath iqPath;
    COscillatorPhase oscillator;
    CKeyingFilter keying;
    uint64_t nBitsTaken = 0;
    unsigned char nPhase = 0;
    uint64_t nSignalSamples = 0;
    uint64_t nNext = 0; // samples given so far, lead included
};

CBeaconSynthesizer::CBeaconSynthesizer(CBitSource& bits, uint64_t nBits,
                                       const SBeaconOptions& options)
{
    if (!(options.dSampleRate > 0.0))
        return;
    m_pState = std::make_unique<SState>(bits, nBits, options);
    m_pState->nSignalSamples = m_pState->SignalSamples();
}

CBeaconSynthesizer::~CBeaconSynthesizer() = default;

uint64_t CBeaconSynthesizer::TotalSamples() const
{
    return m_pState ? m_pState->nLead + m_pState->nSignalSamples : 0;
}

size_t CBeaconSynthesizer::Next(int16_t* pOut, size_t nMax)
{
    if (!m_pState)
        return 0;
    SState& state = *m_pState;
    size_t nDone = 0;
    for (; nDone < nMax && state.nNext < state.nLead; ++nDone, ++state.nNext)
        pOut[nDone] = state.path.Emit(0.0);
    const uint64_t nEnd = state.nLead + state.nSignalSamples;
    for (; nDone < nMax && state.nNext < nEnd; ++nDone, ++state.nNext)
        pOut[nDone] = state.Sample(state.nNext - state.nLead);
    return nDone;
}

size_t CBeaconSynthesizer::NextComplex(std::complex<double>* pOut, size_t nMax)
{
    if (!m_pState)
        return 0;
    SState& state = *m_pState;
    size_t nDone = 0;
    for (; nDone < nMax && state.nNext < state.nLead; ++nDone, ++state.nNext)
        pOut[nDone] = state.iqPath.Emit(0.0, 0.0);
    const uint64_t nEnd = state.nLead + state.nSignalSamples;
    for (; nDone < nMax && state.nNext < nEnd; ++nDone, ++state.nNext)
        pOut[nDone] = state.ComplexSample(state.nNext - state.nLead);
    return nDone;
}

namespace
{

class CBitsInMemory : public CBitSource
{
public:
    explicit CBitsInMemory(const std::vector<unsigned char>& bits) : m_Bits(bits) {}
    unsigned char NextBit() override { return m_nNext < m_Bits.size() ? m_Bits[m_nNext++] : 0; }

private:
    const std::vector<unsigned char>& m_Bits;
    size_t m_nNext = 0;
};

} // namespace

std::vector<int16_t> SynthesizeBits(const std::vector<unsigned char>& bits,
                                    const SBeaconOptions& options)
{
    CBitsInMemory source(bits);
    CBeaconSynthesizer synthesizer(source, bits.size(), options);
    std::vector<int16_t> samples(static_cast<size_t>(synthesizer.TotalSamples()));
    samples.resize(synthesizer.Next(samples.data(), samples.size()));
    return samples;
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, int nSampleRate,
                  std::string* pError)
{
    std::string error;
    CWaveFileWriter writer;
    bool bWritten = writer.Open(path, nSampleRate, samples.size(), true, &error);
    if (bWritten)
    {
        writer.Write(samples.data(), samples.size());
        bWritten = writer.Finish(&error, true);
    }
    if (!bWritten && pError)
        *pError = error;
    return bWritten;
}
