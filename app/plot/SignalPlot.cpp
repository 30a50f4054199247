/*
 * Turns spectra into a ready picture that the paint event merely copies to the screen.
 * ShowSpectrum updates the averaged line, the peaks and the waterfall's history, then Compose
 * stacks waterfall, overlay, cursor, line and scope into m_Picture. A resize goes through Layout,
 * and a change of settings or of window goes straight to Rebuild, which redoes the column maps,
 * the overlay and the waterfall before composing. Input handlers only emit signals; the cursor
 * moves when SetCursorFrequency is called.
 */
#include "SignalPlot.h"

#include "AxisTicks.h"
#include "WaterfallPalette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const QColor kBlack(0, 0, 0);
const QColor kWarningRed(255, 0, 0);
const QColor kCursorYellow(255, 255, 0);
const char kWarningText[] = "Reduce Audio Level";

// Display value of full scale.
constexpr int kFullScale = static_cast<int>(BeaconFormat::kDisplayFullScale);
constexpr int kVectorUnit = 1000; // vector length that reaches the scope's rim
constexpr int kTickLength = 4;
constexpr int kLabelGap = 3;
// A narrow span moves along once the cursor comes this near (a share of the span) to an edge.
constexpr double kSpanMargin = 0.2;
// Tuning steps of the wheel and the keys.
constexpr int kFineStepHz = 1;
constexpr int kCoarseStepHz = 10;

QPen MakePen(const QColor& colour, Qt::PenStyle style)
{
    QPen pen(colour, 0, style); // width 0: one pixel whatever the transformation
    // One pixel on, one off, closer than Qt's own dotted style.
    if (style == Qt::DotLine)
        pen.setDashPattern({1.0, 1.0});
    return pen;
}

// Goes through an integer so that a tick a hair off its value, such as 999.9999, reads 1000, and a
// tick at minus zero reads 0.
QString TickText(double dValue)
{
    return QString::number(static_cast<long long>(std::llround(dValue)));
}

} // namespace

CSignalPlot::CSignalPlot(QWidget* pParent)
    : QWidget(pParent), m_SpectrumPen(MakePen(QColor(0, 255, 0), Qt::SolidLine)),
      m_PeakPen(MakePen(PeakColour(), Qt::SolidLine)),
      m_CursorPen(MakePen(kCursorYellow, Qt::DotLine)),
      m_VectorPen(MakePen(QColor(0, 255, 255), Qt::SolidLine)),
      m_RimPen(MakePen(QColor(128, 128, 128), Qt::SolidLine)), m_History(kHistoryRows, kLastBin + 1)
{
    setObjectName(QStringLiteral("signalPlot"));
    // Without tracking Qt sends move events only while a button is down, and PointerMoved would
    // stay silent on a plain hover.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // The wheel and the arrow keys tune: the plot takes the focus when clicked or wheeled.
    setFocusPolicy(Qt::WheelFocus);
    // The picture covers every pixel: nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The colour table needs only the settings, not a size, so WaterfallColourOf answers before
    // the first layout.
    BuildColours();
}

CSignalPlot::~CSignalPlot() = default;

QSize CSignalPlot::sizeHint() const
{
    return QSize(800, 440);
}

QSize CSignalPlot::minimumSizeHint() const
{
    // Room for a few level labels over a few rows of waterfall, and for the frequency axis.
    const int nLine = fontMetrics().height();
    return QSize(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40, nLine * 8);
}

// Linear in dB: with full scale at 255, value 0 is -80 dB, 51 is -64 dB and 255 is 0 dB.
double CSignalPlot::LevelOf(int nValue)
{
    return static_cast<double>(nValue) * kLevelSpanDb / kFullScale - kLevelSpanDb;
}

// Unchanged settings return early, sparing the rebuild and keeping the average, peaks and
// half-gathered row. m_Settings must be assigned before the steps below, since BuildColours and
// Rebuild read it.
void CSignalPlot::SetDisplaySettings(const SDisplaySettings& settings)
{
    const SDisplaySettings valid = settings.Valid();
    if (valid == m_Settings)
        return;
    const SDisplaySettings old = m_Settings;
    m_Settings = valid;
    if (valid.nAverage != old.nAverage)
        m_bHaveLine = false; // the average starts again from the next spectrum
    if (valid.bPeakHold != old.bPeakHold)
        ResetPeaks();
    // Drops the passes gathered so far, so the next row is made wholly at the new speed.
    if (valid.nPassesPerRow != old.nPassesPerRow)
        m_nRowPasses = 0;
    // Centres the span on the cursor again, and must come before Rebuild, which maps columns
    // through m_Window.
    m_Window = FrequencyMapping::Window(m_Settings.nSpanHz, m_nCursorHz);
    BuildColours();
    Rebuild();
}

// The cleared flag makes the next spectrum set the peaks outright instead of being compared with
// the old ones. The picture keeps its old peak line until it is next composed.
void CSignalPlot::ResetPeaks()
{
    m_bHavePeaks = false;
    std::fill(std::begin(m_nPeak), std::end(m_nPeak), 0);
}

void CSignalPlot::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Layout();
}

void CSignalPlot::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    // Rows taken while hidden behind a text tab.
    if (m_bWaterfallStale && !m_Picture.isNull())
    {
        RenderWaterfall();
        Compose();
    }
}

// Sizes the margins from the font: the left one holds the widest level label, the right one half a
// frequency label and the top one half a line, because labels are centred on their ticks. The
// images must have their new size before Rebuild fills them.
void CSignalPlot::Layout()
{
    const QFontMetrics metrics(font());
    const int nLeft =
        metrics.horizontalAdvance(QStringLiteral("-80")) + kTickLength + 2 * kLabelGap;
    const int nRight = metrics.horizontalAdvance(QStringLiteral("3800")) / 2 + kLabelGap;
    const int nTop = metrics.height() / 2 + kLabelGap;
    const int nBottom = metrics.height() + kTickLength + kLabelGap;
    // At least 4 rows, so that the spectrum and the waterfall each get 2.
    m_PlotArea = QRect(nLeft, nTop, std::max(1, width() - nLeft - nRight),
                       std::max(4, height() - nTop - nBottom));
    // An odd height gives the waterfall the extra row: 301 rows split into 150 and 151.
    m_nSpectrumRows = m_PlotArea.height() / 2;

    m_Picture = QImage(size(), QImage::Format_RGB32);
    m_Picture.fill(kBlack);
    m_Waterfall =
        QImage(m_PlotArea.width(), m_PlotArea.height() - m_nSpectrumRows, QImage::Format_RGB32);
    Rebuild();
}

// The order matters: RenderWaterfall reads the column map, and Compose reads the cursor column,
// the overlay and the waterfall. Callers set the window and colours first. Before the first layout
// it does nothing, as Layout calls it once there is a picture.
void CSignalPlot::Rebuild()
{
    if (m_Picture.isNull())
        return;
    MapColumns();
    m_nCursorX = FrequencyMapping::FrequencyToOffset(m_nCursorHz, m_PlotArea.width(), m_Window);
    BuildOverlay();
    RenderWaterfall();
    Compose();
    update();
}

// Bin columns stay unclamped because DrawLine tells by them which bins lie outside the window.
// Column bins are clamped because PaintRow uses them as indices into a history row.
void CSignalPlot::MapColumns()
{
    const int nWidth = m_PlotArea.width();
    m_BinX.resize(kLastBin + 1);
    for (int k = 0; k <= kLastBin; ++k)
        m_BinX[static_cast<size_t>(k)] = FrequencyMapping::BinToOffset(k, nWidth, m_Window);
    m_ColumnBins.resize(static_cast<size_t>(nWidth));
    for (int c = 0; c < nWidth; ++c)
        m_ColumnBins[static_cast<size_t>(c)] =
            std::clamp(FrequencyMapping::OffsetToBin(c, nWidth, m_Window), 0, kLastBin);
}

void CSignalPlot::BuildColours()
{
    const double dRange = m_Settings.dMaxDb - m_Settings.dMinDb;
    for (int v = 0; v < 256; ++v)
    {
        // Levels outside the range take the end colours. With a range of -60 to -20 dB, value 153
        // (-32 dB) has a share of 0.7 and takes palette entry 178, while value 51 (-64 dB) takes
        // entry 0.
        const double dShare = (LevelOf(v) - m_Settings.dMinDb) / dRange;
        m_Colours[v] = WaterfallPalette::ColourOf(
            static_cast<int>(std::lround(std::clamp(dShare, 0.0, 1.0) * 254.0)));
    }
}

uint32_t CSignalPlot::WaterfallColourOf(int nValue) const
{
    return m_Colours[std::clamp(nValue, 0, 255)];
}

// Row from the top of the spectrum area: the top level gives 0, the bottom level m_nSpectrumRows,
// which is one past the last row and is cut off by Compose's clip. With -80 to 0 dB over 150 rows,
// value 51 (-64 dB) lands on row 120.
int CSignalPlot::ValueRow(int nValue) const
{
    const double dDb = LevelOf(std::clamp(nValue, 0, kFullScale));
    const double dShare = (m_Settings.dMaxDb - dDb) / (m_Settings.dMaxDb - m_Settings.dMinDb);
    return static_cast<int>(std::lround(std::clamp(dShare, 0.0, 1.0) * m_nSpectrumRows));
}

// Draws on a transparent image of the whole widget, so Compose can lay it over the waterfall in
// one call. The tick steps are chosen from how many labels fit along each axis, hence they depend
// on the font as well as on the size and range.
void CSignalPlot::BuildOverlay()
{
    ++m_nOverlayBuilds;
    const QFontMetrics metrics(font());
    const int nLabelWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 4 * kLabelGap;
    const double dLowHz = m_Window.LowHz();
    const double dHighHz = m_Window.HighHz();
    m_dFrequencyStep = AxisTicks::Step(dHighHz - dLowHz, m_PlotArea.width() / nLabelWidth);
    m_FrequencyTicks = AxisTicks::Multiples(dLowHz, dHighHz, m_dFrequencyStep);
    m_dLevelStep = AxisTicks::Step(m_Settings.dMaxDb - m_Settings.dMinDb,
                                   m_nSpectrumRows / (metrics.height() + 2 * kLabelGap));
    m_LevelTicks = AxisTicks::Multiples(m_Settings.dMinDb, m_Settings.dMaxDb, m_dLevelStep);

    m_Overlay = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_Overlay.fill(Qt::transparent);
    QPainter painter(&m_Overlay);
    painter.setFont(font());
    const QRect& area = m_PlotArea;
    const int nSpectrumBottom = area.top() + m_nSpectrumRows;
    const QPen gridPen = MakePen(GridColour(), Qt::SolidLine);
    const QPen tickPen = MakePen(TickColour(), Qt::SolidLine);

    for (const double dHz : m_FrequencyTicks)
    {
        const int x = FrequencyToX(static_cast<int>(std::lround(dHz)));
        painter.setPen(gridPen);
        painter.drawLine(x, area.top(), x, nSpectrumBottom - 1);
        painter.setPen(tickPen);
        painter.drawLine(x, area.bottom() + 1, x, area.bottom() + kTickLength);
        const QString text = TickText(dHz);
        const int nTextWidth = metrics.horizontalAdvance(text);
        // Labels are centred on their tick but pushed inwards where they would run off the widget.
        const int nTextX = std::clamp(x - nTextWidth / 2, 0, width() - nTextWidth);
        painter.drawText(nTextX, area.bottom() + kTickLength + kLabelGap + metrics.ascent(), text);
    }
    for (const double dDb : m_LevelTicks)
    {
        const int y = LevelToY(dDb);
        painter.setPen(gridPen);
        if (y < nSpectrumBottom) // the bottom level is the waterfall's top edge
            painter.drawLine(area.left(), y, area.right(), y);
        painter.setPen(tickPen);
        painter.drawLine(area.left() - kTickLength, y, area.left() - 1, y);
        const QString text = TickText(dDb);
        const int nTextX = area.left() - kTickLength - kLabelGap - metrics.horizontalAdvance(text);
        // drawText takes the baseline, so the ascent is added to centre the label's height on the
        // tick.
        painter.drawText(nTextX, y - metrics.height() / 2 + metrics.ascent(), text);
    }
    // The units, where the margins have room for them: beside the waterfall and under it.
    painter.setPen(tickPen);
    painter.drawText(kLabelGap, nSpectrumBottom + metrics.height() + kLabelGap,
                     QStringLiteral("dB"));
    painter.drawText(kLabelGap, area.bottom() + kTickLength + kLabelGap + metrics.ascent(),
                     QStringLiteral("Hz"));
    painter.setPen(MakePen(QColor(128, 128, 128), Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // A rectangle's outline is drawn one pixel wider and higher than its size, so this frame lies
    // just outside the plot area and covers none of its pixels.
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
}

// Needs at least kLastBin + 1 ints in pValues and kVectorInts in pVectors; both are copied, so the
// caller may reuse its buffers. The line, peaks and history advance even when the widget is hidden
// or has no size yet; only drawing is skipped.
void CSignalPlot::ShowSpectrum(const int* pValues, int nOverload, const int* pVectors)
{
    m_bWarningShown = m_LevelWarning.Update(nOverload);
    std::memcpy(m_nValues, pValues, sizeof(int) * (kLastBin + 1));
    std::memcpy(m_nVectors, pVectors, sizeof m_nVectors);

    // The line: an average over the last spectra, weighing each as 1/N of the new.
    const double dNew = 1.0 / m_Settings.nAverage;
    // With nAverage 4, a held 100 and a new 120 give 105. The average is kept unrounded: from 100
    // towards 101 it moves by 0.25, which rounding at each step would lose for good. Peaks follow
    // the averaged line, not the raw values. The first spectrum after a restart is taken whole.
    for (int k = 0; k <= kLastBin; ++k)
    {
        m_dAverage[k] =
            m_bHaveLine ? m_dAverage[k] + (m_nValues[k] - m_dAverage[k]) * dNew : m_nValues[k];
        m_nLine[k] = static_cast<int>(std::lround(m_dAverage[k]));
        if (m_Settings.bPeakHold)
            m_nPeak[k] = m_bHavePeaks ? std::max(m_nPeak[k], m_nLine[k]) : m_nLine[k];
    }
    // Set only after the loop, so that every bin of a first spectrum seeds the line and peaks
    // rather than mixing with leftovers.
    m_bHaveLine = true;
    m_bHavePeaks = m_Settings.bPeakHold;

    // The waterfall: a row of the passes' mean once a row's passes are in.
    for (int k = 0; k <= kLastBin; ++k)
        m_dRowSum[k] = (m_nRowPasses == 0 ? 0.0 : m_dRowSum[k]) + m_nValues[k];
    bool bNewRow = false;
    // The row is the mean of its passes: three passes of 10, 20 and 30 store 20. Zeroing the count
    // makes the next pass start its sums afresh.
    if (++m_nRowPasses >= m_Settings.nPassesPerRow)
    {
        for (int k = 0; k <= kLastBin; ++k)
            m_nRowValues[k] = static_cast<int>(std::lround(m_dRowSum[k] / m_nRowPasses));
        m_History.Add(m_nRowValues);
        m_nRowPasses = 0;
        bNewRow = true;
    }

    if (m_Picture.isNull())
        return;
    if (!isVisible())
    {
        // Behind a text tab: the picture is composed again when it shows.
        m_bWaterfallStale = m_bWaterfallStale || bNewRow;
        return;
    }
    // Several rows may have come while hidden, and a scroll brings in only one, so everything is
    // drawn from the history. That already includes this pass's row, so no scroll follows.
    if (m_bWaterfallStale)
        RenderWaterfall();
    else if (bNewRow)
        ScrollWaterfall();
    Compose();
    ++m_nComposedPictures;
    update();
}

void CSignalPlot::Redraw()
{
    if (m_Picture.isNull())
        return;
    Compose();
    update();
}

// Starts from black each time, since the overlay is transparent and the line and cursor of the
// last picture must go. The waterfall is written straight into the image's memory before the
// painter opens on it.
void CSignalPlot::Compose()
{
    m_Picture.fill(kBlack);
    CopyWaterfall();

    QPainter painter(&m_Picture);
    painter.setFont(font());
    // What covers what: the grid lies under the cursor, the cursor under the spectrum
    // and the warning, the scope and the cursor's frequency over everything.
    painter.drawImage(0, 0, m_Overlay);
    // From here the origin is the plot area's corner, which the drawing methods below rely on. The
    // clip cuts the line where it runs on to bins beside the window; it is lifted before the scope
    // and the label.
    painter.translate(m_PlotArea.topLeft());
    painter.setClipRect(0, 0, m_PlotArea.width(), m_nSpectrumRows);
    painter.setPen(m_CursorPen);
    painter.drawLine(m_nCursorX, 0, m_nCursorX, m_nSpectrumRows - 1);
    DrawSpectrum(painter);
    painter.setClipping(false);
    DrawVectorScope(painter);
    DrawCursorLabel(painter);
}

// Columns rise with the bin number, so a bin is kept when it or its neighbour towards the window
// is inside. With bins at columns -12, -3 and 5, the one at -3 is kept to carry the line to the
// edge and the one at -12 is dropped.
void CSignalPlot::DrawLine(QPainter& painter, const int* pValues)
{
    QPoint points[kLastBin + 1];
    int nPoints = 0;
    const int nWidth = m_PlotArea.width();
    for (int k = 0; k <= kLastBin; ++k)
    {
        const int x = m_BinX[static_cast<size_t>(k)];
        // The bins beside the window too, so the line runs to its edges.
        const bool bNextInside = k < kLastBin && m_BinX[static_cast<size_t>(k) + 1] >= 0;
        const bool bPreviousInside = k > 0 && m_BinX[static_cast<size_t>(k) - 1] <= nWidth;
        if ((x >= 0 || bNextInside) && (x <= nWidth || bPreviousInside))
            points[nPoints++] = QPoint(x, ValueRow(pValues[k]));
    }
    painter.drawPolyline(points, nPoints);
}

// The peaks go first so that the live line covers them where the two meet.
void CSignalPlot::DrawSpectrum(QPainter& painter)
{
    if (m_Settings.bPeakHold && m_bHavePeaks)
    {
        painter.setPen(m_PeakPen);
        DrawLine(painter, m_nPeak);
    }
    painter.setPen(m_SpectrumPen);
    DrawLine(painter, m_nLine);

    if (m_bWarningShown)
    {
        // Saved and restored because the opaque background would otherwise also put a box behind
        // the cursor's label.
        painter.save();
        painter.setPen(kWarningRed);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(kBlack);
        const QFontMetrics metrics(painter.font());
        painter.drawText(m_PlotArea.width() / 4, m_PlotArea.height() / 8 + metrics.ascent(),
                         QString(kWarningText));
        painter.restore();
    }
}

// Each column shows one bin's colour without blending: a plot wider than the bins repeats some, a
// narrower one skips some. Needs a column map made for the waterfall's present width. A byte
// cannot index past the 256 colours.
void CSignalPlot::PaintRow(uint32_t* pPixels, const uint8_t* pValues) const
{
    const int nWidth = m_Waterfall.width();
    for (int c = 0; c < nWidth; ++c)
        pPixels[c] = m_Colours[pValues[m_ColumnBins[static_cast<size_t>(c)]]];
}

// Must be called once for each row added, right after it, because it paints only the history's
// newest row.
void CSignalPlot::ScrollWaterfall()
{
    const int nRows = m_Waterfall.height();
    if (nRows <= 0)
        return;
    // The rows lie one after the other: one move shifts the history down a row, the
    // oldest row dropping out, and the newest spectrum goes on top.
    const qsizetype nRowBytes = m_Waterfall.bytesPerLine();
    // Source and target overlap by all but one row, which memmove allows and memcpy does not.
    std::memmove(m_Waterfall.scanLine(1), m_Waterfall.constScanLine(0),
                 static_cast<size_t>(nRowBytes) * static_cast<size_t>(nRows - 1));
    PaintRow(reinterpret_cast<uint32_t*>(m_Waterfall.scanLine(0)), m_History.Row(0));
}

// Row 0 is the newest; rows beyond the history are filled with opaque black. Clears the stale
// flag, since the image now holds all the history that fits.
void CSignalPlot::RenderWaterfall()
{
    m_bWaterfallStale = false;
    const int nRows = m_Waterfall.height();
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        auto* pPixels = reinterpret_cast<uint32_t*>(m_Waterfall.scanLine(nRow));
        if (nRow < m_History.Rows())
            PaintRow(pPixels, m_History.Row(nRow));
        else
            std::fill(pPixels, pPixels + m_Waterfall.width(), 0xFF000000u);
    }
}

// Copied row by row because the picture's lines are longer than the waterfall's. Both images are
// RGB32, so the pixels need no conversion.
void CSignalPlot::CopyWaterfall()
{
    const size_t nBytes = static_cast<size_t>(m_Waterfall.width()) * sizeof(uint32_t);
    const int nTop = m_PlotArea.top() + m_nSpectrumRows;
    for (int nRow = 0; nRow < m_Waterfall.height(); ++nRow)
        std::memcpy(reinterpret_cast<uint32_t*>(m_Picture.scanLine(nTop + nRow)) +
                        m_PlotArea.left(),
                    m_Waterfall.constScanLine(nRow), nBytes);
}

void CSignalPlot::DrawCursorLabel(QPainter& painter)
{
    if (m_nCursorX < 0 || m_nCursorX > m_PlotArea.width())
        return;
    const QString text = QStringLiteral("%1 Hz").arg(m_nCursorHz);
    const QFontMetrics metrics(painter.font());
    const int nTextWidth = metrics.horizontalAdvance(text);
    // Right of the cursor, or left of it near the right edge.
    int x = m_nCursorX + kLabelGap;
    // In a plot 800 wide, a label of 50 at cursor column 780 would end at 833, so it starts at 727
    // instead.
    if (x + nTextWidth > m_PlotArea.width())
        x = m_nCursorX - kLabelGap - nTextWidth;
    painter.setPen(kCursorYellow);
    painter.drawText(x, kLabelGap + metrics.ascent(), text);
}

// The disc is filled with black to hide the spectrum under it. At a height of 320 the radius is
// 20, and a vector of (600, 800) ends 12 pixels right of the centre and 16 above it.
void CSignalPlot::DrawVectorScope(QPainter& painter)
{
    const int nHeight = m_PlotArea.height();
    const int r = nHeight / 16;
    painter.setPen(m_RimPen);
    painter.setBrush(kBlack);
    painter.drawEllipse(0, 0, 2 * r, nHeight / 8);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(m_VectorPen);
    for (int i = 0; i < 8; ++i)
    {
        // Widened to 64 bits so that the product with the radius cannot overflow.
        const int64_t p = m_nVectors[2 * i];
        const int64_t q = m_nVectors[2 * i + 1];
        // The second part is subtracted because rows count downwards.
        painter.drawLine(r, r, r + static_cast<int>(r * p / kVectorUnit),
                         r - static_cast<int>(r * q / kVectorUnit));
    }
}

// WA_OpaquePaintEvent leaves every pixel to this method, so even without a picture it must fill
// the widget.
void CSignalPlot::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (m_Picture.isNull())
        painter.fillRect(rect(), kBlack);
    else
        painter.drawImage(0, 0, m_Picture);
}

// Draws nothing unless the window moves, so a caller follows it with Redraw to show the cursor's
// new place.
void CSignalPlot::SetCursorFrequency(int nHz)
{
    m_nCursorHz = nHz;
    // A narrow span follows the cursor once it nears an edge: centred on it again.
    if (!m_Window.IsFull())
    {
        // A window from 1000 to 1400 Hz has margins of 80 Hz: a cursor at 1350 is past 1320, so
        // the window moves to 1150 to 1550.
        const double dMargin = kSpanMargin * (m_Window.HighHz() - m_Window.LowHz());
        if (nHz < m_Window.LowHz() + dMargin || nHz > m_Window.HighHz() - dMargin)
        {
            const FrequencyMapping::SWindow window =
                FrequencyMapping::Window(m_Settings.nSpanHz, nHz);
            // At the spectrum's ends the window cannot move further: a cursor at 50 Hz in a window
            // starting at 0 gives the same window, and the costly rebuild is skipped.
            if (!(window == m_Window))
            {
                m_Window = window;
                Rebuild();
            }
        }
    }
    m_nCursorX = FrequencyMapping::FrequencyToOffset(nHz, m_PlotArea.width(), m_Window);
}

int CSignalPlot::XToFrequency(int x) const
{
    return FrequencyMapping::OffsetToFrequency(x - m_PlotArea.left(), m_PlotArea.width(), m_Window);
}

int CSignalPlot::FrequencyToX(int nHz) const
{
    return m_PlotArea.left() +
           FrequencyMapping::FrequencyToOffset(nHz, m_PlotArea.width(), m_Window);
}

// Unlike ValueRow it does not clamp, so a level outside the range gives a row outside the spectrum
// area.
int CSignalPlot::LevelToY(double dDb) const
{
    return m_PlotArea.top() +
           static_cast<int>(std::lround((m_Settings.dMaxDb - dDb) * m_nSpectrumRows /
                                        (m_Settings.dMaxDb - m_Settings.dMinDb)));
}

void CSignalPlot::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint point = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton && m_PlotArea.contains(point))
        emit Tuned(XToFrequency(point.x()));
    QWidget::mousePressEvent(pEvent);
}

void CSignalPlot::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint point = pEvent->position().toPoint();
    if (m_PlotArea.contains(point))
        emit PointerMoved(XToFrequency(point.x()));
    QWidget::mouseMoveEvent(pEvent);
}

// A notch is 120 units: a delta of 240 tunes by 20 Hz, or by 2 Hz with a modifier held. Less than
// a notch is ignored, which lets the parent widget have the event.
void CSignalPlot::wheelEvent(QWheelEvent* pEvent)
{
    const int nNotches = pEvent->angleDelta().y() / 120;
    if (nNotches == 0)
    {
        pEvent->ignore();
        return;
    }
    const bool bFine = pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    emit Tuned(m_nCursorHz + nNotches * (bFine ? kFineStepHz : kCoarseStepHz));
    pEvent->accept();
}

// The modifiers make the arrows coarser, the reverse of their effect on the wheel. The page keys
// take the coarse step with or without them.
void CSignalPlot::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bCoarse = pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    int nStep = 0;
    switch (pEvent->key())
    {
    case Qt::Key_Right:
    case Qt::Key_Up:
        nStep = bCoarse ? kCoarseStepHz : kFineStepHz;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        nStep = bCoarse ? -kCoarseStepHz : -kFineStepHz;
        break;
    case Qt::Key_PageUp:
        nStep = kCoarseStepHz;
        break;
    case Qt::Key_PageDown:
        nStep = -kCoarseStepHz;
        break;
    // Other keys go to the base class, which passes them on to the parent, and return before a
    // tuning is emitted.
    default:
        QWidget::keyPressEvent(pEvent);
        return;
    }
    emit Tuned(m_nCursorHz + nStep);
}
