// Recordings as operators have them (another rate, stereo, 24-bit or float samples, FLAC,
// Ogg) reach the engine, whose WAV source takes only 8 kHz mono 16-bit PCM, as a
// temporary 8 kHz copy that lives until the next conversion or the converter's end.
#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

class CRecordingConverter
{
public:
    CRecordingConverter();
    ~CRecordingConverter();
    CRecordingConverter(const CRecordingConverter&) = delete;
    CRecordingConverter& operator=(const CRecordingConverter&) = delete;

    // True for an engine start result that says the file may be a recording in another
    // format: not RIFF WAVE, no usable format or data chunk, not PCM, a format it refuses.
    static bool MayConvert(int nStartResult);

    // Writes path as an 8 kHz mono 16-bit WAV into a temporary folder and gives its path.
    // False with the reason in words (the file named) when it cannot be read or written.
    bool Convert(const QString& path, QString* pConverted, QString* pError);

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
};
