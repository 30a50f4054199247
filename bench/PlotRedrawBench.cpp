// Time of one redraw of the signal plot at 1600 x 900 (and at the small 468 x 312): the
// spectrum and vectors read from the engine and handed to the plot, which composes its
// picture (waterfall scroll, cached grid and axes, cursor, spectrum line, scope); then the
// same followed by the repaint that shows the picture. The engine plays a noisy beacon
// recording meanwhile, so the spectrum is real.
// Usage: bench_plot_redraw [REDRAWS]   (default 2000; runs offscreen)
#include "BeaconFormat.h"
#include "BeaconSignal.h"
#include "SignalPlot.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{

void Report(std::vector<double>& times, const QSize& size, const char* pszWhat)
{
    std::sort(times.begin(), times.end());
    const auto at = [&](double dFraction)
    { return times[static_cast<size_t>(dFraction * static_cast<double>(times.size() - 1))]; };
    std::printf("%d x %d plot, %s, %zu times: median %.3f ms, 90 %% %.3f ms, max %.3f ms "
                "(target: median at most 4 ms at 1600 x 900)\n",
                size.width(), size.height(), pszWhat, times.size(), at(0.5), at(0.9), times.back());
}

} // namespace

int main(int argc, char* argv[])
{
    const int nRedraws = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (nRedraws <= 0)
    {
        std::fprintf(stderr, "usage: bench_plot_redraw [REDRAWS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    // A noisy beacon, so that the spectrum line and the waterfall carry real values.
    SBeaconOptions options;
    options.bNoise = true;
    options.dEbN0Db = 15.0;
    options.bSsbPassband = true;
    options.nIdleBefore = 2000;
    const std::string path =
        QDir::temp().filePath(QStringLiteral("bench_plot_redraw.wav")).toStdString();
    std::string error;
    if (!WriteWavFile(path, SynthesizeBeacon({}, options), BeaconFormat::kSampleRate, &error))
    {
        std::fprintf(stderr, "bench_plot_redraw: %s\n", error.c_str());
        return 1;
    }
    const HWND hWnd = RegisterMessageWindow(nullptr, nullptr);
    fnStartWaveReceive(hWnd, path.c_str());
    fnSetFFTParams(BeaconFormat::kDisplayAverageCount, BeaconFormat::kDisplayFullScale,
                   BeaconFormat::kDisplayReferenceDb);

    std::this_thread::sleep_for(std::chrono::seconds(2)); // a few passes into the spectrum
    int values[CSignalPlot::kValueCount] = {};
    int vectors[CSignalPlot::kVectorInts] = {};
    const auto redraw = [&](CSignalPlot& plot)
    {
        const int nOverload = fnGetFFTData(values, 0, CSignalPlot::kLastBin);
        fnGetVectorData(vectors);
        plot.SetCursorFrequency(BeaconFormat::kRestingFrequencyHz);
        plot.ShowSpectrum(values, nOverload, vectors);
    };
    for (const QSize size : {QSize(1600, 900), QSize(468, 312)})
    {
        CSignalPlot plot;
        plot.resize(size);
        plot.show();
        for (const bool bRepaint : {false, true})
        {
            std::vector<double> times;
            times.reserve(static_cast<size_t>(nRedraws));
            for (int n = 0; n < nRedraws; ++n)
            {
                const auto start = std::chrono::steady_clock::now();
                redraw(plot);
                if (bRepaint)
                    plot.repaint();
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            Report(times, size, bRepaint ? "redraw and repaint" : "redraw");
        }
    }
    fnStopReceive();
    UnregisterMessageWindow(hWnd);
    std::remove(path.c_str());

    return 0;
}
