#include "BeaconSignal.h"

#include "GaussianNoise.h"
#include "demod/Crc16.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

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
    CAudioPath(const SBeaconOptions& options, std::vector<int16_t>* pOut)
        : m_Noise(options.nSeed), m_Passband(options.dSampleRate), m_bNoise(options.bNoise),
          m_bSsb(options.bSsbPassband), m_dClipLevel(options.dClipLevel), m_pOut(pOut)
    {
        if (m_bNoise)
        {
            // Eb = A^2/2 * Tb; real noise sampled at fs has one-sided density N0 = 2 sigma^2 / fs.
            const double dEb = options.dAmplitude * options.dAmplitude / 2.0 / kBitRate;
            const double dN0 = dEb / std::pow(10.0, options.dEbN0Db / 10.0);
            m_dNoiseSigma = std::sqrt(dN0 * options.dSampleRate / 2.0);
        }
    }

    void Emit(double dValue)
    {
        if (m_bNoise)
            dValue += m_dNoiseSigma * m_Noise.Next();
        if (m_bSsb)
            dValue = m_Passband.Process(dValue);
        if (m_dClipLevel > 0.0)
            dValue = std::clamp(dValue, -m_dClipLevel, m_dClipLevel);
        dValue = std::clamp(dValue, -32768.0, 32767.0);
        m_pOut->push_back(static_cast<int16_t>(std::lround(dValue)));
    }

private:
    CGaussianNoise m_Noise;
    CSsbPassband m_Passband;
    bool m_bNoise;
    bool m_bSsb;
    double m_dClipLevel;
    double m_dNoiseSigma = 0.0;
    std::vector<int16_t>* m_pOut;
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

void PutLe16(unsigned char* pDest, unsigned nValue)
{
    pDest[0] = static_cast<unsigned char>(nValue & 0xFF);
    pDest[1] = static_cast<unsigned char>((nValue >> 8) & 0xFF);
}

void PutLe32(unsigned char* pDest, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        pDest[i] = static_cast<unsigned char>((nValue >> (8 * i)) & 0xFF);
}

// Writes all bytes, resuming after short writes. 0 or the errno of the failure.
int WriteAll(int nFd, const unsigned char* pBytes, size_t nBytes)
{
    while (nBytes > 0)
    {
        const ssize_t nWritten = ::write(nFd, pBytes, nBytes);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (nWritten == 0)
            return EIO;
        pBytes += nWritten;
        nBytes -= static_cast<size_t>(nWritten);
    }
    return 0;
}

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

std::vector<int16_t> SynthesizeBits(const std::vector<unsigned char>& bits,
                                    const SBeaconOptions& options)
{
    std::vector<int16_t> samples;
    if (!(options.dSampleRate > 0.0))
        return samples;

    // Differential encoding: the phase state of each bit (0 or pi), a 1 flipping it.
    std::vector<unsigned char> bitPhase(bits.size());
    unsigned char nState = 0;
    for (size_t i = 0; i < bits.size(); ++i)
    {
        nState ^= bits[i];
        bitPhase[i] = nState;
    }

    // The card samples at this rate in true time, so one output sample is 1/dClockRate s.
    const double dClockRate = options.dSampleRate * (1.0 + options.dClockErrorPpm * 1e-6);
    const int nSkippedHalves = options.nStartHalf != 0 ? 1 : 0;
    const double dHalfCount = 2.0 * static_cast<double>(bits.size());
    const size_t nLead = static_cast<size_t>(LeadSamples(options));
    const double dCarrierHz = options.dCarrierHz + options.dCarrierOffsetHz;

    if (dClockRate > 0.0)
    {
        const double dEstimate = std::ceil(dHalfCount * dClockRate / kHalfBitRate) + 2.0;
        samples.reserve(nLead + static_cast<size_t>(std::max(0.0, dEstimate)));
    }

    CAudioPath path(options, &samples);
    for (size_t n = 0; n < nLead; ++n)
        path.Emit(0.0);
    if (!(dClockRate > 0.0))
        return samples;

    COscillatorPhase oscillator(options.dPhaseNoiseDeg, kBitRate / dClockRate, options.nSeed);
    CKeyingFilter keying(options.dTxFilterHz, dClockRate);

    for (uint64_t n = 0;; ++n)
    {
        // Position in half-bits since the start of the transmission. n * 800 is exact, so
        // without a clock error the half-bit edges fall exactly on samples.
        const double dHalfPos = static_cast<double>(n) * kHalfBitRate / dClockRate + nSkippedHalves;
        if (dHalfPos >= dHalfCount)
            break;
        const uint64_t nHalf = static_cast<uint64_t>(dHalfPos);
        const double dTime = dHalfPos / kHalfBitRate;

        // The frequency rises linearly, so the phase is its integral; kept in cycles and
        // reduced before scaling so long signals keep their precision.
        double dCycles = dCarrierHz * dTime + 0.5 * options.dDriftHzPerSec * dTime * dTime;
        dCycles -= std::floor(dCycles);
        dCycles += oscillator.NextCycles();

        // Second half: the first half's phase plus pi.
        const bool bInverted = (bitPhase[nHalf / 2] ^ (nHalf & 1)) != 0;
        const double dKeyed = keying.Process(bInverted ? -1.0 : 1.0);
        path.Emit(dKeyed * options.dAmplitude * std::cos(2.0 * std::numbers::pi * dCycles));
    }
    return samples;
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, int nSampleRate,
                  std::string* pError)
{
    auto fail = [pError](const std::string& reason)
    {
        if (pError)
            *pError = reason;
        return false;
    };

    if (nSampleRate <= 0)
        return fail("cannot write '" + path + "': invalid sample rate " +
                    std::to_string(nSampleRate));
    const uint64_t nDataBytes = 2 * static_cast<uint64_t>(samples.size());
    if (nDataBytes > std::numeric_limits<uint32_t>::max() - 36u)
        return fail("cannot write '" + path + "': too many samples for a WAV file");

    unsigned char header[44];
    std::memcpy(header, "RIFF", 4);
    PutLe32(header + 4, static_cast<uint32_t>(36 + nDataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);                                      // fmt chunk size
    PutLe16(header + 20, 1);                                       // PCM
    PutLe16(header + 22, 1);                                       // mono
    PutLe32(header + 24, static_cast<uint32_t>(nSampleRate));      // samples per second
    PutLe32(header + 28, static_cast<uint32_t>(nSampleRate) * 2u); // bytes per second
    PutLe16(header + 32, 2);                                       // bytes per frame
    PutLe16(header + 34, 16);                                      // bits per sample
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, static_cast<uint32_t>(nDataBytes));

    // "-" is standard output, written through a copy of it so that closing reports errors.
    const bool bStdout = path == "-";
    const int nFd = bStdout ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                            : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (nFd < 0)
        return fail("cannot create '" + path + "': " + std::strerror(errno));

    // Only a regular file we have filled partly is removed on failure; a device such as
    // /dev/full must stay.
    struct stat info;
    const bool bRegular = ::fstat(nFd, &info) == 0 && S_ISREG(info.st_mode);

    int nError = WriteAll(nFd, header, sizeof header);
    std::vector<unsigned char> chunk;
    constexpr size_t kChunkSamples = 65536;
    for (size_t nFirst = 0; nError == 0 && nFirst < samples.size(); nFirst += kChunkSamples)
    {
        const size_t nCount = std::min(kChunkSamples, samples.size() - nFirst);
        chunk.resize(2 * nCount);
        for (size_t i = 0; i < nCount; ++i)
            PutLe16(&chunk[2 * i], static_cast<uint16_t>(samples[nFirst + i]));
        nError = WriteAll(nFd, chunk.data(), chunk.size());
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(nFd) != 0 && nError == 0)
        nError = errno;

    if (nError != 0)
    {
        if (bRegular && !bStdout)
            ::unlink(path.c_str());
        return fail("cannot write " +
                    (bStdout ? std::string("to standard output") : "'" + path + "'") + ": " +
                    std::strerror(nError));
    }
    return true;
}
