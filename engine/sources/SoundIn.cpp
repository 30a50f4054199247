#include "SoundIn.h"

namespace
{
// The sound system's "no device driver present".
constexpr int kNoDriver = 6;
constexpr int kNotOpen = 111;
} // namespace

CSoundIn::~CSoundIn()
{
    Close();
}

int CSoundIn::Open(const WAVEFORMATEX*, int, int)
{
    // No capture back end is built in yet: every device reports that it has no driver.
    m_nLastError = kNoDriver;
    return m_nLastError;
}

int CSoundIn::Read(double*, int)
{
    m_nLastError = kNotOpen;
    return -1;
}

void CSoundIn::Close()
{
    m_bOpen = 0;
}
