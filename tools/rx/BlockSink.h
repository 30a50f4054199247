// What the headless receiver does with each completed block and each state change:
// print it (summary and the document's text, or JSON), render it into the document
// and, when asked, log it to the daily raw logs.
#pragma once

#include "RxOptions.h"
#include "TelvaneDoc.h"

class CBlockSink
{
public:
    explicit CBlockSink(const SOptions& options);

    // nRepaired: the decisions the repair flipped (0 when it did not act).
    void OnBlock(const unsigned char* pBlock, bool bCrcOk, int nRepaired, int nFrequency,
                 double dSeconds);
    void OnState(int nState, double dSeconds);

    int Blocks() const { return m_nBlocks; }
    int GoodBlocks() const { return m_nGood; }

private:
    void PrintRendering(unsigned char nType);

    const SOptions& m_Options;
    CTelvaneDoc m_Doc;
    int m_nState = -1;
    int m_nBlocks = 0;
    int m_nGood = 0;
};
