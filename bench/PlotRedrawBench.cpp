// Time of one Redraw of the 468 x 312 signal plot: fetching the spectrum and the vectors,
// composing the picture (spectrum line, waterfall scroll, level lines, scope) into its
// image. The engine plays a noisy beacon recording meanwhile, so the spectrum is real.
// Usage: bench_plot_redraw [REDRAWS]   (default 2000; runs offscreen)
#include "BeaconFormat.h"
#include "BeaconSignal.h"
#include "SignalPlot.h"
#include "quadrel.h"
#include "quadrel_window.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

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

    QWidget view;
    view.resize(480, 399);
    auto* pFrame = new QFrame(&view);
    pFrame->setGeometry(6, 6, 468, 312);
    CSignalPlot plot;
    plot.SetFrameSize(468, 312);
    plot.Layout(&view, pFrame);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // a few passes into the spectrum

    std::vector<double> times;
    times.reserve(static_cast<size_t>(nRedraws));
    for (int n = 0; n < nRedraws; ++n)
    {
        const auto start = std::chrono::steady_clock::now();
        plot.SetCursorFrequency(BeaconFormat::kRestingFrequencyHz);
        plot.Redraw();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    fnStopReceive();
    UnregisterMessageWindow(hWnd);
    std::remove(path.c_str());

    std::sort(times.begin(), times.end());
    const auto at = [&](double dFraction)
    { return times[static_cast<size_t>(dFraction * static_cast<double>(times.size() - 1))]; };
    std::printf("Redraw of the 468 x 312 plot, %d redraws: median %.3f ms, 90 %% %.3f ms, "
                "max %.3f ms (target: median at most 2 ms)\n",
                nRedraws, at(0.5), at(0.9), times.back());
    return 0;
}
