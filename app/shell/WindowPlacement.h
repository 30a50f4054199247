// The main window's placement as the settings keep it: "WindowPos" holds ten colon-separated
// integers (flags, show command, minimised x and y, maximised x and y, normal left, top,
// right, bottom); bit 15 of the flags carries Always on Top, bit 1 restore-maximised.
#pragma once

#include <QList>
#include <QRect>

#include <optional>
#include <string>

struct CWindowPlacement
{
    static constexpr int kRestoreMaximized = 0x0002;
    static constexpr int kTopMost = 0x8000;
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMinimized = 2;
    static constexpr int kShowMaximized = 3;

    int m_nFlags = 0; // without kTopMost, which lives in m_bTopMost
    int m_nShowCmd = kShowNormal;
    int m_nMinX = -1;
    int m_nMinY = -1;
    int m_nMaxX = -1;
    int m_nMaxY = -1;
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    bool m_bTopMost = false;

    // Exactly ten integers and a believable normal rectangle; nothing otherwise, so that
    // the caller falls back to the default placement with Always on Top off.
    static std::optional<CWindowPlacement> Parse(const std::string& text);
    std::string Format() const;

    bool IsMaximized() const;
    QRect NormalRect() const;
    void SetNormalRect(const QRect& rect);
};

// The rectangle itself when any part of it lies on one of the screens; otherwise the same
// size (cut to the primary screen) at the primary screen's top-left corner, as when the
// monitor it was on has gone.
QRect BringOntoScreens(const QRect& rect, const QList<QRect>& screens, const QRect& primary);
