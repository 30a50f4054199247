// The receiver's signal picture over the view's display frame: the spectrum as a green
// line in the upper three quarters, its waterfall scrolling in the lower quarter, the
// dotted yellow tuning cursor, grey level lines every 10 dB, the level warning and, in the
// top-left corner, the vector scope of the demodulator's last eight phase vectors.
//
// Redraw composes the whole picture into an image and asks the view to repaint; the view's
// paint event only shows Picture() at the plot rectangle's corner. Only a Layout, which the
// view runs when it is shown or resized, blackens the waterfall; a Redraw never does.
//
// Before the first Layout there is nothing to draw on: Redraw then only reads the spectrum
// (so that the engine goes on feeding its carrier search) and draws nothing.
#pragma once

#include "BeaconFormat.h"
#include "LevelWarning.h"

#include <QImage>
#include <QPen>

class QPainter;
class QWidget;

// A rectangle as the view measures it: right and bottom lie just outside.
struct SPlotRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class CSignalPlot
{
public:
    static constexpr int kValueCount = BeaconFormat::kSpectrumBins; // ints in the spectrum buffer
    static constexpr int kLastBin = BeaconFormat::kDisplayLastBin;  // read; spans the full width

    CSignalPlot();
    virtual ~CSignalPlot();
    CSignalPlot(const CSignalPlot&) = delete;
    CSignalPlot& operator=(const CSignalPlot&) = delete;

    // The display frame's client size; the view sets it once after creating the plot.
    void SetFrameSize(int nWidth, int nHeight);

    // Places the plot over pDisplayFrame (a descendant of pView), rebuilds the column
    // positions and the waterfall images, sets the engine's display parameters and
    // blackens the waterfall at the next Redraw.
    void Layout(QWidget* pView, const QWidget* pDisplayFrame);

    // Reads the spectrum and the vectors, composes the picture and asks the view to repaint.
    void Redraw();

    // Reads the spectrum without drawing: while the plot is hidden or frozen the engine
    // still needs its spectrum read to feed the carrier search the next one.
    void ReadSpectrum();

    void SetCursorFrequency(int nHz);

    // Audio frequency in Hz at point (x, y) of the view; y does not matter.
    int XToFrequency(int x, int y) const;

    const SPlotRect& PlotRect() const { return m_PlotRect; }
    bool IsLaidOut() const { return m_pView != nullptr; }
    const QImage& Picture() const { return m_Picture; }
    int CursorX() const { return m_nCursorX; }
    bool IsWarningShown() const { return m_bWarningShown; }
    // How many pictures Redraw has composed.
    int ComposedPictures() const { return m_nComposedPictures; }

private:
    void FetchSpectrum();
    void DrawSpectrum(QPainter& painter);
    void ScrollWaterfall();
    void DrawLevelLines(QPainter& painter);
    void DrawVectorScope(QPainter& painter);

    CLevelWarning m_LevelWarning;
    bool m_bWarningShown = false;
    int m_bWaterfallClearPending = 0;
    int m_nWaterfallToggle = 0;
    int m_nCursorX = 0;
    int m_nXPositions[kValueCount] = {};
    QPen m_SpectrumPen;
    QPen m_CursorPen;
    QPen m_GridPen;
    QPen m_VectorPen;
    int* m_pSpectrumValues = nullptr;
    int m_nVectors[16] = {};
    SPlotRect m_PlotRect;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    QImage m_Picture;
    QImage m_WaterfallA;
    QImage m_WaterfallB;
    QWidget* m_pView = nullptr;
    int m_nComposedPictures = 0;
};
