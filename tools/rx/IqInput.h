// Where the headless receiver's complex baseband (I/Q) comes from, at its own rate (8000 to
// 2 400 000 samples/s): a 2-channel recording libsndfile reads (WAV, FLAC; I left, Q right)
// from a file or standard input, raw interleaved samples (cu8, cs16, cf32) from a file,
// standard input or UDP datagrams, or a SigMF recording (x.sigmf-meta beside
// x.sigmf-data), whose metadata give the format, the rate and the centre frequency.
#pragma once

#include "IqSampleFormat.h"
#include "RecordingStream.h"
#include "SoundLibraries.h"
#include "UdpInput.h"

#include <complex>
#include <string>
#include <vector>

struct SIqInputOptions
{
    bool bRaw = false; // --format given: raw samples of format at nRate
    EIqFormat format = EIqFormat::Cs16;
    int nRate = 0;
};

class CIqInput
{
public:
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 2400000;

    CIqInput() = default;
    ~CIqInput();
    CIqInput(const CIqInput&) = delete;
    CIqInput& operator=(const CIqInput&) = delete;

    // path "-" is standard input; a path ending in .sigmf-meta or .sigmf-data is SigMF.
    // nStopFd turns readable when waiting for input should end. False with the reason.
    bool Open(const std::string& path, const SIqInputOptions& options, int nStopFd,
              std::string* pError);
    bool OpenUdp(const SUdpEndpoint& endpoint, const SIqInputOptions& options, int nStopFd,
                 std::string* pError);

    // Up to nMax samples into pDst, full scale 1; fewer only at the end. 0 at the end, -1
    // on an error (reason in *pError): a read that failed, or raw input that ended within
    // a sample.
    long Read(std::complex<double>* pDst, long nMax, std::string* pError);

    int Rate() const { return m_nRate; }
    // The centre frequency a SigMF recording gives; false when it gives none.
    bool CentreHz(double* pHz) const;
    const std::string& Name() const { return m_Name; }
    const CUdpInput& Udp() const { return m_Udp; }

private:
    bool OpenRawFd(int nFd, bool bOwned, std::string* pError);
    bool OpenRecording(int nFd, bool bOwned, std::string* pError);
    bool CheckRate(long long nRate, std::string* pError) const;

    std::string m_Name;
    int m_nStopFd = -1;
    int m_nRate = 0;
    EIqFormat m_Format = EIqFormat::Cs16;
    bool m_bHaveCentre = false;
    double m_dCentreHz = 0.0;
    CRecordingStream m_Stream;
    CUdpInput m_Udp;
    bool m_bUdp = false;
    const SSndfile* m_pSndfile = nullptr;
    SNDFILE* m_pFile = nullptr;
    std::vector<unsigned char> m_Raw; // raw bytes, a partial sample carried over
    size_t m_nRawCarry = 0;
    std::string m_PendingError;   // said by the next Read, after the samples before it
    std::vector<double> m_Frames; // interleaved I and Q from libsndfile
};
