/*
 * Copies the view's display settings and text size to and from QSettings. Read starts from the
 * view's present values, replaces those with a usable entry and hands the display settings back in
 * a single call. Write stores the same seven entries under the same keys.
 */
#include "ViewSettings.h"

#include "TelvaneView.h"

#include <QSettings>

#include <type_traits>

namespace
{

const char kMinDb[] = "Display/FloorDb";
const char kMaxDb[] = "Display/TopDb";
const char kSpan[] = "Display/SpanHz";
const char kPassesPerRow[] = "Display/PassesPerWaterfallRow";
const char kAverage[] = "Display/AveragedSpectra";
const char kPeakHold[] = "Display/PeakHold";
const char kTextSize[] = "View/TextSize";

// The setting at pszKey when it is there and a number, else fallback.
template <typename T> T Number(const QSettings& settings, const char* pszKey, T fallback)
{
    bool bOk = false;
    // A missing entry gives an invalid QVariant, whose conversion leaves bOk false, so it needs no
    // test of its own.
    const QVariant value = settings.value(QString::fromLatin1(pszKey));
    // T follows from the fallback argument, so the type of the field being read picks the branch.
    if constexpr (std::is_same_v<T, double>)
    {
        const double dValue = value.toDouble(&bOk);
        return bOk ? dValue : fallback;
    }
    else
    {
        // Text that is not wholly a number, such as "12 Hz", fails and yields the fallback.
        const int nValue = value.toInt(&bOk);
        return bOk ? nValue : fallback;
    }
}

} // namespace

void ViewSettings::Read(CTelvaneView& view)
{
    const QSettings settings;
    SDisplaySettings display = view.DisplaySettings();
    display.dMinDb = Number(settings, kMinDb, display.dMinDb);
    display.dMaxDb = Number(settings, kMaxDb, display.dMaxDb);
    display.nSpanHz = Number(settings, kSpan, display.nSpanHz);
    display.nPassesPerRow = Number(settings, kPassesPerRow, display.nPassesPerRow);
    display.nAverage = Number(settings, kAverage, display.nAverage);
    // The default stands in only for a missing key, as toBool reports no failure.
    display.bPeakHold = settings.value(QString::fromLatin1(kPeakHold), display.bPeakHold).toBool();
    view.SetDisplaySettings(display);
    // Without an entry the view is given its present size again.
    view.SetTextSize(Number(settings, kTextSize, view.TextSize()));
}

void ViewSettings::Write(const CTelvaneView& view)
{
    QSettings settings;
    const SDisplaySettings display = view.DisplaySettings();
    settings.setValue(QString::fromLatin1(kMinDb), display.dMinDb);
    settings.setValue(QString::fromLatin1(kMaxDb), display.dMaxDb);
    settings.setValue(QString::fromLatin1(kSpan), display.nSpanHz);
    settings.setValue(QString::fromLatin1(kPassesPerRow), display.nPassesPerRow);
    settings.setValue(QString::fromLatin1(kAverage), display.nAverage);
    settings.setValue(QString::fromLatin1(kPeakHold), display.bPeakHold);
    settings.setValue(QString::fromLatin1(kTextSize), view.TextSize());
}
