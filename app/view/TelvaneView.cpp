/*
 * Joins the receiver session, the recording converter and the document to the main form. Engine
 * messages arrive in OnEngineMessage, and blocks and coded frames go on through TakeBlock and
 * TakeCodedFrame to the document, the counts, the logs and the text panel; a decoded recording
 * enters the same two methods through OnDecodedReport. Live reception, playing, converting and
 * decoding share one set of read-outs, so a few flags tell which is in hand, and requests that
 * would mix them are refused or stop the other first. Starts and stops finish their work in
 * callbacks.
 */
#include "TelvaneView.h"

#include "BeaconPanel.h"
#include "BeaconSeconds.h"
#include "CaptureDiagnosis.h"
#include "DayLogCheck.h"
#include "DisplayControls.h"
#include "EngineSession.h"
#include "PlayPosition.h"
#include "ProgressDialog.h"
#include "ReadoutLabels.h"
#include "RecordingConverter.h"
#include "RecordingDecoder.h"
#include "TelvaneDoc.h"
#include "TextPanel.h"
#include "quadrel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

constexpr int kSignalTab = CTelvaneDoc::kTabSignal;
constexpr int kDefaultSoundDevice = -1;
constexpr int kProgressShowMs = 250; // a conversion shorter than this shows no dialog

// The position of a caption is the tab number that OnTabSelChange puts into m_nCurrentTab, so the
// order has to match the document's kTab constants.
const char* const kTabCaptions[] = {"Status",  "Navigation", "IF Matrix", "Power", "Temperature",
                                    "Mailbox", "Raw Data",   "Coded",     "Signal"};

QCheckBox* MakeCheckBox(QWidget* pParent, const char* pszName, const char* pszText)
{
    auto* pBox = new QCheckBox(QString::fromLatin1(pszText), pParent);
    pBox->setObjectName(QString::fromLatin1(pszName));
    return pBox;
}

// A centred read-out.
QLabel* MakeCentredReadout(QWidget* pParent, const char* pszName, const char* pszText, int nChars)
{
    QLabel* pLabel = MakeReadout(pParent, pszName, pszText, nChars);
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

// What a recording that cannot be played is told with; the engine keeps no text for these.
QString RecordingErrorText(int nCode, const QString& engineText)
{
    switch (nCode)
    {
    case RX_ERR_WAVE_OPEN:
        return QStringLiteral("the file is missing or cannot be read");
    case RX_ERR_WAVE_NOT_RIFF:
        return QStringLiteral("not a RIFF WAVE file");
    case RX_ERR_WAVE_CHUNK:
        return QStringLiteral("no format or no data in the file");
    case RX_ERR_WAVE_EMPTY:
        return QStringLiteral("the recording holds no samples");
    case RX_ERR_WAVE_FORMAT:
        return QStringLiteral("not a PCM recording");
    case RX_ERR_BAD_FORMAT:
        return QStringLiteral("the receiver takes only mono 16-bit PCM at 8000 samples/s");
    case RX_ERR_NO_MEMORY:
        return QStringLiteral("out of memory");
    default:
        break;
    }
    // A code without words of its own shows the engine's text or, failing that, its number, such
    // as "error 99".
    return !engineText.isEmpty() ? engineText : QStringLiteral("error %1").arg(nCode);
}

} // namespace

CTelvaneView::CTelvaneView(CTelvaneDoc* pDoc, std::unique_ptr<CReceiverSession> pSession,
                           QWidget* pParent)
    : QWidget(pParent), m_pDoc(pDoc),
      m_pSession(pSession ? std::move(pSession) : std::make_unique<CEngineSession>())
{
    // The form comes first: ShowTuning and the connections below use its widgets, and CreateForm
    // itself needs the session, which the initialiser list has already made.
    CreateForm();
    m_nRxFrequency = m_pSession->Tuning();
    ShowTuning();
    setMouseTracking(true);
    connect(m_pSession.get(), &CReceiverSession::Report, this, &CTelvaneView::OnEngineMessage);
    connect(m_pSession.get(), &CReceiverSession::BusyChanged, this, &CTelvaneView::UpdateButtons);
    connect(&m_Converter, &CRecordingConverter::Progress, this,
            [this](int nStep)
            {
                if (m_pConversionProgress)
                    m_pConversionProgress->setValue(nStep);
            });
    CReceiverSession* pReceiver = m_pSession.get();
    connect(pReceiver, &CReceiverSession::DecodeProgress, this, &CTelvaneView::OnDecodeProgress);
    connect(pReceiver, &CReceiverSession::DecodedReport, this, &CTelvaneView::OnDecodedReport);
    // The recording's own seconds go to the read-outs and the chart; the lock stays with
    // the live receiver, whose radio a recording must not move.
    connect(pReceiver, &CReceiverSession::DecodedSecond, m_pBeaconPanel, &CBeaconPanel::ShowTrack);
    connect(pReceiver, &CReceiverSession::DecodeWarning, this,
            [this](const QString& text) { m_DecodeTally.warnings << text; });
    // This goes straight to OnRxStatus and past OnEngineMessage, so a block read from a recording
    // does not hold back the live receiver's tuning.
    connect(pReceiver, &CReceiverSession::DecodeStateChanged, this, &CTelvaneView::OnRxStatus);
    connect(pReceiver, &CReceiverSession::DecodeFinished, this, &CTelvaneView::OnDecodeFinished);
    connect(&m_Converter, &CRecordingConverter::Converted, this,
            [this](const QString& copy) { OnConverted(m_ConvertedPath, copy); });
    connect(&m_Converter, &CRecordingConverter::Failed, this,
            [this](const QString& reason)
            {
                // Copied out because EndConversion clears the member before the message is put
                // together.
                const QString path = m_ConvertedPath;
                EndConversion();
                emit StatusMessage(QStringLiteral("Cannot play %1: %2").arg(path, reason));
                emit RecordingStarted(false);
            });
    connect(&m_Converter, &CRecordingConverter::Cancelled, this,
            [this]
            {
                const QString path = m_ConvertedPath;
                EndConversion();
                emit StatusMessage(QStringLiteral("Conversion of %1 cancelled").arg(path));
                emit RecordingStarted(false);
            });
}

CTelvaneView::~CTelvaneView()
{
    // Cut off before the cancel, whose Cancelled signal would otherwise run the handler above and
    // send messages from a view that is being destroyed.
    m_Converter.disconnect(this);
    m_Converter.Cancel();
    // The same order for the session: no more signals to the view, then the decoding worker is
    // cancelled and waited for, and the engine is stopped last.
    m_pSession->disconnect(this);
    m_pSession->CancelDecoding();
    m_pSession->WaitForDecoding();
    m_pSession->StopNow();
    HideTextPanel();
}

void CTelvaneView::CreateForm()
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->setSpacing(2);

    m_pDisplayFrame = new QFrame(this);
    m_pDisplayFrame->setObjectName(QStringLiteral("displayFrame"));
    // The stack holds the plot for good, and ShowTextPanel lays a text panel over it while a text
    // tab is chosen.
    m_pDisplayStack = new QStackedLayout(m_pDisplayFrame);
    m_pDisplayStack->setContentsMargins(0, 0, 0, 0);
    m_pPlot = new CSignalPlot(m_pDisplayFrame);
    m_pDisplayStack->addWidget(m_pPlot);
    connect(m_pPlot, &CSignalPlot::Tuned, this, &CTelvaneView::OnTuned);
    connect(m_pPlot, &CSignalPlot::PointerMoved, this,
            [this](int nHz) { m_pPointerFrequency->setText(QStringLiteral("%1 Hz").arg(nHz)); });
    pLayout->addWidget(m_pDisplayFrame, 1);
    m_pDisplayControls = new CDisplayControls(this);
    // Not on the form: the frame shows it in its status bar, where pointers' places are told.
    m_pPointerFrequency = MakeCentredReadout(this, "pointerFrequency", "", 7);
    m_pPointerFrequency->setToolTip(QStringLiteral("The frequency under the pointer"));
    m_pPointerFrequency->hide();
    connect(m_pDisplayControls, &CDisplayControls::Changed, m_pPlot,
            &CSignalPlot::SetDisplaySettings);
    connect(m_pDisplayControls, &CDisplayControls::AutoRangeRequested, this,
            [this]
            {
                // The range is fitted to the line the plot shows now, and goes through
                // SetDisplaySettings so that the controls move along with the plot.
                SetDisplaySettings(CDisplayControls::FittedTo(
                    m_pPlot->DisplaySettings(), m_pPlot->LineValues(), CSignalPlot::kLastBin));
            });
    pLayout->addWidget(m_pDisplayControls);
    // Under the picture and the text tabs alike: the beacon is watched whatever is read.
    m_pBeaconPanel = new CBeaconPanel(this);
    m_pBeaconPanel->SetTarget(m_BeaconLock.Setup().dTargetHz);
    connect(&m_BeaconLock, &CBeaconLock::TargetChanged, m_pBeaconPanel, &CBeaconPanel::SetTarget);
    connect(&m_BeaconLock, &CBeaconLock::StateChanged, m_pBeaconPanel,
            &CBeaconPanel::ShowLockState);
    m_pBeaconSeconds = std::make_unique<CBeaconSeconds>(*m_pBeaconPanel, m_BeaconLock, *m_pSession);
    pLayout->addWidget(m_pBeaconPanel);

    m_pTabs = new QTabBar(this);
    m_pTabs->setShape(QTabBar::RoundedSouth);
    m_pTabs->setDrawBase(false);
    m_pTabs->setExpanding(false);
    connect(m_pTabs, &QTabBar::currentChanged, this, &CTelvaneView::OnTabSelChange);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(CreateControls());
    CreateDiagnostics();
}

QWidget* CTelvaneView::CreateControls()
{
    auto* pControls = new QWidget(this);
    auto* pGrid = new QGridLayout(pControls);
    pGrid->setContentsMargins(2, 2, 2, 2);
    pGrid->setHorizontalSpacing(4);
    pGrid->setVerticalSpacing(2);

    m_pUseCrc = MakeCheckBox(pControls, "useCrc", "Use CRC");
    m_pUseABlocks = MakeCheckBox(pControls, "useABlocks", "Use A-Blocks");
    m_pUseEBlocks = MakeCheckBox(pControls, "useEBlocks", "Use E-Blocks");
    m_pLogToFile = MakeCheckBox(pControls, "logToFile", "Log to File \"Tyymmdd.raw/.coded\"");
    m_pVerdict = MakeCentredReadout(pControls, "verdict", "", 11);
    m_pTuning = new QSpinBox(pControls);
    m_pTuning->setObjectName(QStringLiteral("tuning"));
    m_pTuning->setRange(BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz);
    m_pTuning->setSuffix(QStringLiteral(" Hz"));
    m_pTuning->setAlignment(Qt::AlignRight);
    // Typed digits tune once Return is pressed or the field is left; the arrows and the
    // wheel step 1 Hz, Page Up and Down and Ctrl with the wheel 10 Hz.
    m_pTuning->setKeyboardTracking(false);
    m_pTuning->setToolTip(QStringLiteral(
        "The receiver's audio frequency: type one, or step it with the arrow keys and the "
        "wheel (1 Hz), Page Up and Down or Ctrl and the wheel (10 Hz)"));
    // ShowTuningValue blocks this signal when it writes the field, so the receiver's own frequency
    // does not come back here as a new request.
    connect(m_pTuning, &QSpinBox::valueChanged, this, [this](int nHz) { SetTuning(nHz); });

    m_pBlockCounts = MakeReadout(pControls, "blockCounts", "", 14);
    m_pBlockCounts->setFrameStyle(QFrame::NoFrame);
    // However many blocks come, the form does not widen: the whole count is in the tooltip.
    m_pBlockCounts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pStart = new QPushButton(QStringLiteral("Start"), pControls);
    m_pStart->setObjectName(QStringLiteral("start"));
    m_pStop = new QPushButton(QStringLiteral("Stop"), pControls);
    m_pStop->setObjectName(QStringLiteral("stop"));

    pGrid->addWidget(m_pUseCrc, 0, 0);
    pGrid->addWidget(m_pUseABlocks, 0, 1);
    pGrid->addWidget(m_pUseEBlocks, 0, 2);
    pGrid->addWidget(m_pLogToFile, 1, 0, 1, 3);
    pGrid->addWidget(MakeCaption(pControls, "Last block:", m_pVerdict), 0, 3);
    pGrid->addWidget(m_pVerdict, 0, 4);
    pGrid->addWidget(MakeCaption(pControls, "Blocks:", m_pBlockCounts), 1, 3);
    pGrid->addWidget(m_pBlockCounts, 1, 4, 1, 4);
    // The demodulator's tuning; the beacon's measured frequency is in the beacon panel.
    pGrid->addWidget(MakeCaption(pControls, "&Tuning:", m_pTuning), 0, 5);
    pGrid->addWidget(m_pTuning, 0, 6);
    pGrid->addWidget(m_pStart, 0, 8);
    pGrid->addWidget(m_pStop, 1, 8);
    pGrid->setColumnStretch(7, 1);
    ShowBlockCounts();

    connect(m_pStart, &QPushButton::clicked, this, &CTelvaneView::OnStart);
    connect(m_pStop, &QPushButton::clicked, this, &CTelvaneView::OnStop);
    // Connected to clicked, which setChecked does not emit: ShowSwitches and the logging checks
    // can set the boxes without running these handlers.
    connect(m_pUseCrc, &QCheckBox::clicked, this,
            [this] { m_pDoc->m_bUseCrc = m_pUseCrc->isChecked() ? 1 : 0; });
    connect(m_pUseABlocks, &QCheckBox::clicked, this,
            [this] { m_pDoc->m_bUseABlocks = m_pUseABlocks->isChecked() ? 1 : 0; });
    connect(m_pUseEBlocks, &QCheckBox::clicked, this,
            [this] { m_pDoc->m_bUseEBlocks = m_pUseEBlocks->isChecked() ? 1 : 0; });
    connect(m_pLogToFile, &QCheckBox::clicked, this, &CTelvaneView::OnLogToFile);
    return pControls;
}

void CTelvaneView::CreateDiagnostics()
{
    // Not on the form: the frame shows it in a window of its own when asked to.
    m_pDiagnostics = new QWidget(this);
    m_pDiagnostics->setObjectName(QStringLiteral("diagnostics"));
    m_pDiagnostics->hide();
    auto* pGrid = new QGridLayout(m_pDiagnostics);
    m_pDebugValue = MakeCentredReadout(m_pDiagnostics, "debugValue", "0", 12);
    m_pDebugInteger = MakeCentredReadout(m_pDiagnostics, "debugInteger", "0", 12);
    pGrid->addWidget(MakeCaption(m_pDiagnostics, "Debug value:", m_pDebugValue), 0, 0);
    pGrid->addWidget(m_pDebugValue, 0, 1);
    pGrid->addWidget(MakeCaption(m_pDiagnostics, "Debug count:", m_pDebugInteger), 1, 0);
    pGrid->addWidget(m_pDebugInteger, 1, 1);
    pGrid->setRowStretch(2, 1);
}

// Writes for example "12 (10 good, 2 bad), coded 3 (2 decoded)"; the coded part is left out until
// a frame has come. The coded counts are read from the document, so callers change it before they
// call this.
void CTelvaneView::ShowBlockCounts()
{
    QString text = QStringLiteral("%1 (%2 good, %3 bad)")
                       .arg(m_nBlocksReceived)
                       .arg(m_nBlocksGood)
                       .arg(BlocksBad());
    const CCodedFrameList& coded = m_pDoc->m_CodedFrames;
    if (coded.Count() > 0)
        text +=
            QStringLiteral(", coded %1 (%2 decoded)").arg(coded.Count()).arg(coded.DecodedCount());
    m_pBlockCounts->setText(text);
    m_pBlockCounts->setToolTip(text);
}

// Sets the form up before the sound card starts, and hands the result back as it is: read-outs and
// messages for a start come from OnSoundCardStarted.
int CTelvaneView::OnInitialUpdate()
{
    SetUp();
    return m_pSession->StartSoundCardNow();
}

void CTelvaneView::OnSoundCardStarted(int nResult)
{
    if (!StartFailed(nResult))
    {
        StartReception();
        return;
    }
    EndReception();
    // The window stays usable without a radio: a recording can still be played and Start
    // tries the sound card again.
    QString engineText = m_pSession->ErrorText();
    if (engineText.isEmpty())
        engineText = QStringLiteral("engine status %1").arg(nResult);
    SetStateText(kNoSoundCardState);
    emit StatusMessage(QStringLiteral("The sound card cannot start: %1")
                           .arg(DescribeCaptureFailure(kDefaultSoundDevice, engineText)));
}

void CTelvaneView::SetUp()
{
    m_pSession->SetSpectrumScale(BeaconFormat::kDisplayAverageCount,
                                 BeaconFormat::kDisplayFullScale,
                                 BeaconFormat::kDisplayReferenceDb);
    {
        // The view's own set-up, not an operator's choice of tab.
        const QSignalBlocker blocker(m_pTabs);
        // Adding and removing tabs changes the current one; unblocked, that would run
        // OnTabSelChange and open a text panel on the way.
        while (m_pTabs->count() > 0)
            m_pTabs->removeTab(0);
        for (const char* pszCaption : kTabCaptions)
            m_pTabs->addTab(QString::fromLatin1(pszCaption));
        m_pTabs->setCurrentIndex(kSignalTab);
    }
    // With the tab signals blocked, the panel, the document's tab and the last tab have to be
    // brought in line by hand.
    HideTextPanel();
    m_pDoc->m_nCurrentTab = kSignalTab;
    m_nLastTab = kSignalTab;
    m_bPlotFrozen = false;
    ShowSwitches();
    m_bPlayingRecording = false;
}

// Copies the document's flags into the boxes. CheckLogging comes last because it may switch
// logging off and clear its box again.
void CTelvaneView::ShowSwitches()
{
    m_pUseCrc->setChecked(m_pDoc->m_bUseCrc != 0);
    m_pUseABlocks->setChecked(m_pDoc->m_bUseABlocks != 0);
    m_pUseEBlocks->setChecked(m_pDoc->m_bUseEBlocks != 0);
    m_pLogToFile->setChecked(m_pDoc->m_bLogToFile != 0);
    m_pLogToFile->setToolTip(QStringLiteral("Daily logs go to %1").arg(LogFolder()));
    CheckLogging();
}

// The end of a recording lies outside the running states as well, so StartPlaying and OnRxStatus
// test for it first.
bool CTelvaneView::StartFailed(int nStartResult)
{
    // 0 to 3 are the receiver's running states; -1 and 10 to 33 say why it did not start.
    return nStartResult < RXS_LOOKING_FOR_SIGNAL || nStartResult > RXS_CPU_TOO_SLOW;
}

// Plays the file itself when the engine can read it, or else a converted copy, in which case
// OnConverted goes on from here. The outcome goes out as RecordingStarted, at once on a refusal
// and otherwise from a callback.
void CTelvaneView::PlayRecording(const QString& path)
{
    if (m_Converter.IsConverting() || m_pSession->IsDecoding())
    {
        // Both would feed the same counts and logs.
        emit StatusMessage(
            m_pSession->IsDecoding()
                ? QStringLiteral("Cannot play %1: %2 is being decoded; cancel it first")
                      .arg(path, m_DecodedPath)
                : QStringLiteral("Cannot play %1: %2 is being converted")
                      .arg(path, m_ConvertedPath));
        emit RecordingStarted(false);
        return;
    }
    if (!CRecordingConverter::NeedsConversion(path))
    {
        StartPlaying(path, path);
        return;
    }
    // Not the engine's own format: an 8 kHz copy of it is played. The receiver goes on
    // as it is until the copy is there.
    m_ConvertedPath = path;
    emit StatusMessage(QStringLiteral("Converting %1 to 8000 samples/s...").arg(path));
    m_pConversionProgress = MakeProgressDialog(
        this, QStringLiteral("Play Recording"),
        QStringLiteral("Converting %1 to 8000 samples/s...").arg(QFileInfo(path).fileName()),
        CRecordingConverter::kProgressSteps, kProgressShowMs);
    connect(m_pConversionProgress, &QProgressDialog::canceled, &m_Converter,
            &CRecordingConverter::Cancel);
    m_Converter.Start(path);
    UpdateButtons();
}

void CTelvaneView::OnConverted(QString path, const QString& copy)
{
    // A copy of the name: EndConversion clears the member it came from.
    EndConversion();
    StartPlaying(path, copy);
}

void CTelvaneView::EndConversion()
{
    CloseProgressDialog(m_pConversionProgress);
    m_ConvertedPath.clear();
    UpdateButtons();
}

// path is the name the operator chose and is used in messages; file is what the engine reads, the
// same file or its 8 kHz copy.
void CTelvaneView::StartPlaying(const QString& path, const QString& file)
{
    // The run that recorded the input stops for the recording.
    if (m_bInputRecordingRuns)
        FinishInputRecording();
    // Set ahead of the result, so that a failure status arriving before the callback is told as
    // the recording's; a failed start takes it back.
    m_bPlayingRecording = true;
    m_bPlotFrozen = false;
    m_pSession->Play(
        file,
        [this, path, file](int nResult)
        {
            // End of data is not a failure here: a recording short enough can be over by the time
            // the result is told.
            if (nResult != RXS_END_OF_DATA && StartFailed(nResult))
            {
                m_bPlayingRecording = false;
                emit StatusMessage(
                    QStringLiteral("Cannot play %1: %2")
                        .arg(path, RecordingErrorText(nResult, m_pSession->ErrorText())));
                emit RecordingStarted(false);
                return;
            }
            StartReception();
            m_PlayedPath = path;
            m_nPlayedPasses = 0;
            // The length comes from the header of the file the engine reads; 0 stands for an
            // unknown length and goes on to the position text as 0.
            m_dPlayedLength = CRecordingDecoder::LengthSeconds(file);
            emit StatusMessage(QStringLiteral("Playing %1").arg(path));
            ShowPlayPosition();
            emit RecordingStarted(true);
        });
}

// Stops the live receiver and lets the session decode the file. Blocks and frames come back
// through OnDecodedReport and the end through OnDecodeFinished, which reads the path and the tally
// set here.
void CTelvaneView::DecodeRecording(const QString& path)
{
    if (m_pSession->IsDecoding() || m_Converter.IsConverting())
    {
        emit StatusMessage(
            QStringLiteral("Cannot decode %1: another recording is in hand").arg(path));
        return;
    }
    // The live receiver's blocks and states would mix with the recording's.
    m_bPlotFrozen = true;
    m_bPlayingRecording = false;
    m_pSession->Stop();
    EndReception();
    // The panel is opened for the recording's seconds right after EndReception closed it for the
    // live run; m_pBeaconSeconds stays ended, as the live receiver has nothing to add.
    m_pBeaconPanel->StartReception();
    m_DecodedPath = path;
    m_DecodeTally = SDecodeTally{};
    m_pDecodeProgress =
        MakeProgressDialog(this, QStringLiteral("Decode Recording"),
                           QStringLiteral("Decoding %1...").arg(QFileInfo(path).fileName()),
                           CRecordingConverter::kProgressSteps, 0);
    // A recording without a stated length gets no further value, because OnDecodeProgress then
    // changes the label alone.
    m_pDecodeProgress->setValue(0);
    connect(m_pDecodeProgress, &QProgressDialog::canceled, m_pSession.get(),
            &CReceiverSession::CancelDecoding);
    emit StatusMessage(QStringLiteral("Decoding %1").arg(path));
    emit ActivityChanged(QStringLiteral("Decoding %1").arg(QFileInfo(path).fileName()));
    m_pSession->StartDecoding(path, m_nRxFrequency);
    UpdateButtons();
}

// Starts recording the input to path, or ends the recording when path is empty. The name is kept
// from the request on, while m_bInputRecordingRuns waits for the start to succeed; in between the
// status reads "starting".
void CTelvaneView::RecordInput(const QString& path)
{
    QString error;
    if (path.isEmpty())
    {
        m_pSession->RecordInput(QString(), &error);
        FinishInputRecording();
        return;
    }
    FinishInputRecording();
    if (!m_pSession->RecordInput(path, &error))
    {
        emit StatusMessage(QStringLiteral("Cannot record the input to %1: %2").arg(path, error));
        return;
    }
    m_InputRecording = path;
    // False until the new start is known to have worked: EndReception for the old run would
    // otherwise close the new recording.
    m_bInputRecordingRuns = false;
    m_nRecordedPasses = 0;
    ShowInputRecording();
    // The engine records from a start on: the sound card starts afresh, ending whatever
    // plays.
    m_bPlotFrozen = false;
    m_bPlayingRecording = false;
    emit ActivityChanged(QString());
    m_pSession->StartSoundCard(true,
                               [this](int nResult)
                               {
                                   OnSoundCardStarted(nResult);
                                   // OnSoundCardStarted has dealt with the reception; the flag is
                                   // still false here, so a failure is told as "Nothing recorded".
                                   if (StartFailed(nResult))
                                       FinishInputRecording();
                                   else if (!m_InputRecording.isEmpty())
                                   {
                                       // The name may have been cleared by a stop request while
                                       // the sound card was starting; then nothing is marked as
                                       // running.
                                       m_bInputRecordingRuns = true;
                                       ShowInputRecording();
                                   }
                               });
}

void CTelvaneView::ShowInputRecording()
{
    // A long name is shortened in its middle: the status bar must not widen the window.
    QString name = QFileInfo(m_InputRecording).fileName();
    // 12 characters, the ellipsis and the last 15 make 28 again, the length up to which a name
    // stays whole; the end keeps the extension in view.
    if (name.size() > 28)
        name = name.left(12) + QChar(0x2026) + name.right(15);
    emit InputRecordingChanged(
        m_bInputRecordingRuns
            ? QStringLiteral("REC %1 %2")
                  .arg(name, PlayPosition::Time(m_nRecordedPasses * RX_PASS_SAMPLES /
                                                BeaconFormat::kSampleRate))
            : QStringLiteral("REC %1 starting").arg(name));
}

// Reports and forgets the current recording. With no name set it returns, so callers may use it
// without asking whether a recording is on; ending the engine's writing is left to the session.
void CTelvaneView::FinishInputRecording()
{
    if (m_InputRecording.isEmpty())
        return;
    // At four passes a second, 240 passes give 60 s; the part of a second left over is dropped.
    const long long nSeconds = m_nRecordedPasses * RX_PASS_SAMPLES / BeaconFormat::kSampleRate;
    emit StatusMessage(m_bInputRecordingRuns
                           ? QStringLiteral("Input recorded to %1: %2")
                                 .arg(m_InputRecording, PlayPosition::Time(nSeconds))
                           : QStringLiteral("Nothing recorded to %1: the receiver did not start")
                                 .arg(m_InputRecording));
    m_InputRecording.clear();
    m_bInputRecordingRuns = false;
    emit InputRecordingChanged(QString());
}

void CTelvaneView::OnDecodeProgress(double dSeconds, double dLengthSeconds)
{
    if (!m_pDecodeProgress)
        return;
    // 30 s of 120 s give step 250 of 1000. The limit of 1.0 is needed because the last pass is
    // padded and can count past the recording's end.
    if (dLengthSeconds > 0.0)
        m_pDecodeProgress->setValue(static_cast<int>(std::min(1.0, dSeconds / dLengthSeconds) *
                                                     CRecordingConverter::kProgressSteps));
    m_pDecodeProgress->setLabelText(
        QStringLiteral("Decoding %1: %2")
            .arg(QFileInfo(m_DecodedPath).fileName(),
                 PlayPosition::Text(static_cast<long long>(dSeconds),
                                    static_cast<long long>(dLengthSeconds + 0.5))));
}

// Puts one message together from the outcome, the tally and the warnings collected on the way: an
// error outranks a cancel, and what was found until then is told in each case.
void CTelvaneView::OnDecodeFinished(bool bCancelled, const QString& error)
{
    CloseProgressDialog(m_pDecodeProgress);
    emit ActivityChanged(QString());
    m_pBeaconPanel->EndReception();
    const SDecodeTally& tally = m_DecodeTally;
    const QString found = QStringLiteral("%1 blocks (%2 good), %3 coded frames (%4 decoded)")
                              .arg(tally.nBlocks)
                              .arg(tally.nGood)
                              .arg(tally.nFrames)
                              .arg(tally.nDecoded);
    QString text;
    if (!error.isEmpty())
        text = QStringLiteral("Cannot decode %1: %2; found before: %3")
                   .arg(m_DecodedPath, error, found);
    else if (bCancelled)
        text = QStringLiteral("Decoding of %1 cancelled after %2").arg(m_DecodedPath, found);
    else
        text = QStringLiteral("Decoded %1: %2").arg(m_DecodedPath, found);
    for (const QString& warning : tally.warnings)
        text += QStringLiteral("; ") + warning;
    emit StatusMessage(text);
    SetStateText(bCancelled || !error.isEmpty() ? kStoppedState : StateTextOf(RXS_END_OF_DATA));
    UpdateButtons();
}

// Passes are turned into seconds of audio, so the position follows what the engine has taken and
// not the clock.
void CTelvaneView::ShowPlayPosition()
{
    const long long nSeconds = m_nPlayedPasses * RX_PASS_SAMPLES / BeaconFormat::kSampleRate;
    emit ActivityChanged(
        QStringLiteral("Playing %1  %2")
            .arg(QFileInfo(m_PlayedPath).fileName(),
                 PlayPosition::Text(nSeconds, static_cast<long long>(m_dPlayedLength + 0.5))));
}

void CTelvaneView::OnStart()
{
    m_bPlotFrozen = false;
    // A start while a run goes on only redirects it: a recording must end before the
    // sound card can take over.
    const bool bStopFirst = m_bPlayingRecording;
    m_bPlayingRecording = false;
    emit ActivityChanged(QString());
    m_pSession->StartSoundCard(bStopFirst, [this](int nResult) { OnSoundCardStarted(nResult); });
}

void CTelvaneView::OnStop()
{
    m_bPlotFrozen = true;
    m_bPlayingRecording = false;
    emit ActivityChanged(QString());
    m_pSession->Stop(
        // The engine's reports from before the stop have arrived by now.
        [this](int)
        {
            EndReception();
            SetStateText(kStoppedState);
            // A verdict on the last whole block stays to be read; the text compared must match the
            // one OnRxStatus sets.
            if (m_pVerdict->text() == QStringLiteral("Reading Block"))
                m_pVerdict->clear();
        });
}

// Conversion and decoding count as well as a busy session, so Start and Stop are off while either
// goes on.
bool CTelvaneView::IsIdle() const
{
    return !m_pSession->IsBusy() && !m_Converter.IsConverting() && !m_pSession->IsDecoding();
}

void CTelvaneView::UpdateButtons()
{
    const bool bIdle = IsIdle();
    m_pStart->setEnabled(bIdle);
    m_pStop->setEnabled(bIdle);
}

void CTelvaneView::OnClearData()
{
    m_pDoc->ClearData(); // the coded frames and their counts too
    m_nBlocksReceived = 0;
    m_nBlocksGood = 0;
    ShowBlockCounts();
    if (m_pTextPanel)
        m_pTextPanel->Clear();
    m_pBeaconPanel->Clear();
}

void CTelvaneView::StartReception()
{
    SetReadingBlock(false);
    m_pBeaconSeconds->StartReception();
    m_pBeaconPanel->StartReception();
}

void CTelvaneView::EndReception()
{
    // The engine's recording of the input ends with the run.
    if (m_bInputRecordingRuns)
        FinishInputRecording();
    // If the run stops in the middle of a block, a tuning that waits for the block's end is
    // released here.
    SetReadingBlock(false);
    m_pBeaconSeconds->EndReception();
    m_pBeaconPanel->EndReception();
}

// Sorts the engine's messages to their handlers. wParam carries the status and is unsigned, so it
// goes through the signed type first and a status of -1 arrives as -1.
void CTelvaneView::OnEngineMessage(unsigned int nMessage, WPARAM wParam)
{
    // While a recording is decoded the live receiver's last reports, from before its stop,
    // must not enter the recording's read-outs and chart.
    if (!m_pSession->IsDecoding())
        m_pBeaconSeconds->OnEngineMessage(nMessage, wParam);
    // Any status other than reading a block ends the block, which lets a waiting tuning through
    // before the status is shown.
    if (nMessage == WM_RX_STATUS)
        SetReadingBlock(static_cast<int>(static_cast<LPARAM>(wParam)) == RXS_READING_BLOCK);
    switch (nMessage)
    {
    case WM_RX_UPDATE:
        OnRxUpdate();
        break;
    case WM_RX_BLOCK:
        // The block is fetched before the flag drops, as the drop may retune the receiver.
        OnRxBlock();
        SetReadingBlock(false);
        break;
    case WM_RX_CODED_FRAME:
        OnRxCodedFrame();
        break;
    case WM_RX_STATUS:
        OnRxStatus(static_cast<int>(static_cast<LPARAM>(wParam)));
        break;
    default:
        break;
    }
}

// Handles one pass of the receiver: reads the debug values, the tuning and the spectrum, and
// counts the pass for the position of a recording being made or played.
void CTelvaneView::OnRxUpdate()
{
    double dValue = 0.0;
    const int nValue = m_pSession->ReadDebug(&dValue);
    char szText[32];
    std::snprintf(szText, sizeof szText, "%g", dValue);
    m_pDebugValue->setText(QString::fromLatin1(szText));
    m_pDebugInteger->setText(QString::number(nValue));

    // While a tuning waits for the end of a block, m_nRxFrequency holds the wanted value; taking
    // the session's here would lose it.
    if (!m_bTuningPending)
        m_nRxFrequency = m_pSession->Tuning();
    ShowTuningValue();
    if (m_bInputRecordingRuns)
    {
        // The engine writes every pass it demodulates; the pane changes once a second.
        if (++m_nRecordedPasses % 4 == 0)
            ShowInputRecording();
    }
    if (m_bPlayingRecording && !m_PlayedPath.isEmpty())
    {
        ++m_nPlayedPasses;
        ShowPlayPosition();
    }

    // Read even when not drawn: the engine feeds its carrier search only after the host
    // has read the previous spectrum, and a drifting beacon must still be found.
    const int nOverload = m_pSession->ReadSpectrum(m_nSpectrum, CSignalPlot::kLastBin);
    // What has to go on behind a frozen picture is above this line; the vectors are read for
    // drawing alone.
    if (m_bPlotFrozen)
        return;
    m_pSession->ReadVectors(m_nVectors);
    m_pPlot->SetCursorFrequency(m_nRxFrequency);
    m_pPlot->ShowSpectrum(m_nSpectrum, nOverload, m_nVectors);
}

// The texts are literals, so the pointer stays valid for as long as the program runs; a status
// outside the cases reads as an error.
const char* CTelvaneView::StateTextOf(int nStatus)
{
    switch (nStatus)
    {
    case RXS_LOOKING_FOR_SIGNAL:
        return " Looking for Signal ";
    case RXS_SEARCHING_FOR_SYNC:
        return " Searching for Sync ";
    case RXS_READING_BLOCK:
        return "    Reading Block   ";
    case RXS_CPU_TOO_SLOW:
        return " CPU too slow ";
    case RXS_END_OF_DATA:
        return " End of Recording ";
    default:
        return " Error ";
    }
}

// Takes the states of the live receiver, of a played recording and of a decoded one.
void CTelvaneView::OnRxStatus(int nStatus)
{
    if (nStatus == RXS_READING_BLOCK)
        m_pVerdict->setText(QStringLiteral("Reading Block"));
    SetStateText(StateTextOf(nStatus));
    // Asked before StartFailed, which would take the end of a recording for a failure.
    if (nStatus == RXS_END_OF_DATA)
    {
        EndReception();
        m_bPlayingRecording = false;
        emit ActivityChanged(QString());
        emit StatusMessage(QStringLiteral("End of recording %1").arg(m_PlayedPath));
    }
    else if (StartFailed(nStatus))
    {
        EndReception();
        // The run has failed: the sound card stopped delivering, or the worker could not go on.
        QString text = m_pSession->ErrorText().trimmed();
        // The engine's text can have several lines, and the message is to be one.
        text.replace(QLatin1Char('\n'), QStringLiteral(", "));
        emit StatusMessage(m_bPlayingRecording
                               ? QStringLiteral("Playing %1 failed: %2 (status %3)")
                                     .arg(m_PlayedPath, text)
                                     .arg(nStatus)
                               : QStringLiteral("The sound card failed: %1")
                                     .arg(DescribeCaptureFailure(kDefaultSoundDevice, text)));
    }
}

void CTelvaneView::SetStateText(const char* pszText)
{
    m_pDoc->m_StateText = pszText;
    emit StateTextChanged(QString::fromLatin1(pszText));
}

void CTelvaneView::OnRxBlock()
{
    unsigned char block[RX_BLOCK_BYTES];
    int nRepaired = 0;
    const int bOk = m_pSession->ReadBlock(block, &nRepaired);
    TakeBlock(block, bOk, nRepaired);
}

// Common path of live and decoded blocks. The block is added to the received ones and counted
// whether good or bad; its processing depends on the CRC and the Use CRC switch.
void CTelvaneView::TakeBlock(unsigned char* block, int bOk, int nRepairedBits)
{
    // Repaired bits mean nothing in a block that failed its CRC, so the count is set to 0 and no
    // repair is reported.
    const int nRepaired = bOk ? nRepairedBits : 0;
    m_pVerdict->setText(!bOk            ? QStringLiteral("Last CRC Bad")
                        : nRepaired > 0 ? QStringLiteral("Last CRC OK, repaired")
                                        : QStringLiteral("Last CRC OK"));
    m_pDoc->m_Received.AddBlock(block, bOk != 0, nRepaired, std::time(nullptr));
    ++m_nBlocksReceived;
    if (bOk)
        ++m_nBlocksGood;
    ShowBlockCounts();
    // The block's letter is its first byte without the top bit: 0xC1 gives 0x41, an A.
    if (nRepaired > 0)
        emit StatusMessage(QStringLiteral("Block '%1' repaired: %2 flipped to pass its CRC")
                               .arg(QLatin1Char(static_cast<char>(block[0] & 0x7F)))
                               .arg(nRepaired == 1 ? QStringLiteral("1 bit")
                                                   : QStringLiteral("%1 bits").arg(nRepaired)));

    if (bOk || !m_pDoc->m_bUseCrc)
    {
        // With Use CRC off, bad blocks are processed too. A true result means that the log could
        // not be written, and the document holds the file's name and the error.
        if (m_pDoc->ProcessBlock(block, bOk, nRepaired))
            StopLogging(m_pDoc->m_LastLogName, m_pDoc->m_nLastLogError);
    }
    if (m_pDoc->m_nCurrentTab != kSignalTab && m_pTextPanel)
        RefillTextPanel();
}

// Brings the reports of a decoded recording into the form the live receiver delivers; kinds other
// than blocks and coded frames are passed over.
void CTelvaneView::OnDecodedReport(const RX_REPORT& report)
{
    if (report.nKind == RX_REPORT_BLOCK)
    {
        ++m_DecodeTally.nBlocks;
        // The comparison adds 1 for a good block and 0 for a bad one, whatever nonzero value bGood
        // has.
        m_DecodeTally.nGood += report.bGood != 0;
        unsigned char block[RX_BLOCK_BYTES];
        std::memcpy(block, report.bytes, sizeof block);
        TakeBlock(block, report.bGood != 0 ? 1 : 0, report.nRepairedBits);
    }
    else if (report.nKind == RX_REPORT_CODED_FRAME)
    {
        ++m_DecodeTally.nFrames;
        m_DecodeTally.nDecoded += report.bGood != 0;
        RX_CODED_FRAME frame{};
        std::memcpy(frame.bytes, report.bytes, RX_CODED_FRAME_BYTES);
        frame.bDecoded = report.bGood != 0 ? 1 : 0;
        frame.nCorrected[0] = report.nCorrected[0];
        frame.nCorrected[1] = report.nCorrected[1];
        frame.nDetector = report.nDetector;
        TakeCodedFrame(frame);
    }
}

void CTelvaneView::OnRxCodedFrame()
{
    RX_CODED_FRAME frame{};
    // A negative result means that no frame was fetched, and the zeroed one is dropped.
    if (m_pSession->ReadCodedFrame(&frame) >= 0)
        TakeCodedFrame(frame);
}

void CTelvaneView::TakeCodedFrame(const RX_CODED_FRAME& frame)
{
    // One time for both lists, so the same frame does not carry two different seconds.
    const std::time_t tNow = std::time(nullptr);
    m_pDoc->m_Received.AddFrame(frame, tNow);
    const int nError = m_pDoc->m_CodedFrames.Add(frame, tNow, m_pDoc->m_bLogToFile);
    if (nError != 0)
        StopLogging(m_pDoc->m_CodedFrames.LastLogName(), nError);
    ShowBlockCounts();
    const int nTab = m_pDoc->m_nCurrentTab;
    // These two tabs alone are refilled for a frame, unlike a block, which refills whichever text
    // tab is open.
    if ((nTab == CTelvaneDoc::kTabCoded || nTab == CTelvaneDoc::kTabRawData) && m_pTextPanel)
        RefillTextPanel();
}

void CTelvaneView::StopLogging(const std::string& name, int nError)
{
    // Logging stops; the operator must know that blocks are no longer kept.
    m_pDoc->m_bLogToFile = 0;
    // setChecked does not emit clicked, so OnLogToFile does not run and check the folder again.
    m_pLogToFile->setChecked(false);
    const QString text = QStringLiteral("Logging turned off: cannot write %1: %2")
                             .arg(QDir::current().absoluteFilePath(QString::fromStdString(name)),
                                  QString::fromLocal8Bit(std::strerror(nError)));
    std::fprintf(stderr, "telvane: %s\n", text.toLocal8Bit().constData());
    emit StatusMessage(text);
}

void CTelvaneView::OnLogToFile()
{
    m_pDoc->m_bLogToFile = m_pLogToFile->isChecked() ? 1 : 0;
    CheckLogging();
    // Asked again because CheckLogging clears the flag when the log cannot be written, and has
    // then sent its own message.
    if (m_pDoc->m_bLogToFile)
        emit StatusMessage(
            QStringLiteral("Logging blocks and coded frames to %1").arg(LogFolder()));
}

void CTelvaneView::CheckLogging()
{
    if (!m_pDoc->m_bLogToFile)
        return;
    // Found out now rather than at the first block, which may be hours away.
    const QString problem = DayLogCheck::Problem(LogFolder(), std::time(nullptr));
    if (problem.isEmpty())
        return;
    m_pDoc->m_bLogToFile = 0;
    m_pLogToFile->setChecked(false);
    emit StatusMessage(QStringLiteral("Logging refused: cannot write %1").arg(problem));
}

// The log folder is the process's current folder, so SetLogFolder also moves what other relative
// paths in the program refer to.
QString CTelvaneView::LogFolder()
{
    return QDir::currentPath();
}

bool CTelvaneView::SetLogFolder(const QString& folder)
{
    QString problem = DayLogCheck::FolderProblem(folder);
    // Entered only when the check found no problem, so a refused folder leaves the old one in use.
    if (problem.isEmpty() && !QDir::setCurrent(folder))
        problem = QStringLiteral("it cannot be entered");
    if (!problem.isEmpty())
    {
        emit StatusMessage(QStringLiteral("Log folder %1 not used: %2").arg(folder, problem));
        return false;
    }
    m_pLogToFile->setToolTip(QStringLiteral("Daily logs go to %1").arg(LogFolder()));
    emit LogFolderChanged(LogFolder());
    CheckLogging();
    return true;
}

void CTelvaneView::SetTuning(int nHz)
{
    OnTuned(nHz);
}

void CTelvaneView::OnTabSelChange(int nIndex)
{
    // Set before the panel is filled, as GetTabText is not told a tab and goes by the document.
    m_pDoc->m_nCurrentTab = nIndex;
    if (nIndex != kSignalTab)
    {
        // The plot goes on taking spectra underneath: its waterfall keeps running.
        if (m_nLastTab != nIndex)
            ShowTextPanel();
        RefillTextPanel();
    }
    else
    {
        m_bPlotFrozen = false;
        if (m_nLastTab != kSignalTab)
            HideTextPanel();
    }
    m_nLastTab = nIndex;
}

void CTelvaneView::RefillTextPanel()
{
    if (!m_pTextPanel)
        return;
    m_pTextPanel->Clear();
    m_pTextPanel->AppendText(m_pDoc->GetTabText());
}

void CTelvaneView::ShowTextPanel()
{
    if (m_pTextPanel)
        return;
    // In the plot's place; the plot stays underneath, its waterfall running.
    m_pTextPanel = new CTextPanel(m_pDisplayFrame);
    m_pTextPanel->ApplyFormat(m_pDoc->m_LogFont, m_pDoc->m_TextColor, m_pDoc->m_BackColor);
    m_pDisplayStack->addWidget(m_pTextPanel);
    m_pDisplayStack->setCurrentWidget(m_pTextPanel);
}

void CTelvaneView::HideTextPanel()
{
    if (m_pTextPanel)
    {
        // The plot is brought to the front before the panel goes; the null pointer then tells the
        // other methods that no text tab is open.
        m_pDisplayStack->setCurrentWidget(m_pPlot);
        delete m_pTextPanel;
        m_pTextPanel = nullptr;
    }
    m_bPlotFrozen = false;
}

void CTelvaneView::OnTuned(int nHz)
{
    m_nRxFrequency = std::clamp(nHz, BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz);
    if (m_bReadingBlock)
    {
        // m_nRxFrequency already holds the new value, and SetReadingBlock sends it later; a second
        // request during the block simply replaces it.
        m_bTuningPending = true;
        emit StatusMessage(QStringLiteral("Tuning to %1 Hz once the block being read has ended")
                               .arg(m_nRxFrequency));
    }
    else
    {
        m_bTuningPending = false;
        // The session's answer is kept, which need not be the value asked for.
        m_nRxFrequency = m_pSession->SetTuning(m_nRxFrequency);
    }
    ShowTuning();
}

void CTelvaneView::ShowTuning()
{
    ShowTuningValue();
    m_pPlot->SetCursorFrequency(m_nRxFrequency);
    m_pPlot->Redraw();
}

void CTelvaneView::ShowTuningValue()
{
    // Not over digits being typed.
    auto* pEdit = m_pTuning->findChild<QLineEdit*>();
    // Updates come several times a second: with 15 typed of 1500, writing the receiver's value
    // would wipe the digits out.
    if (pEdit && pEdit->isModified() && m_pTuning->hasFocus())
        return;
    // Without the block the written value would come back through valueChanged as a new tuning.
    const QSignalBlocker blocker(m_pTuning);
    m_pTuning->setValue(m_nRxFrequency);
    if (pEdit)
        pEdit->setModified(false);
}

QString CTelvaneView::TuningText() const
{
    return m_pTuning->text();
}

void CTelvaneView::SetDisplaySettings(const SDisplaySettings& settings)
{
    m_pDisplayControls->SetSettings(settings);
    // The plot takes what the controls hold afterwards, not the argument, so the two agree even if
    // the controls altered a value.
    m_pPlot->SetDisplaySettings(m_pDisplayControls->Settings());
}

SDisplaySettings CTelvaneView::DisplaySettings() const
{
    return m_pPlot->DisplaySettings();
}

int CTelvaneView::TextSize() const
{
    return std::abs(m_pDoc->m_LogFont.height);
}

void CTelvaneView::SetTextSize(int nPoints)
{
    // Stored as a negative height: 12 is kept as -12, and TextSize gives 12 back.
    m_pDoc->m_LogFont.height = -std::clamp(nPoints, kSmallestTextSize, kLargestTextSize);
    if (!m_pTextPanel)
        return;
    m_pTextPanel->ApplyFormat(m_pDoc->m_LogFont, m_pDoc->m_TextColor, m_pDoc->m_BackColor);
    RefillTextPanel();
}

void CTelvaneView::SetReadingBlock(bool bReading)
{
    // Changed before OnTuned is called: with the old value still set, OnTuned would put the tuning
    // off once more. With it cleared, OnTuned drops m_bTuningPending and tunes.
    m_bReadingBlock = bReading;
    if (!bReading && m_bTuningPending)
        OnTuned(m_nRxFrequency);
}
