/*
 * Draws the measured frequency against time, with the target and the previous reception for
 * comparison. AddPoint puts points in a ring, drops those too old and calls FitRange, which
 * chooses the scales. Grid and labels are cached in m_Overlay and redrawn only when a scale or the
 * size changes; paintEvent lays the traces and legend over that image. Time runs back from the
 * newest point at the right edge, so the grid can stay still while the trace moves. Changes to the
 * points or target must go through FitRange and update, or the picture falls behind.
 */
#include "FrequencyChart.h"

#include "AxisTicks.h"
#include "SignalPlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace
{

const QColor kBackground(0, 0, 0);
const QColor kTraceGreen(0, 255, 0);
const QColor kTargetYellow(255, 255, 0);
const QColor kPreviousGrey(130, 130, 130);
constexpr int kMinTickPixelsX = 90;
constexpr double kMinMinuteStep = 0.5; // no labels in tenths of a minute
constexpr int kMinTickPixelsY = 22;
constexpr double kShownSpans[] = {120.0, 300.0, 600.0, 1200.0, 1800.0, 3600.0};

} // namespace

CFrequencyChart::CFrequencyChart(QWidget* pParent) : QWidget(pParent), m_Points(kCapacity)
{
    // Reserved once, so keeping a reception of up to kCapacity points needs no new allocation.
    m_Previous.reserve(kCapacity);
    setObjectName(QStringLiteral("frequencyChart"));
    // Qt no longer clears the background for this widget, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FitRange();
}

QSize CFrequencyChart::sizeHint() const
{
    // No taller than it needs: the room is the signal picture's.
    const int nChar = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return QSize(nChar * 60, fontMetrics().height() * 5);
}

QSize CFrequencyChart::minimumSizeHint() const
{
    const int nChar = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return QSize(nChar * 20, fontMetrics().height() * 5);
}

// Index 0 is the oldest point and m_nCount - 1 the newest. There is no range check, so callers
// must make sure that a point exists.
const CFrequencyChart::SPoint& CFrequencyChart::At(int nIndex) const
{
    return m_Points[static_cast<size_t>((m_nFirst + nIndex) % kCapacity)];
}

double CFrequencyChart::PointSeconds(int nIndex) const
{
    return At(nIndex).dSeconds;
}

double CFrequencyChart::PointHz(int nIndex) const
{
    return At(nIndex).dHz;
}

void CFrequencyChart::AddPoint(double dSeconds, double dHz, double /*dSigmaHz*/)
{
    // Written so that NaN is refused along with zero and negative frequencies.
    if (!(dHz > 0.0))
        return;
    // A new reception's clock starts again: it goes on from the last point.
    if (m_nCount > 0 && dSeconds <= m_dLastAudio)
        m_dOffset = At(m_nCount - 1).dSeconds + 1.0 - dSeconds;
    // The raw clock is kept, not the shifted time, since the next restart is judged against it. If
    // the last point is at 100 s and the clock restarts at 0.5, the offset becomes 100.5 and the
    // new point stands at 101 s.
    m_dLastAudio = dSeconds;
    const SPoint point{dSeconds + m_dOffset, dHz};
    // A full ring gives up its oldest point first; the slot computed below is then the one just
    // freed.
    if (m_nCount == kCapacity)
    {
        m_nFirst = (m_nFirst + 1) % kCapacity;
        --m_nCount;
    }
    m_Points[static_cast<size_t>((m_nFirst + m_nCount) % kCapacity)] = point;
    ++m_nCount;
    DropOld();
    FitRange();
    update();
}

void CFrequencyChart::DropOld()
{
    const double dNewest = At(m_nCount - 1).dSeconds;
    // The newest point always stays, so At(0) remains valid. Times rise along the ring, so the
    // loop can stop at the first point young enough.
    while (m_nCount > 1 && At(0).dSeconds < dNewest - kSpanSeconds)
    {
        m_nFirst = (m_nFirst + 1) % kCapacity;
        --m_nCount;
    }
}

void CFrequencyChart::SetTarget(double dHz)
{
    // Zero stands for no target; negative values and NaN end up there too.
    m_dTargetHz = dHz > 0.0 ? dHz : 0.0;
    FitRange();
    update();
}

void CFrequencyChart::StartReception()
{
    if (m_nCount == 0)
        return; // nothing measured: the reception before stays the one kept
    m_Previous.clear();
    // Times are stored relative to the reception's first point, so that paintEvent can shift the
    // whole trace to another start.
    const double dStart = At(0).dSeconds;
    for (int n = 0; n < m_nCount; ++n)
        m_Previous.push_back({At(n).dSeconds - dStart, At(n).dHz});
    ForgetPoints();
}

void CFrequencyChart::Clear()
{
    m_Previous.clear();
    ForgetPoints();
}

void CFrequencyChart::ForgetPoints()
{
    m_nFirst = 0;
    m_nCount = 0;
    m_dOffset = 0.0;
    // Below any real audio time; with no points held the restart test is skipped anyway.
    m_dLastAudio = -1.0;
    FitRange();
    update();
}

// The slope of the least-squares line through the points, in Hz per second, times 3600. Points at
// 0, 10 and 20 s with 1600.0, 1600.1 and 1600.2 Hz give 2 / 200 = 0.01 Hz/s, or 36 Hz/h.
double CFrequencyChart::DriftHzPerHour() const
{
    if (m_nCount < 2)
        return 0.0;
    // About the means, so that hours of audio time lose no precision.
    double dMeanT = 0.0;
    double dMeanF = 0.0;
    for (int n = 0; n < m_nCount; ++n)
    {
        dMeanT += At(n).dSeconds;
        dMeanF += At(n).dHz;
    }
    dMeanT /= m_nCount;
    dMeanF /= m_nCount;
    double dTT = 0.0;
    double dTF = 0.0;
    for (int n = 0; n < m_nCount; ++n)
    {
        const double dT = At(n).dSeconds - dMeanT;
        dTT += dT * dT;
        dTF += dT * (At(n).dHz - dMeanF);
    }
    return dTT > 0.0 ? dTF / dTT * 3600.0 : 0.0;
}

// The margins follow the font: a frequency label on the left, a line of time labels below, and
// half a line above because the top label is centred on its grid line. The floor of 1 keeps the
// area from vanishing in a tiny widget.
QRectF CFrequencyChart::PlotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    const double dLeft = metrics.horizontalAdvance(QStringLiteral("00000.0")) + 8;
    const double dBottom = metrics.height() + 6;
    const double dTop = metrics.height() / 2.0 + 2;
    return QRectF(dLeft, dTop, std::max(1.0, width() - dLeft - 10),
                  std::max(1.0, height() - dTop - dBottom));
}

double CFrequencyChart::XOf(double dSeconds) const
{
    const QRectF area = PlotArea();
    // With no points the right edge is time 0, which paintEvent relies on to end the previous
    // trace there.
    const double dNewest = m_nCount > 0 ? At(m_nCount - 1).dSeconds : 0.0;
    return area.right() - (dNewest - dSeconds) / m_dShownSeconds * area.width();
}

double CFrequencyChart::YOf(double dHz) const
{
    const QRectF area = PlotArea();
    return area.bottom() - (dHz - m_dLowHz) / (m_dHighHz - m_dLowHz) * area.height();
}

// Only the current points and the target set the range. The previous reception is left out, so its
// trace may run off the chart.
void CFrequencyChart::FitRange()
{
    double dLow = 1e300;
    double dHigh = -1e300;
    for (int n = 0; n < m_nCount; ++n)
    {
        dLow = std::min(dLow, At(n).dHz);
        dHigh = std::max(dHigh, At(n).dHz);
    }
    if (m_dTargetHz > 0.0)
    {
        dLow = std::min(dLow, m_dTargetHz);
        dHigh = std::max(dHigh, m_dTargetHz);
    }
    // Still crossed over, the limits show that there is neither a point nor a target; an arbitrary
    // middle is used.
    if (dLow > dHigh)
        dLow = dHigh = 1600.0;
    if (dHigh - dLow < kMinRangeHz)
    {
        const double dMiddle = (dLow + dHigh) / 2.0;
        dLow = dMiddle - kMinRangeHz / 2.0;
        dHigh = dMiddle + kMinRangeHz / 2.0;
    }
    // The limits are widened to whole steps so that grid lines fall on both edges. With an area
    // 100 pixels high there is room for 4 intervals: 1593 to 1627 Hz gets a step of 10 and becomes
    // 1590 to 1630.
    const int nIntervals = std::max(1, static_cast<int>(PlotArea().height()) / kMinTickPixelsY);
    const double dStep = AxisTicks::Step(dHigh - dLow, nIntervals);
    dLow = std::floor(dLow / dStep) * dStep;
    dHigh = std::ceil(dHigh / dStep) * dStep;
    const double dHeld = m_nCount > 0 ? At(m_nCount - 1).dSeconds - At(0).dSeconds : 0.0;
    // The shortest listed span that holds the points is shown: 400 s of them gives 600 s. Beyond
    // the list, kSpanSeconds stays.
    double dShown = kSpanSeconds;
    for (const double dSpan : kShownSpans)
        if (dSpan >= dHeld)
        {
            dShown = dSpan;
            break;
        }
    // Most new points leave the scales alone, and then the cached grid is still right. A null
    // overlay must not return here, or it would not be built.
    if (dLow == m_dLowHz && dHigh == m_dHighHz && dStep == m_dStepHz && dShown == m_dShownSeconds &&
        !m_Overlay.isNull())
        return;
    m_dShownSeconds = dShown;
    m_dLowHz = dLow;
    m_dHighHz = dHigh;
    m_dStepHz = dStep;
    if (width() > 0 && height() > 0 && isVisible())
        BuildOverlay();
    else
        m_Overlay = QImage();
}

void CFrequencyChart::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The old image has the wrong size even if the scales come out the same; dropping it gets
    // FitRange past its early return.
    m_Overlay = QImage();
    FitRange();
    if (m_Overlay.isNull())
        BuildOverlay();
}

void CFrequencyChart::BuildOverlay()
{
    ++m_nOverlayBuilds;
    const qreal dScale = devicePixelRatioF();
    // The image is sized in device pixels and then told its ratio, so the drawing below works in
    // widget coordinates and stays sharp on a scaled screen.
    m_Overlay = QImage(size() * dScale, QImage::Format_ARGB32_Premultiplied);
    m_Overlay.setDevicePixelRatio(dScale);
    m_Overlay.fill(kBackground);
    QPainter painter(&m_Overlay);
    painter.setFont(font());
    const QRectF area = PlotArea();
    const QFontMetrics metrics = fontMetrics();

    for (const double dHz : AxisTicks::Multiples(m_dLowHz, m_dHighHz, m_dStepHz))
    {
        const double y = YOf(dHz);
        painter.setPen(QPen(CSignalPlot::GridColour(), 0, Qt::DotLine));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(CSignalPlot::TickColour());
        const int nDecimals = m_dStepHz < 1.0 ? 1 : 0;
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, area.left() - 5, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(dHz, 'f', nDecimals));
    }
    // Minutes before the newest point.
    const double dSpanMinutes = m_dShownSeconds / 60.0;
    const int nIntervals = std::max(1, static_cast<int>(area.width()) / kMinTickPixelsX);
    // Two minutes across 1000 pixels leave room for 11 intervals and a step of 0.2, which is
    // raised to 0.5.
    const double dStep = std::max(kMinMinuteStep, AxisTicks::Step(dSpanMinutes, nIntervals));
    for (const double dMinutes : AxisTicks::Multiples(0.0, dSpanMinutes, dStep))
    {
        const double x = area.right() - dMinutes / dSpanMinutes * area.width();
        painter.setPen(QPen(CSignalPlot::GridColour(), 0, Qt::DotLine));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(CSignalPlot::TickColour());
        const QString label =
            dMinutes == 0.0 ? QStringLiteral("now") : QStringLiteral("-%1 min").arg(dMinutes);
        const double dWidth = metrics.horizontalAdvance(label);
        // Labels at the ends are pushed inwards so they are not cut off at the widget's edge.
        const double dLeft = std::clamp(x - dWidth / 2.0, 0.0, width() - dWidth);
        painter.drawText(QPointF(dLeft, area.bottom() + metrics.ascent() + 3), label);
    }
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(area);
}

void CFrequencyChart::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (m_Overlay.isNull())
        painter.fillRect(rect(), kBackground);
    else
        painter.drawImage(0, 0, m_Overlay);
    const QRectF area = PlotArea();
    // The previous reception can last longer than the current one, or lie outside its frequencies;
    // clipping keeps it off the labels.
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dTargetHz > 0.0)
    {
        painter.setPen(QPen(kTargetYellow, 1.5, Qt::DashLine));
        const double y = YOf(m_dTargetHz);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    // The reception before from this one's start, or ending now while this one has no point.
    const double dPreviousStart =
        m_nCount > 0 ? At(0).dSeconds : (m_Previous.empty() ? 0.0 : -m_Previous.back().dSeconds);
    // Builds one path from points fetched by index, so both traces share it. A gap longer than
    // kGapSeconds starts a new piece instead of drawing a line across time in which nothing was
    // measured.
    const auto trace = [this](int nCount, auto point)
    {
        QPainterPath path;
        for (int n = 0; n < nCount; ++n)
        {
            const SPoint at = point(n);
            const QPointF xy(XOf(at.dSeconds), YOf(at.dHz));
            if (n == 0 || at.dSeconds - point(n - 1).dSeconds > kGapSeconds)
                path.moveTo(xy);
            else
                path.lineTo(xy);
        }
        return path;
    };
    painter.setPen(QPen(kPreviousGrey, 1.0));
    painter.drawPath(trace(static_cast<int>(m_Previous.size()),
                           [this, dPreviousStart](int n)
                           {
                               // Stored times start at 0: a kept reception of 300 s runs from -300
                               // to 0 while the current one is empty.
                               const SPoint& at = m_Previous[static_cast<size_t>(n)];
                               return SPoint{at.dSeconds + dPreviousStart, at.dHz};
                           }));
    painter.setPen(QPen(kTraceGreen, 1.5));
    painter.drawPath(trace(m_nCount, [this](int n) { return At(n); }));
    if (m_nCount > 0)
    {
        painter.setBrush(kTraceGreen);
        painter.drawEllipse(QPointF(XOf(At(m_nCount - 1).dSeconds), YOf(At(m_nCount - 1).dHz)), 2.5,
                            2.5);
    }
    painter.setClipping(false);

    const QFontMetrics metrics = fontMetrics();
    QString legend =
        m_dTargetHz > 0.0 ? QStringLiteral("target %1 Hz").arg(m_dTargetHz, 0, 'f', 0) : QString();
    if (m_nCount >= 2)
    {
        const double dMinutes = (At(m_nCount - 1).dSeconds - At(0).dSeconds) / 60.0;
        // Rounded before the sign is chosen: no "-0.0".
        const double dDrift = std::round(DriftHzPerHour() * 10.0) / 10.0;
        // Adding 0.0 turns a negative zero into a positive one: a drift of -0.04 rounds to -0.0
        // and prints as +0.0. Less than a minute of points is given as 1 min.
        legend += QString::asprintf("   drift %+.1f Hz/h over %.0f min", dDrift + 0.0,
                                    std::max(1.0, std::round(dMinutes)));
    }
    if (!m_Previous.empty())
        legend += QStringLiteral("   grey: the reception before");
    if (legend.isEmpty())
        return;
    // On a patch of its own, so grid lines do not run through the words.
    const QRectF box(area.left() + 1, area.top() + 1, metrics.horizontalAdvance(legend) + 10,
                     metrics.height() + 2);
    painter.fillRect(box, kBackground);
    painter.setPen(CSignalPlot::TickColour());
    painter.drawText(QPointF(box.left() + 5, box.top() + 1 + metrics.ascent()), legend);
}
