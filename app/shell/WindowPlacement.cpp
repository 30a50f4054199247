/*
 * Converts a window placement to and from ten colon-separated integers, and brings a rectangle
 * onto a screen. Parse yields a complete placement or nullopt, never a partly filled one. Format
 * writes the fields in the order Parse expects, and both carry the top-most state as a bit of the
 * flags.
 */
#include "WindowPlacement.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Beyond these no desktop places a window: such a value is a damaged setting.
constexpr long kMaxCoordinate = 1L << 20;
constexpr long kMaxExtent = 1L << 15;

} // namespace

std::optional<CWindowPlacement> CWindowPlacement::Parse(const std::string& text)
{
    long nValues[10] = {};
    const char* p = text.c_str();
    for (int i = 0; i < 10; ++i)
    {
        if (i > 0)
        {
            if (*p != ':')
                return std::nullopt;
            ++p;
        }
        char* pEnd = nullptr;
        // Base 0 also reads hexadecimal and octal, so 010 is 8. On overflow strtol returns an
        // extreme value, which the range test rejects.
        nValues[i] = std::strtol(p, &pEnd, 0);
        if (pEnd == p || nValues[i] < -kMaxCoordinate || nValues[i] > kMaxCoordinate)
            return std::nullopt;
        p = pEnd;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    // An eleventh field or other trailing text rejects the whole string.
    if (*p != '\0')
        return std::nullopt;

    // Left 100 and right 900 give a width of 800; a reversed or empty rectangle fails below.
    const long nWidth = nValues[8] - nValues[6];
    const long nHeight = nValues[9] - nValues[7];
    if (nWidth <= 0 || nHeight <= 0 || nWidth > kMaxExtent || nHeight > kMaxExtent)
        return std::nullopt;

    CWindowPlacement placement;
    // This order is the text's order and must match the argument list in Format.
    int* const pFields[10] = {&placement.m_nFlags, &placement.m_nShowCmd, &placement.m_nMinX,
                              &placement.m_nMinY,  &placement.m_nMaxX,    &placement.m_nMaxY,
                              &placement.m_nLeft,  &placement.m_nTop,     &placement.m_nRight,
                              &placement.m_nBottom};
    for (int i = 0; i < 10; ++i)
        *pFields[i] = static_cast<int>(nValues[i]);
    // The bit moves out of m_nFlags, leaving m_bTopMost as the one place that decides it in
    // Format.
    placement.m_bTopMost = (placement.m_nFlags & kTopMost) != 0;
    placement.m_nFlags &= ~kTopMost;
    return placement;
}

std::string CWindowPlacement::Format() const
{
    const int nFlags = m_bTopMost ? (m_nFlags | kTopMost) : (m_nFlags & ~kTopMost);
    // Ten 32-bit values of up to 11 characters, nine colons and the final zero need 120.
    char szText[160];
    std::snprintf(szText, sizeof szText, "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", nFlags, m_nShowCmd,
                  m_nMinX, m_nMinY, m_nMaxX, m_nMaxY, m_nLeft, m_nTop, m_nRight, m_nBottom);
    return szText;
}

bool CWindowPlacement::IsMaximized() const
{
    return m_nShowCmd == kShowMaximized || (m_nFlags & kRestoreMaximized) != 0;
}

QRect CWindowPlacement::NormalRect() const
{
    return QRect(m_nLeft, m_nTop, m_nRight - m_nLeft, m_nBottom - m_nTop);
}

void CWindowPlacement::SetNormalRect(const QRect& rect)
{
    m_nLeft = rect.left();
    m_nTop = rect.top();
    // m_nRight lies one past QRect::right(): left 100 and width 800 store 900, from which
    // NormalRect gets 800 back.
    m_nRight = rect.left() + rect.width();
    m_nBottom = rect.top() + rect.height();
}

QRect BringOntoScreens(const QRect& rect, const QList<QRect>& screens, const QRect& primary)
{
    for (const QRect& screen : screens)
    {
        // Any overlap, even one pixel, leaves the rectangle as it is.
        if (screen.intersects(rect))
            return rect;
    }
    // Each dimension is capped on its own: 2000 by 500 on a 1920 by 1080 screen becomes 1920 by
    // 500.
    return QRect(primary.topLeft(), rect.size().boundedTo(primary.size()));
}
