#include "SignalPlot.h"

#include "AxisTicks.h"
#include "FrequencyMapping.h"
#include "WaterfallPalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

const QColor kBlack(0, 0, 0);
const QColor kWarningRed(255, 0, 0);
const QColor kCursorYellow(255, 255, 0);
const char kWarningText[] = "Reduce Audio Level";

// Display value drawn on the spectrum area's top row.
constexpr int kFullScale = static_cast<int>(BeaconFormat::kDisplayFullScale);
// Bins 0..kLastBin across the waterfall's width.
constexpr int kWaterfallBins = BeaconFormat::kDisplayLastBin + 1;
constexpr int kVectorUnit = 1000; // vector length that reaches the scope's rim
// The right edge: the last shown bin's frequency.
constexpr double kTopFrequencyHz = BeaconFormat::kDisplayLastBin *
                                   static_cast<double>(BeaconFormat::kSampleRate) /
                                   (2.0 * BeaconFormat::kSpectrumBins);
constexpr int kTickLength = 4;
constexpr int kLabelGap = 3;

QPen MakePen(const QColor& colour, Qt::PenStyle style)
{
    QPen pen(colour, 0, style); // width 0: one pixel whatever the transformation
    if (style == Qt::DotLine)
        pen.setDashPattern({1.0, 1.0});
    return pen;
}

// Row of a display value in a spectrum area of nAreaHeight rows; 64 bits for wild values.
int ValueRow(int nValue, int nAreaHeight)
{
    return nAreaHeight - static_cast<int>(static_cast<int64_t>(nValue) * nAreaHeight / kFullScale);
}

QString TickText(double dValue)
{
    return QString::number(static_cast<long long>(std::llround(dValue)));
}

} // namespace

CSignalPlot::CSignalPlot(QWidget* pParent)
    : QWidget(pParent), m_SpectrumPen(MakePen(QColor(0, 255, 0), Qt::SolidLine)),
      m_CursorPen(MakePen(kCursorYellow, Qt::DotLine)),
      m_VectorPen(MakePen(QColor(0, 255, 255), Qt::SolidLine)),
      m_RimPen(MakePen(QColor(128, 128, 128), Qt::SolidLine))
{
    setObjectName(QStringLiteral("signalPlot"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // The picture covers every pixel: nothing underneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CSignalPlot::~CSignalPlot() = default;

QSize CSignalPlot::sizeHint() const
{
    return QSize(800, 440);
}

QSize CSignalPlot::minimumSizeHint() const
{
    return QSize(360, 220);
}

void CSignalPlot::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    Layout();
}

void CSignalPlot::Layout()
{
    const QFontMetrics metrics(font());
    const int nLeft =
        metrics.horizontalAdvance(QStringLiteral("-80")) + kTickLength + 2 * kLabelGap;
    const int nRight = metrics.horizontalAdvance(QStringLiteral("3800")) / 2 + kLabelGap;
    const int nTop = metrics.height() / 2 + kLabelGap;
    const int nBottom = metrics.height() + kTickLength + kLabelGap;
    m_PlotArea = QRect(nLeft, nTop, std::max(1, width() - nLeft - nRight),
                       std::max(4, height() - nTop - nBottom));

    const int nWidth = m_PlotArea.width();
    m_nSpectrumRows = 3 * m_PlotArea.height() / 4;
    m_XPositions.resize(kValueCount);
    for (int i = 0; i < kValueCount; ++i)
        m_XPositions[static_cast<size_t>(i)] =
            static_cast<int>(static_cast<int64_t>(nWidth) * i / kLastBin);
    m_ColumnBins.resize(static_cast<size_t>(nWidth));
    for (int c = 0; c < nWidth; ++c)
        m_ColumnBins[static_cast<size_t>(c)] =
            static_cast<int>(static_cast<int64_t>(c) * kWaterfallBins / nWidth);

    m_Picture = QImage(size(), QImage::Format_RGB32);
    m_Picture.fill(kBlack);
    m_Waterfall = QImage(nWidth, m_PlotArea.height() - m_nSpectrumRows, QImage::Format_RGB32);
    m_Waterfall.fill(kBlack);
    m_nWaterfallRows = 0;
    SetCursorFrequency(m_nCursorHz);
    BuildOverlay();
    Compose();
}

void CSignalPlot::BuildOverlay()
{
    ++m_nOverlayBuilds;
    const QFontMetrics metrics(font());
    const int nLabelWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + 4 * kLabelGap;
    m_dFrequencyStep = AxisTicks::Step(kTopFrequencyHz, m_PlotArea.width() / nLabelWidth);
    m_FrequencyTicks = AxisTicks::Multiples(0.0, kTopFrequencyHz, m_dFrequencyStep);
    m_dLevelStep =
        AxisTicks::Step(kLevelSpanDb, m_nSpectrumRows / (metrics.height() + 2 * kLabelGap));
    m_LevelTicks = AxisTicks::Multiples(-kLevelSpanDb, 0.0, m_dLevelStep);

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
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
}

void CSignalPlot::ShowSpectrum(const int* pValues, int nOverload, const int* pVectors)
{
    m_bWarningShown = m_LevelWarning.Update(nOverload);
    std::memcpy(m_nValues, pValues, sizeof(int) * (kLastBin + 1));
    std::memcpy(m_nVectors, pVectors, sizeof m_nVectors);
    if (m_Picture.isNull())
        return;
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

void CSignalPlot::Compose()
{
    m_Picture.fill(kBlack);
    CopyWaterfall();

    QPainter painter(&m_Picture);
    painter.setFont(font());
    // What covers what: the grid lies under the cursor, the cursor under the spectrum
    // and the warning, the scope and the cursor's frequency over everything.
    painter.drawImage(0, 0, m_Overlay);
    painter.translate(m_PlotArea.topLeft());
    painter.setClipRect(0, 0, m_PlotArea.width(), m_nSpectrumRows);
    painter.setPen(m_CursorPen);
    painter.drawLine(m_nCursorX, 0, m_nCursorX, m_nSpectrumRows - 1);
    painter.setPen(m_SpectrumPen);
    DrawSpectrum(painter);
    painter.setClipping(false);
    DrawVectorScope(painter);
    DrawCursorLabel(painter);
}

void CSignalPlot::DrawSpectrum(QPainter& painter)
{
    const int cy = m_nSpectrumRows;
    QPoint points[kLastBin + 1];
    points[0] = QPoint(0, ValueRow(m_nValues[0], cy));
    for (int i = 0; i < kLastBin; ++i)
        points[i + 1] = QPoint(m_XPositions[static_cast<size_t>(i)], ValueRow(m_nValues[i], cy));
    painter.drawPolyline(points, kLastBin + 1);

    if (m_bWarningShown)
    {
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

void CSignalPlot::ScrollWaterfall()
{
    const int nRows = m_Waterfall.height();
    if (nRows <= 0)
        return;
    // The rows lie one after the other: one move shifts the history down a row, the
    // oldest row dropping out, and the newest spectrum goes on top.
    const qsizetype nRowBytes = m_Waterfall.bytesPerLine();
    std::memmove(m_Waterfall.scanLine(1), m_Waterfall.constScanLine(0),
                 static_cast<size_t>(nRowBytes) * static_cast<size_t>(nRows - 1));
    auto* pTopRow = reinterpret_cast<uint32_t*>(m_Waterfall.scanLine(0));
    const int nWidth = m_Waterfall.width();
    for (int c = 0; c < nWidth; ++c)
        pTopRow[c] = WaterfallPalette::ColourOf(m_nValues[m_ColumnBins[static_cast<size_t>(c)]]);
    ++m_nWaterfallRows;
}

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
    const QString text = QStringLiteral("%1 Hz").arg(m_nCursorHz);
    const QFontMetrics metrics(painter.font());
    const int nTextWidth = metrics.horizontalAdvance(text);
    // Right of the cursor, or left of it near the right edge.
    int x = m_nCursorX + kLabelGap;
    if (x + nTextWidth > m_PlotArea.width())
        x = m_nCursorX - kLabelGap - nTextWidth;
    painter.setPen(kCursorYellow);
    painter.drawText(x, kLabelGap + metrics.ascent(), text);
}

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
        const int64_t p = m_nVectors[2 * i];
        const int64_t q = m_nVectors[2 * i + 1];
        painter.drawLine(r, r, r + static_cast<int>(r * p / kVectorUnit),
                         r - static_cast<int>(r * q / kVectorUnit));
    }
}

void CSignalPlot::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (m_Picture.isNull())
        painter.fillRect(rect(), kBlack);
    else
        painter.drawImage(0, 0, m_Picture);
}

void CSignalPlot::SetCursorFrequency(int nHz)
{
    m_nCursorHz = nHz;
    m_nCursorX = FrequencyMapping::FrequencyToOffset(nHz, m_PlotArea.width());
}

int CSignalPlot::XToFrequency(int x) const
{
    return FrequencyMapping::OffsetToFrequency(x - m_PlotArea.left(), m_PlotArea.width());
}

int CSignalPlot::FrequencyToX(int nHz) const
{
    return m_PlotArea.left() + FrequencyMapping::FrequencyToOffset(nHz, m_PlotArea.width());
}

int CSignalPlot::LevelToY(double dDb) const
{
    return m_PlotArea.top() + static_cast<int>(std::lround(-dDb * m_nSpectrumRows / kLevelSpanDb));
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
