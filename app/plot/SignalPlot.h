// The receiver's signal picture: the spectrum as a green line in the upper half of the plot
// area (with the peak hold's line behind it when asked for), its waterfall scrolling in the
// lower half, the dotted yellow tuning cursor with its frequency, the level warning and, in
// the top-left corner, the vector scope of the demodulator's last eight phase vectors. A
// frequency axis in Hz runs under the plot area and a level axis in dB beside the spectrum;
// their grid and labels are drawn into an overlay image only when the plot's size, span or
// level range changes.
//
// What it shows follows the display settings: the level range of both the line and the
// waterfall's colours, the span around the cursor (moved along when the cursor nears its
// edge), the waterfall's speed, the line's averaging and the peak hold. The waterfall's rows
// are kept as values, so the picture outlives resizes, span and level changes, and the plot
// being hidden behind a text tab: while hidden it goes on taking spectra and only composes
// no picture.
//
// The plot is handed its data (ShowSpectrum) and never calls the engine; a left click in
// the plot area asks for a tuning (Tuned), as do the mouse wheel (10 Hz a notch, 1 Hz with
// Ctrl or Shift) and the arrow keys (1 Hz; 10 Hz with Ctrl, Shift or Page Up and Down); a
// move reports the frequency under the pointer. ShowSpectrum composes the picture and
// schedules a repaint; the paint event only shows it. Before the first resize event (the
// first show) there is nothing to draw on and ShowSpectrum only keeps the data.
#pragma once

#include "BeaconFormat.h"
#include "DisplaySettings.h"
#include "FrequencyMapping.h"
#include "LevelWarning.h"
#include "WaterfallHistory.h"

#include <QImage>
#include <QPen>
#include <QWidget>

#include <cstdint>
#include <vector>

class CSignalPlot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kValueCount = BeaconFormat::kSpectrumBins; // ints in a spectrum
    static constexpr int kLastBin = BeaconFormat::kDisplayLastBin;  // shown; spans the width
    static constexpr int kVectorInts = 16;
    // Display value 0 is this far below full scale, and 255 is full scale.
    static constexpr int kLevelSpanDb = 80;
    // Rows of waterfall kept: more than any screen is high.
    static constexpr int kHistoryRows = 2160;

    explicit CSignalPlot(QWidget* pParent = nullptr);
    ~CSignalPlot() override;

    // Bins 0..kLastBin of pValues, the engine's overload flag and its 16 vector ints:
    // takes them and, when shown, composes the picture and asks for a repaint.
    void ShowSpectrum(const int* pValues, int nOverload, const int* pVectors);

    void SetCursorFrequency(int nHz);
    int CursorFrequency() const { return m_nCursorHz; }
    // Composes the picture again from the last spectrum (the cursor moved, say) and asks
    // for a repaint; the waterfall stays as it is.
    void Redraw();

    void SetDisplaySettings(const SDisplaySettings& settings);
    const SDisplaySettings& DisplaySettings() const { return m_Settings; }
    // The peak hold starts again from the next spectrum.
    void ResetPeaks();
    // The frequencies across the plot now.
    const FrequencyMapping::SWindow& Window() const { return m_Window; }

    // Audio frequency in Hz at column x of the plot (widget coordinates).
    int XToFrequency(int x) const;
    // Column, in widget coordinates, of frequency nHz.
    int FrequencyToX(int nHz) const;
    // Row, in widget coordinates, of a level in dB below full scale.
    int LevelToY(double dDb) const;
    // The level in dB of a spectrum display value.
    static double LevelOf(int nValue);

    // Where the spectrum and the waterfall stand, in widget coordinates.
    const QRect& PlotArea() const { return m_PlotArea; }
    int SpectrumRows() const { return m_nSpectrumRows; }
    bool IsLaidOut() const { return !m_Picture.isNull(); }
    // The whole widget's picture, axes included.
    const QImage& Picture() const { return m_Picture; }
    const QImage& Overlay() const { return m_Overlay; }
    // Cursor column from the plot area's left edge.
    int CursorX() const { return m_nCursorX; }
    bool IsWarningShown() const { return m_bWarningShown; }
    int ComposedPictures() const { return m_nComposedPictures; }
    int OverlayBuilds() const { return m_nOverlayBuilds; }
    double FrequencyStep() const { return m_dFrequencyStep; }
    double LevelStep() const { return m_dLevelStep; }
    // The frequencies and levels that carry a tick and a label.
    const std::vector<double>& FrequencyTicks() const { return m_FrequencyTicks; }
    const std::vector<double>& LevelTicks() const { return m_LevelTicks; }
    // Rows the waterfall has taken since it last started.
    int WaterfallRows() const { return static_cast<int>(m_History.Added()); }
    // The values the spectrum line shows (averaged) and the peaks held, bins 0..kLastBin.
    const int* LineValues() const { return m_nLine; }
    const int* PeakValues() const { return m_nPeak; }
    // The colour of a display value in the waterfall at the present level range.
    uint32_t WaterfallColourOf(int nValue) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor TickColour() { return QColor(200, 200, 200); }
    static QColor GridColour() { return QColor(80, 80, 80); }
    static QColor PeakColour() { return QColor(255, 150, 40); }

signals:
    // The operator asked for nHz: a click in the plot area, the wheel or an arrow key.
    void Tuned(int nHz);
    // The pointer moved over the plot area, now at nHz.
    void PointerMoved(int nHz);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void Layout();
    // The columns' bins and the bins' columns for the present window and width.
    void MapColumns();
    void BuildColours();
    void BuildOverlay();
    void Compose();
    void DrawSpectrum(QPainter& painter);
    void DrawLine(QPainter& painter, const int* pValues);
    void ScrollWaterfall();
    // The waterfall image drawn afresh from the rows kept.
    void RenderWaterfall();
    void PaintRow(uint32_t* pPixels, const uint8_t* pValues) const;
    void CopyWaterfall();
    void DrawCursorLabel(QPainter& painter);
    void DrawVectorScope(QPainter& painter);
    // The whole picture again: overlay, waterfall and all (a new size, span or range).
    void Rebuild();
    int ValueRow(int nValue) const;

    SDisplaySettings m_Settings;
    FrequencyMapping::SWindow m_Window;
    CLevelWarning m_LevelWarning;
    bool m_bWarningShown = false;
    int m_nCursorHz = BeaconFormat::kRestingFrequencyHz;
    int m_nCursorX = 0;
    int m_nSpectrumRows = 0;       // the spectrum area's height; the waterfall takes the rest
    std::vector<int> m_BinX;       // the column of each bin 0..kLastBin
    std::vector<int> m_ColumnBins; // the bin each waterfall column shows
    uint32_t m_Colours[256] = {};  // the waterfall's colour of each display value
    QPen m_SpectrumPen;
    QPen m_PeakPen;
    QPen m_CursorPen;
    QPen m_VectorPen;
    QPen m_RimPen;
    int m_nValues[kValueCount] = {};
    double m_dAverage[kValueCount] = {};
    int m_nLine[kValueCount] = {};
    int m_nPeak[kValueCount] = {};
    bool m_bHaveLine = false;
    bool m_bHavePeaks = false;
    double m_dRowSum[kValueCount] = {}; // the passes of the row being gathered
    int m_nRowPasses = 0;
    int m_nRowValues[kValueCount] = {};
    int m_nVectors[kVectorInts] = {};
    CWaterfallHistory m_History;
    bool m_bWaterfallStale = false; // rows came while the picture was not composed
    QRect m_PlotArea;
    QImage m_Picture;
    QImage m_Overlay;
    QImage m_Waterfall;
    double m_dFrequencyStep = 0.0;
    double m_dLevelStep = 0.0;
    std::vector<double> m_FrequencyTicks;
    std::vector<double> m_LevelTicks;
    int m_nComposedPictures = 0;
    int m_nOverlayBuilds = 0;
};
