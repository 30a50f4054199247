// Recordings for tests, written through libsndfile in any format it writes: the same
// samples as 8 kHz 16-bit WAV, 48 kHz 24-bit stereo, float, FLAC, WAVE_FORMAT_EXTENSIBLE...
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

// Interleaved frames on the 16-bit scale (full scale 32768), written with the given
// libsndfile format. Empty on success, else libsndfile's reason.
inline std::string WriteSoundFile(const std::string& path, const std::vector<double>& frames,
                                  int nRate, int nChannels, int nFormat)
{
    SF_INFO info{};
    info.samplerate = nRate;
    info.channels = nChannels;
    info.format = nFormat;
    SNDFILE* pFile = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!pFile)
        return sf_strerror(nullptr);
    // Float formats keep values beyond full scale; integer formats get them clipped.
    sf_command(pFile, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::vector<double> scaled(frames.size());
    for (size_t n = 0; n < frames.size(); ++n)
        scaled[n] = frames[n] / 32768.0;
    const sf_count_t nFrames = static_cast<sf_count_t>(frames.size()) / nChannels;
    const bool bOk = sf_writef_double(pFile, scaled.data(), nFrames) == nFrames;
    sf_close(pFile);
    return bOk ? "" : "short write";
}

// Two channels from two signals of any lengths, the shorter padded with silence.
inline std::vector<double> Interleave(const std::vector<double>& left,
                                      const std::vector<double>& right)
{
    const size_t nFrames = std::max(left.size(), right.size());
    std::vector<double> frames(2 * nFrames, 0.0);
    for (size_t n = 0; n < left.size(); ++n)
        frames[2 * n] = left[n];
    for (size_t n = 0; n < right.size(); ++n)
        frames[2 * n + 1] = right[n];
    return frames;
}
