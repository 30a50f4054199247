#include "SignalPlot.h"

#include "FrequencyMapping.h"
#include "WaterfallPalette.h"
#include "quadrel.h"

#include <QPainter>
#include <QWidget>

#include <cstdint>
#include <cstring>

namespace
{

const QColor kBlack(0, 0, 0);
const QColor kWarningRed(255, 0, 0);
const char kWarningText[] = "Reduce Audio Level";

// Display parameters: average over 15 updates, 0..255 over 80 dB below full scale.
constexpr int kAverageCount = BeaconFormat::kDisplayAverageCount;
constexpr double kFullScaleValue = BeaconFormat::kDisplayFullScale;
constexpr int kReferenceDb = BeaconFormat::kDisplayReferenceDb;

// Display value drawn on the spectrum area's top row.
constexpr int kFullScale = static_cast<int>(BeaconFormat::kDisplayFullScale);
// Bins 0..kLastBin across the waterfall's width.
constexpr int kWaterfallBins = BeaconFormat::kDisplayLastBin + 1;
constexpr int kVectorUnit = 1000; // vector length that reaches the scope's rim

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

} // namespace

CSignalPlot::CSignalPlot()
    : m_SpectrumPen(MakePen(QColor(0, 255, 0), Qt::SolidLine)),
      m_CursorPen(MakePen(QColor(255, 255, 0), Qt::DotLine)),
      m_GridPen(MakePen(QColor(128, 128, 128), Qt::SolidLine)),
      m_VectorPen(MakePen(QColor(0, 255, 255), Qt::SolidLine)),
      m_pSpectrumValues(new int[kValueCount]())
{
}

CSignalPlot::~CSignalPlot()
{
    delete[] m_pSpectrumValues;
    m_pSpectrumValues = nullptr;
}

void CSignalPlot::SetFrameSize(int nWidth, int nHeight)
{
    m_nFrameWidth = nWidth > 0 ? nWidth : 0;
    m_nFrameHeight = nHeight > 0 ? nHeight : 0;
}

void CSignalPlot::Layout(QWidget* pView, const QWidget* pDisplayFrame)
{
    const QPoint corner = pDisplayFrame->mapTo(pView, QPoint(0, 0));
    m_PlotRect.left = corner.x() - 1;
    m_PlotRect.top = corner.y() - 1;
    m_PlotRect.right = m_PlotRect.left + m_nFrameWidth;
    m_PlotRect.bottom = m_PlotRect.top + m_nFrameHeight;

    for (int i = 0; i < kValueCount; ++i)
        m_nXPositions[i] =
            static_cast<int>(static_cast<int64_t>(m_nFrameWidth) * i / CSignalPlot::kLastBin);

    const QSize size(m_nFrameWidth, m_nFrameHeight);
    if (m_Picture.size() != size)
    {
        m_Picture = QImage(size, QImage::Format_RGB32);
        m_Picture.fill(kBlack);
        m_WaterfallA = QImage(size, QImage::Format_RGB32);
        m_WaterfallB = QImage(size, QImage::Format_RGB32);
    }

    fnSetFFTParams(kAverageCount, kFullScaleValue, kReferenceDb);
    m_bWaterfallClearPending = 1;
    m_pView = pView;
}

void CSignalPlot::ReadSpectrum()
{
    FetchSpectrum();
}

void CSignalPlot::FetchSpectrum()
{
    const int nOverload = fnGetFFTData(m_pSpectrumValues, 0, kLastBin);
    m_bWarningShown = m_LevelWarning.Update(nOverload);
}

void CSignalPlot::Redraw()
{
    FetchSpectrum();
    if (!m_pView || m_Picture.isNull())
        return;
    fnGetVectorData(m_nVectors);

    const int nWidth = m_nFrameWidth;
    const int nHeight = m_nFrameHeight;
    QPainter painter(&m_Picture);
    painter.fillRect(0, 0, nWidth, nHeight, kBlack);
    painter.setFont(m_pView->font());

    // What covers what: the cursor lies under the spectrum, the waterfall covers the
    // cursor, the level lines lie over the warning and the scope over everything.
    painter.setPen(m_CursorPen);
    painter.drawLine(m_nCursorX, 0, m_nCursorX, nHeight - 1);
    painter.setPen(m_SpectrumPen);
    DrawSpectrum(painter);
    painter.setPen(m_GridPen);
    DrawLevelLines(painter);
    DrawVectorScope(painter);
    painter.end();

    ++m_nComposedPictures;
    m_pView->update(m_PlotRect.left, m_PlotRect.top, nWidth, nHeight);
}

void CSignalPlot::DrawSpectrum(QPainter& painter)
{
    const int nWidth = m_nFrameWidth;
    const int nHeight = m_nFrameHeight;
    const int cy = 3 * nHeight / 4;

    QPoint points[kLastBin + 1];
    points[0] = QPoint(0, ValueRow(m_pSpectrumValues[0], cy));
    for (int i = 0; i < kLastBin; ++i)
        points[i + 1] = QPoint(m_nXPositions[i], ValueRow(m_pSpectrumValues[i], cy));
    painter.drawPolyline(points, kLastBin + 1);

    ScrollWaterfall();
    const QImage& receiving = m_nWaterfallToggle == 1 ? m_WaterfallA : m_WaterfallB;
    painter.drawImage(QPoint(0, cy), receiving, QRect(0, 0, nWidth, nHeight - cy));
    m_nWaterfallToggle = 1 - m_nWaterfallToggle;

    if (m_bWarningShown)
    {
        painter.save();
        painter.setPen(kWarningRed);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(kBlack);
        const QFontMetrics metrics(painter.font());
        painter.drawText(nWidth / 4, nHeight / 8 + metrics.ascent(), QString(kWarningText));
        painter.restore();
    }
}

void CSignalPlot::ScrollWaterfall()
{
    const int nWidth = m_nFrameWidth;
    const int nRows = m_nFrameHeight - 3 * m_nFrameHeight / 4;
    if (m_bWaterfallClearPending)
    {
        m_WaterfallA.fill(kBlack);
        m_WaterfallB.fill(kBlack);
        m_bWaterfallClearPending = 0;
    }

    // The two images take turns: the new picture is the other one moved down a row, the
    // oldest row dropping out, with the newest spectrum on top.
    QImage& receiving = m_nWaterfallToggle == 1 ? m_WaterfallA : m_WaterfallB;
    const QImage& other = m_nWaterfallToggle == 1 ? m_WaterfallB : m_WaterfallA;
    const size_t nRowBytes = static_cast<size_t>(nWidth) * sizeof(uint32_t);
    for (int nRow = 1; nRow < nRows; ++nRow)
        std::memcpy(receiving.scanLine(nRow), other.constScanLine(nRow - 1), nRowBytes);

    auto* pTopRow = reinterpret_cast<uint32_t*>(receiving.scanLine(0));
    for (int c = 0; c < nWidth; ++c)
    {
        const int nBin = static_cast<int>(static_cast<int64_t>(c) * kWaterfallBins / nWidth);
        pTopRow[c] = WaterfallPalette::ColourOf(m_pSpectrumValues[nBin]);
    }
}

void CSignalPlot::DrawLevelLines(QPainter& painter)
{
    // Ten-dB steps below the top of the spectrum area: 80 dB are 80/107 of the height.
    for (int k = 10; k <= 80; k += 10)
    {
        const int y = m_nFrameHeight * k / 107;
        painter.drawLine(0, y, m_nFrameWidth - 1, y);
    }
}

void CSignalPlot::DrawVectorScope(QPainter& painter)
{
    const int r = m_nFrameHeight / 16;
    painter.setBrush(kBlack);
    painter.drawEllipse(0, 0, 2 * r, m_nFrameHeight / 8);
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

void CSignalPlot::SetCursorFrequency(int nHz)
{
    m_nCursorX = FrequencyMapping::FrequencyToOffset(nHz, m_PlotRect.Width());
}

int CSignalPlot::XToFrequency(int x, int /*y*/) const
{
    return FrequencyMapping::OffsetToFrequency(x - m_PlotRect.left, m_PlotRect.Width());
}
