// The latest coded frames as the window shows them: the Coded tab's text (newest first,
// each frame with its UTC time and Reed-Solomon verdict), the last frame's hex dump for the
// Raw Data tab, the frames' counts and, when logging is on, the day's coded-frame log the
// headless receiver writes too.
//
// Plain C++ with no user-interface type; only one thread uses it.
#pragma once

#include "quadrel.h"

#include <ctime>
#include <string>

class CCodedFrameList
{
public:
    // Frames the Coded tab shows; older ones leave it.
    static constexpr int kShown = 8;

    // Takes a frame received at tNow, and when bLog is set and the frame decoded, appends
    // it to the day's log. Returns 0, or the errno of a log that could not be written
    // (its name then in LastLogName).
    int Add(const RX_CODED_FRAME& frame, std::time_t tNow, bool bLog);
    // Forgets the frames and the counts.
    void Clear();

    int Count() const { return m_nCount; }
    int DecodedCount() const { return m_nDecoded; }

    // Each frame shown: "YYYY-MM-DD HH:MM:SS UTC  RS corrected a+b bytes", its four text
    // lines and an empty line; a frame that did not decode says so in place of its text.
    // Empty when no frame came.
    std::string TabText() const;
    static constexpr const char* kNotDecodedText =
        "    (not decoded: its bytes cannot be trusted and are not shown as text)\n";
    // The last frame's header and hex dump, introduced by an empty line; empty with none.
    std::string LastFrameHex() const;

    const std::string& LastLogName() const { return m_LastLogName; }

private:
    struct SEntry
    {
        RX_CODED_FRAME frame;
        std::time_t tReceived;
    };
    std::string Header(const SEntry& entry) const;

    SEntry m_Entries[kShown] = {}; // a ring; m_nNewest the latest
    int m_nNewest = -1;
    int m_nHeld = 0;
    int m_nCount = 0;
    int m_nDecoded = 0;
    std::string m_LastLogName;
};
