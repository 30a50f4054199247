// The waterfall's rows as the spectrum's display values, newest first, so that the picture
// can be drawn again at any size, span or level range without losing what it showed. A ring
// allocated once: the oldest row goes when a new one comes to a full history.
#pragma once

#include <cstdint>
#include <vector>

class CWaterfallHistory
{
public:
    // nRows rows of nValues values each.
    CWaterfallHistory(int nRows, int nValues);

    // A row from nValues display values (clamped to 0..255).
    void Add(const int* pValues);
    void Clear();

    int Rows() const { return m_nCount; }
    int Capacity() const { return m_nRows; }
    // Rows added since the last Clear, also those that have dropped out.
    long long Added() const { return m_nAdded; }
    // The row nAgo rows before the newest (0: the newest); nAgo below Rows().
    const uint8_t* Row(int nAgo) const;

private:
    int m_nRows;
    int m_nValues;
    std::vector<uint8_t> m_Values;
    int m_nNewest = -1;
    int m_nCount = 0;
    long long m_nAdded = 0;
};
