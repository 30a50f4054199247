// The beacon's frequency over the last hour: one point per measured second, a line that
// breaks where the lock was lost, the target frequency as a dashed line and the drift
// over the points held in words. Time runs by the audio's clock, in minutes before the
// newest point, so a recording played fast fills the chart as a live reception would. Each
// reception has a chart of its own: the one before stays in grey for comparison, drawn from
// the same start, and counts in neither the drift nor the range. Within a reception a clock
// that starts again (the capture restarted) continues after the last point. The time axis
// spans the shortest of 2, 5, 10, 20, 30 and 60 minutes that holds every point, so the
// first minutes of a reception are not a speck at the edge of an hour.
//
// The chart is fed points and never calls the engine. The grid, axes and labels are
// drawn into an overlay image only when the size, the time span or the frequency range
// changes; the range follows the points and the target in whole tick steps, so it seldom
// changes. Painting happens only in the paint event.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class CFrequencyChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSpanSeconds = 3600.0;
    static constexpr int kCapacity = 3600;     // points kept: one a second over the span
    static constexpr double kGapSeconds = 2.5; // points further apart are not joined
    static constexpr double kMinRangeHz = 10.0;

    explicit CFrequencyChart(QWidget* pParent = nullptr);

    // A second's measure at dSeconds of audio: the carrier at dHz, known to dSigmaHz.
    void AddPoint(double dSeconds, double dHz, double dSigmaHz);
    // The frequency the beacon should be at; 0 or less draws none.
    void SetTarget(double dHz);
    double TargetHz() const { return m_dTargetHz; }
    // A new reception: its points start afresh, the last reception's stay in grey.
    void StartReception();
    // Forgets every point, the last reception's too.
    void Clear();
    // Points of the reception before, kept in grey.
    int PreviousPointCount() const { return static_cast<int>(m_Previous.size()); }

    int PointCount() const { return m_nCount; }
    // The nIndex-th point held, oldest first: chart time in seconds and frequency.
    double PointSeconds(int nIndex) const;
    double PointHz(int nIndex) const;
    // The least-squares slope of the points held, in hertz per hour; 0 below two points.
    double DriftHzPerHour() const;
    // The frequency range shown and its tick step.
    double LowHz() const { return m_dLowHz; }
    double HighHz() const { return m_dHighHz; }
    double FrequencyStep() const { return m_dStepHz; }
    double ShownSeconds() const { return m_dShownSeconds; }
    int OverlayBuilds() const { return m_nOverlayBuilds; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    struct SPoint
    {
        double dSeconds;
        double dHz;
    };
    const SPoint& At(int nIndex) const;
    // The reception's points go; the clock starts again.
    void ForgetPoints();
    void DropOld();
    // Recomputes the range from the points and the target; rebuilds the overlay when it moved.
    void FitRange();
    void BuildOverlay();
    QRectF PlotArea() const;
    double XOf(double dSeconds) const;
    double YOf(double dHz) const;

    std::vector<SPoint> m_Points; // a ring of kCapacity
    // The reception before, its time counted from its first point.
    std::vector<SPoint> m_Previous;
    int m_nFirst = 0;
    int m_nCount = 0;
    double m_dOffset = 0.0;     // added to a reception's clock to make chart time
    double m_dLastAudio = -1.0; // the last point's own clock, to see a new reception
    double m_dTargetHz = 0.0;
    double m_dLowHz = 0.0;
    double m_dHighHz = 0.0;
    double m_dStepHz = 0.0;
    double m_dShownSeconds = 0.0; // the time axis's span
    QImage m_Overlay;
    int m_nOverlayBuilds = 0;
};
