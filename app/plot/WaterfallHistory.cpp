/*
 * Keeps the display values in one flat array used as a ring: Add overwrites the slot after
 * m_nNewest, and Row counts back from there.
 */
#include "WaterfallHistory.h"

#include <algorithm>

CWaterfallHistory::CWaterfallHistory(int nRows, int nValues)
    : m_nRows(nRows), m_nValues(nValues),
      m_Values(static_cast<size_t>(nRows) * static_cast<size_t>(nValues))
{
}

void CWaterfallHistory::Add(const int* pValues)
{
    m_nNewest = (m_nNewest + 1) % m_nRows;
    uint8_t* pRow = m_Values.data() + static_cast<size_t>(m_nNewest) * m_nValues;
    for (int n = 0; n < m_nValues; ++n)
        pRow[n] = static_cast<uint8_t>(std::clamp(pValues[n], 0, 255));
    m_nCount = std::min(m_nCount + 1, m_nRows);
    ++m_nAdded;
}

void CWaterfallHistory::Clear()
{
    m_nNewest = -1;
    m_nCount = 0;
    m_nAdded = 0;
}

const uint8_t* CWaterfallHistory::Row(int nAgo) const
{
    // C++ remainders keep the sign, hence the added row count: with 4 rows, newest 1 and nAgo 3,
    // -2 becomes slot 2.
    const int nIndex = ((m_nNewest - nAgo) % m_nRows + m_nRows) % m_nRows;
    return m_Values.data() + static_cast<size_t>(nIndex) * m_nValues;
}
