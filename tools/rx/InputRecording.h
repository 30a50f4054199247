// --record FILE: what the receiver hears, the samples its demodulator gets (mono, 16-bit,
// 8000 samples/s), kept as a WAV file so that a pass can be decoded again later. A file
// that exists is replaced only with --force. The header is finished however the run ends
// (a stop signal ends it as the input's end would), and the recording's length is said.
#pragma once

#include "RxOptions.h"
#include "WaveFileWriter.h"

#include <string>

class CInputRecording
{
public:
    // Creates options.recordPath, unless it is empty (nothing is recorded). False with
    // the reason in words.
    bool Open(const SOptions& options, std::string* pError);

    // One pass of samples as the demodulator gets them.
    void Write(const double* pSamples, int nSamples);

    // Finishes the file and says its length, or why it could not be written (then false).
    bool Finish();

private:
    CWaveFileWriter m_Writer;
};

// Creates path for a recording: only a file that does not exist yet, unless bForce. False
// with the reason, which names --force where it would help.
bool CreateRecordingFile(const std::string& path, bool bForce, std::string* pError);

// "recorded 62.5 s (500000 samples) to 'pass.wav'"
std::string RecordedText(const std::string& path, unsigned long long nSamples);
