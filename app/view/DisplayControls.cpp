/*
 * Builds the row of controls for the spectrum and the waterfall and converts between their state
 * and an SDisplaySettings. SetSettings writes the controls without signals, and Settings reads
 * them back each time it is asked. An operator's edit ends in OnEdited, which validates the whole
 * set, writes it back and emits Changed. Auto only emits a request; FittedTo works out levels from
 * a spectrum passed in and leaves the controls alone.
 */
#include "DisplayControls.h"

#include "ReadoutLabels.h"
#include "SignalPlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Auto's margins: the floor a little under the noise, the top a little over the peak.
constexpr double kFloorMarginDb = 6.0;
constexpr double kTopMarginDb = 6.0;

QDoubleSpinBox* MakeLevel(QWidget* pParent, const char* pszName, const char* pszTip)
{
    auto* pBox = new QDoubleSpinBox(pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    pBox->setToolTip(QString::fromLatin1(pszTip));
    pBox->setRange(DisplaySettings::kLowestDb, DisplaySettings::kHighestDb);
    pBox->setDecimals(0);
    pBox->setSingleStep(5.0);
    pBox->setSuffix(QStringLiteral(" dB"));
    // valueChanged waits until the entry is finished. Otherwise typing -120 would pass through -1
    // and -12, and each step could push the other end of the range away.
    pBox->setKeyboardTracking(false);
    return pBox;
}

// Each entry carries its plain number as item data. Settings and Select go by that number, so the
// wording can change without touching either.
template <size_t N>
QComboBox* MakeChoice(QWidget* pParent, const char* pszName, const char* pszTip,
                      const int (&values)[N], QString (*text)(int))
{
    auto* pBox = new QComboBox(pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    pBox->setToolTip(QString::fromLatin1(pszTip));
    for (const int nValue : values)
        pBox->addItem(text(nValue), nValue);
    return pBox;
}

QString SpanText(int nHz)
{
    return nHz == 0 ? QStringLiteral("Full") : QStringLiteral("%1 Hz").arg(nHz);
}

// Whole-number division: 2 passes a row read "2 rows/s", 4 read "1 rows/s" and 8 read "1 row/2 s".
// A count that does not divide evenly is shown cut down, so 3 would also read "1 rows/s".
QString SpeedText(int nPasses)
{
    // A pass is 256 ms: about 4 rows a second at one pass a row.
    return nPasses <= 4 ? QStringLiteral("%1 rows/s").arg(4 / nPasses)
                        : QStringLiteral("1 row/%1 s").arg(nPasses / 4);
}

QString AverageText(int nSpectra)
{
    return nSpectra == 1 ? QStringLiteral("No average")
                         : QStringLiteral("Average %1").arg(nSpectra);
}

void Select(QComboBox* pBox, int nValue)
{
    // findData gives -1 for a value that is not among the choices; max turns that into the first
    // entry, so the box is not left without a selection.
    pBox->setCurrentIndex(std::max(0, pBox->findData(nValue)));
}

} // namespace

CDisplayControls::CDisplayControls(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("displayControls"));
    m_pMinDb = MakeLevel(this, "levelFloor",
                         "The level at the bottom of the spectrum and the waterfall's darkest");
    m_pMaxDb = MakeLevel(this, "levelTop",
                         "The level at the top of the spectrum and the waterfall's brightest");
    m_pAuto = new QToolButton(this);
    m_pAuto->setText(QStringLiteral("&Auto"));
    m_pAuto->setObjectName(QStringLiteral("autoLevels"));
    m_pAuto->setToolTip(QStringLiteral("Fit the level range to the noise and the signal shown"));
    m_pSpan = MakeChoice(this, "span", "The frequencies shown, around the tuning",
                         DisplaySettings::kSpans, SpanText);
    m_pSpeed = MakeChoice(this, "waterfallSpeed", "How fast the waterfall runs",
                          DisplaySettings::kPassesPerRow, SpeedText);
    m_pAverage = MakeChoice(this, "averaging", "How many spectra the spectrum line averages",
                            DisplaySettings::kAverages, AverageText);
    m_pSpeed->setAccessibleName(QStringLiteral("Waterfall speed"));
    m_pAverage->setAccessibleName(QStringLiteral("Spectrum averaging"));
    m_pPeakHold = new QCheckBox(QStringLiteral("Pea&k hold"), this);
    m_pPeakHold->setObjectName(QStringLiteral("peakHold"));
    m_pPeakHold->setToolTip(QStringLiteral("Keep the highest level of each frequency, in orange"));

    auto* pRow = new QHBoxLayout(this);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(4);
    pRow->addWidget(MakeCaption(this, "&Levels:", m_pMinDb));
    pRow->addWidget(m_pMinDb);
    pRow->addWidget(new QLabel(QStringLiteral("to"), this));
    pRow->addWidget(m_pMaxDb);
    pRow->addWidget(m_pAuto);
    // The speed's and the averaging's choices say what they are: no captions, so that the
    // row fits a narrow window.
    pRow->addSpacing(6);
    pRow->addWidget(MakeCaption(this, "S&pan:", m_pSpan));
    pRow->addWidget(m_pSpan);
    pRow->addSpacing(6);
    pRow->addWidget(m_pSpeed);
    pRow->addWidget(m_pAverage);
    pRow->addSpacing(6);
    pRow->addWidget(m_pPeakHold);
    pRow->addStretch(1);

    // Every control must exist by now, since SetSettings writes to all of them.
    SetSettings(SDisplaySettings{});
    // The end the operator moves stays where it is put; the other one makes room.
    connect(m_pMinDb, &QDoubleSpinBox::valueChanged, this,
            [this](double dDb)
            {
                // The top is moved silently, so one edit of the floor leads to a single OnEdited
                // and the top's own handler does not answer back. With both ends at -40, the top
                // goes to -40 plus kNarrowestRangeDb.
                const QSignalBlocker blocker(m_pMaxDb);
                if (m_pMaxDb->value() < dDb + DisplaySettings::kNarrowestRangeDb)
                    m_pMaxDb->setValue(dDb + DisplaySettings::kNarrowestRangeDb);
                OnEdited();
            });
    connect(m_pMaxDb, &QDoubleSpinBox::valueChanged, this,
            [this](double dDb)
            {
                const QSignalBlocker blocker(m_pMinDb);
                if (m_pMinDb->value() > dDb - DisplaySettings::kNarrowestRangeDb)
                    m_pMinDb->setValue(dDb - DisplaySettings::kNarrowestRangeDb);
                OnEdited();
            });
    for (QComboBox* pBox : {m_pSpan, m_pSpeed, m_pAverage})
        connect(pBox, &QComboBox::currentIndexChanged, this, &CDisplayControls::OnEdited);
    connect(m_pPeakHold, &QCheckBox::toggled, this, &CDisplayControls::OnEdited);
    connect(m_pAuto, &QToolButton::clicked, this, &CDisplayControls::AutoRangeRequested);
}

void CDisplayControls::SetSettings(const SDisplaySettings& settings)
{
    const SDisplaySettings valid = settings.Valid();
    // Blocked until the function returns. Otherwise the first setValue would run the floor's
    // handler while the other controls still hold old values, and OnEdited, which calls this
    // function, would be entered again from within it.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_pMinDb),   QSignalBlocker(m_pMaxDb),
                                       QSignalBlocker(m_pSpan),    QSignalBlocker(m_pSpeed),
                                       QSignalBlocker(m_pAverage), QSignalBlocker(m_pPeakHold)};
    m_pMinDb->setValue(valid.dMinDb);
    m_pMaxDb->setValue(valid.dMaxDb);
    Select(m_pSpan, valid.nSpanHz);
    Select(m_pSpeed, valid.nPassesPerRow);
    Select(m_pAverage, valid.nAverage);
    m_pPeakHold->setChecked(valid.bPeakHold);
}

SDisplaySettings CDisplayControls::Settings() const
{
    SDisplaySettings settings;
    settings.dMinDb = m_pMinDb->value();
    settings.dMaxDb = m_pMaxDb->value();
    settings.nSpanHz = m_pSpan->currentData().toInt();
    settings.nPassesPerRow = m_pSpeed->currentData().toInt();
    settings.nAverage = m_pAverage->currentData().toInt();
    settings.bPeakHold = m_pPeakHold->isChecked();
    return settings;
}

// The validated set goes back into the controls before Changed is emitted, so a listener that
// calls Settings sees what the signal carries, to the whole decibels the level boxes keep.
void CDisplayControls::OnEdited()
{
    const SDisplaySettings valid = Settings().Valid();
    SetSettings(valid);
    emit Changed(valid);
}

// Only the two levels are fitted; the other settings are carried over. pValues must hold nLastBin
// + 1 values, as bins 1 to nLastBin are read, and nLastBin must not be negative. At 0 no bin is
// left and the settings come back unchanged.
SDisplaySettings CDisplayControls::FittedTo(const SDisplaySettings& settings, const int* pValues,
                                            int nLastBin)
{
    std::vector<int> values(pValues + 1, pValues + nLastBin + 1); // not the DC bin
    if (values.empty())
        return settings;
    // The median stands for the noise, since a signal a few bins wide hardly moves it while it
    // would raise a mean. With an even count the upper middle value is taken: the third smallest
    // of four. Picking raw values and converting just two of them relies on LevelOf rising with
    // its argument.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    const double dNoiseDb = CSignalPlot::LevelOf(values[values.size() / 2]);
    const double dPeakDb = CSignalPlot::LevelOf(*std::max_element(values.begin(), values.end()));
    SDisplaySettings fitted = settings;
    // Rounded outward to whole decibels, which is all the level boxes show, so rounding does not
    // eat into the margins. Noise at -93.4 dB gives a floor of -100, and a peak at -41.2 dB a top
    // of -35 if the narrowest range allows it. For a nearly flat spectrum the max keeps the top at
    // least kNarrowestRangeDb above the floor.
    fitted.dMinDb = std::floor(dNoiseDb - kFloorMarginDb);
    fitted.dMaxDb = std::ceil(
        std::max(dPeakDb + kTopMarginDb, fitted.dMinDb + DisplaySettings::kNarrowestRangeDb));
    return fitted.Valid();
}
