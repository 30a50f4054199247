// The receiver's signal picture: the spectrum as a green line in the upper three quarters
// of the plot area, its waterfall scrolling in the lower quarter, the dotted yellow tuning
// cursor with its frequency, the level warning and, in the top-left corner, the vector
// scope of the demodulator's last eight phase vectors. A frequency axis in Hz runs under
// the plot area and a level axis in dB beside the spectrum; their grid and labels are
// drawn into an overlay image only when the plot's size changes.
//
// The plot is handed its data (ShowSpectrum) and never calls the engine; a left click in
// the plot area asks for a tuning (Tuned), a move reports the frequency under the pointer.
// ShowSpectrum composes the picture and schedules a repaint; the paint event only shows
// it. Only a resize restarts the waterfall, so its history outlives hiding the plot.
// Before the first resize event (the first show) there is nothing to draw on and
// ShowSpectrum only keeps the level warning's state.
#pragma once

#include "BeaconFormat.h"
#include "LevelWarning.h"

#include <QImage>
#include <QPen>
#include <QWidget>

#include <vector>

class CSignalPlot : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kValueCount = BeaconFormat::kSpectrumBins; // ints in a spectrum
    static constexpr int kLastBin = BeaconFormat::kDisplayLastBin;  // shown; spans the width
    static constexpr int kVectorInts = 16;
    // Levels on the spectrum area: display value 0 is this far below full scale.
    static constexpr int kLevelSpanDb = 80;

    explicit CSignalPlot(QWidget* pParent = nullptr);
    ~CSignalPlot() override;

    // Bins 0..kLastBin of pValues, the engine's overload flag and its 16 vector ints:
    // composes the picture and asks for a repaint.
    void ShowSpectrum(const int* pValues, int nOverload, const int* pVectors);

    void SetCursorFrequency(int nHz);
    // Composes the picture again from the last spectrum (the cursor moved, say) and asks
    // for a repaint; the waterfall stays as it is.
    void Redraw();

    // Audio frequency in Hz at column x of the plot (widget coordinates).
    int XToFrequency(int x) const;
    // Column, in widget coordinates, of frequency nHz.
    int FrequencyToX(int nHz) const;
    // Row, in widget coordinates, of a level in dB below full scale (0 to -80).
    int LevelToY(double dDb) const;

    // Where the spectrum and the waterfall stand, in widget coordinates.
    const QRect& PlotArea() const { return m_PlotArea; }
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
    int WaterfallRows() const { return m_nWaterfallRows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor TickColour() { return QColor(200, 200, 200); }
    static QColor GridColour() { return QColor(80, 80, 80); }

signals:
    // The operator clicked the plot area at nHz.
    void Tuned(int nHz);
    // The pointer moved over the plot area, now at nHz.
    void PointerMoved(int nHz);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    void Layout();
    void BuildOverlay();
    void Compose();
    void DrawSpectrum(QPainter& painter);
    void ScrollWaterfall();
    void CopyWaterfall();
    void DrawCursorLabel(QPainter& painter);
    void DrawVectorScope(QPainter& painter);

    CLevelWarning m_LevelWarning;
    bool m_bWarningShown = false;
    int m_nCursorHz = BeaconFormat::kRestingFrequencyHz;
    int m_nCursorX = 0;
    int m_nSpectrumRows = 0; // the spectrum area's height; the waterfall takes the rest
    std::vector<int> m_XPositions;
    std::vector<int> m_ColumnBins; // the bin each waterfall column shows
    QPen m_SpectrumPen;
    QPen m_CursorPen;
    QPen m_VectorPen;
    QPen m_RimPen;
    int m_nValues[kValueCount] = {};
    int m_nVectors[kVectorInts] = {};
    QRect m_PlotArea;
    QImage m_Picture;
    QImage m_Overlay;
    QImage m_Waterfall;
    int m_nWaterfallRows = 0;
    double m_dFrequencyStep = 0.0;
    double m_dLevelStep = 0.0;
    std::vector<double> m_FrequencyTicks;
    std::vector<double> m_LevelTicks;
    int m_nComposedPictures = 0;
    int m_nOverlayBuilds = 0;
};
