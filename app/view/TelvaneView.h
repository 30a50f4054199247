// The receiver's form: the display frame with the signal plot or a text panel in it, the
// nine tabs, the four receiver switches, Start and Stop, the labelled read-outs (last
// block's verdict, carrier frequency, frequency under the pointer, block counts) and, for
// a diagnostics window, the engine's two debug values. Everything stands in layouts, so
// the plot takes whatever room the window gives. The view starts and stops the engine,
// takes the engine's four messages, hands the plot the engine's spectrum, hands every
// block that passes the CRC switch to the document and tunes the receiver when the plot
// is clicked.
#pragma once

#include "BeaconFormat.h"
#include "BeaconLock.h"
#include "ReceiverSession.h"
#include "RecordingConverter.h"
#include "SignalPlot.h"

#include <QStringList>
#include <QWidget>

#include <string>

#include <memory>

class CBeaconPanel;
class CDisplayControls;
class CBeaconSeconds;
class CTelvaneDoc;
class CTextPanel;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QStackedLayout;
class QTabBar;

class CTelvaneView : public QWidget
{
    Q_OBJECT

public:
    // The document outlives the view. The view talks to the receiver through pSession, or
    // through a session on the engine when it is null.
    explicit CTelvaneView(CTelvaneDoc* pDoc, std::unique_ptr<CReceiverSession> pSession = nullptr,
                          QWidget* pParent = nullptr);
    // Stops a conversion and a decoding, waits for the engine calls under way, stops the
    // receiver, then lets go of the plot and the panel.
    ~CTelvaneView() override;

    // Creates the plot, inserts the tabs and shows Signal, sets the check boxes from the
    // document and starts the engine on the default sound device, waiting for its answer
    // (before the window shows). Returns the engine's answer; StartFailed tells whether
    // it means the receiver did not start.
    int OnInitialUpdate();
    // OnInitialUpdate's set-up without the engine's start (a recording is played instead).
    void SetUp();
    // Tells the operator why the sound card did not start (the state pane and a message
    // with ALSA's device name and reason); nothing when nResult is a running state.
    void OnSoundCardStarted(int nResult);
    static constexpr const char* kNoSoundCardState = " No Sound Card ";
    static constexpr const char* kStoppedState = " Stopped ";
    static bool StartFailed(int nStartResult);
    // The check boxes set from the document's switches.
    void ShowSwitches();

    // Plays a recording through the engine at the pace of its audio, in place of
    // whatever runs; one in another format than 8 kHz mono 16-bit WAV is first converted
    // to an 8 kHz copy on a worker, with a progress dialog whose Cancel leaves the
    // receiver as it was. Returns at once; RecordingStarted tells how it ended, and
    // StatusMessage why a recording cannot be played.
    void PlayRecording(const QString& path);

    // Runs a recording through a decoder of its own as fast as the machine allows, the
    // live receiver stopped first; its blocks fill the tabs and logs as received ones do.
    // A progress dialog shows the position and has Cancel. Returns at once.
    void DecodeRecording(const QString& path);
    // Records what the receiver hears into path, a WAV file made now, from a fresh start on
    // the sound card to the end of that run; an empty path ends the recording at once.
    void RecordInput(const QString& path);
    bool IsRecordingInput() const { return !m_InputRecording.isEmpty(); }
    QProgressDialog* DecodeProgress() const { return m_pDecodeProgress; }

    // Start and Stop return at once; the engine's answer comes later. The buttons stay
    // disabled while engine calls are under way or a recording is converted.
    void OnStart();
    void OnStop();
    void OnClearData();

    // The receiver's tuning, as a click on the plot sets it: shown at once, and taken by
    // the receiver at once unless it is reading a block, which a retune would cost; then as
    // soon as the block has ended.
    void SetTuning(int nHz);
    int Tuning() const { return m_nRxFrequency; }
    // The Tuning field as it reads.
    QString TuningText() const;

    // The signal picture's settings, as the row under it shows them.
    void SetDisplaySettings(const SDisplaySettings& settings);
    SDisplaySettings DisplaySettings() const;
    // The text tabs' size in points, kept in the document's font.
    static constexpr int kSmallestTextSize = 6;
    static constexpr int kLargestTextSize = 32;
    int TextSize() const;
    void SetTextSize(int nPoints);
    // Where the day's raw logs (and the engine's CorData.prn) go: the working folder.
    static QString LogFolder();
    // Makes folder the log folder; false, with the reason in a message, when it is not a
    // folder that exists and takes new files.
    bool SetLogFolder(const QString& folder);

    CReceiverSession& Session() { return *m_pSession; }
    // No engine call under way, no recording converted or decoded: Start and Stop work.
    bool IsIdle() const;
    CRecordingConverter& Converter() { return m_Converter; }
    QProgressDialog* ConversionProgress() const { return m_pConversionProgress; }

    bool IsPlotFrozen() const { return m_bPlotFrozen; }
    CSignalPlot* Plot() const { return m_pPlot; }
    CTextPanel* TextPanel() const { return m_pTextPanel; }
    // The beacon's measure, its chart and the radio kept on it.
    CBeaconPanel* BeaconPanel() const { return m_pBeaconPanel; }
    CBeaconLock& BeaconLock() { return m_BeaconLock; }
    QTabBar* Tabs() const { return m_pTabs; }
    // The frequency under the pointer, for the frame's status bar.
    QLabel* PointerReadout() const { return m_pPointerFrequency; }
    // The engine's debug values, for the frame to show in a window of their own.
    QWidget* Diagnostics() const { return m_pDiagnostics; }
    int BlocksReceived() const { return m_nBlocksReceived; }
    int BlocksGood() const { return m_nBlocksGood; }
    int BlocksBad() const { return m_nBlocksReceived - m_nBlocksGood; }

    // The text an engine status puts on the status bar.
    static const char* StateTextOf(int nStatus);

signals:
    // The document's state text has changed.
    void StateTextChanged(const QString& text);
    // Something the operator must learn about, for the status bar's message pane.
    void StatusMessage(const QString& text);
    // What the receiver does now, for the status bar ("Playing x.wav"); empty when it
    // only receives or is stopped.
    void ActivityChanged(const QString& text);
    // A PlayRecording has ended: the recording plays, or it cannot be played or its
    // conversion was cancelled.
    void RecordingStarted(bool bPlaying);
    // The input's recording, for the status bar: its file and length so far ("REC x.wav
    // 0:42"); empty when none is made.
    void InputRecordingChanged(const QString& text);
    // The log folder has changed.
    void LogFolderChanged(const QString& folder);

private:
    void CreateForm();
    QWidget* CreateControls();
    void CreateDiagnostics();
    void OnTuned(int nHz);
    void ShowTuning();
    void ShowTuningValue();
    // The live receiver reads a block, or no longer: a click waiting for its end is taken.
    void SetReadingBlock(bool bReading);
    void ShowBlockCounts();
    void OnEngineMessage(unsigned int nMessage, WPARAM wParam);
    void OnRxUpdate();
    void OnRxStatus(int nStatus);
    void OnRxBlock();
    // A block and its verdict, from the engine or a decoded recording; nRepairedBits the
    // bit decisions the engine flipped for it to pass its CRC.
    void TakeBlock(unsigned char* pBlock, int bOk, int nRepairedBits);
    void OnRxCodedFrame();
    // A coded frame, from the engine or a decoded recording: kept, counted, logged, shown.
    void TakeCodedFrame(const RX_CODED_FRAME& frame);
    // A block or a coded frame of the recording being decoded.
    void OnDecodedReport(const RX_REPORT& report);
    // Turns logging off when a day's log (name) could not be written, and says why.
    void StopLogging(const std::string& name, int nError);
    void OnDecodeProgress(double dSeconds, double dLengthSeconds);
    void OnDecodeFinished(bool bCancelled, const QString& error);
    void ShowPlayPosition();
    void OnTabSelChange(int nIndex);
    void OnLogToFile();
    // Turns logging off, and says why, when the day's log cannot be written.
    void CheckLogging();
    void ShowTextPanel();
    void HideTextPanel();
    void RefillTextPanel();
    void SetStateText(const char* pszText);
    // A reception (the sound card or a played recording) starts or has ended: the beacon's
    // read-outs, chart and lock follow.
    void StartReception();
    void EndReception();
    void StartPlaying(const QString& path, const QString& file);
    void OnConverted(QString path, const QString& copy);
    void EndConversion();
    void UpdateButtons();
    void ShowInputRecording();
    // The run that recorded the input has ended (or never began): says what was recorded.
    void FinishInputRecording();

    CTelvaneDoc* m_pDoc;
    QCheckBox* m_pLogToFile = nullptr;  // 1019
    QCheckBox* m_pUseEBlocks = nullptr; // 1016
    QCheckBox* m_pUseABlocks = nullptr; // 1017
    QLabel* m_pVerdict = nullptr;       // 1018
    QCheckBox* m_pUseCrc = nullptr;     // 1015
    QSpinBox* m_pTuning = nullptr;      // 1010
    QLabel* m_pBlockCounts = nullptr;
    QWidget* m_pDiagnostics = nullptr;
    QLabel* m_pDebugInteger = nullptr;         // 1008
    QLabel* m_pPointerFrequency = nullptr;     // 1007
    QLabel* m_pDebugValue = nullptr;           // 1006
    QTabBar* m_pTabs = nullptr;                // 1000
    QPushButton* m_pStart = nullptr;           // 1002
    QPushButton* m_pStop = nullptr;            // 1001
    QFrame* m_pDisplayFrame = nullptr;         // 1004
    QStackedLayout* m_pDisplayStack = nullptr; // the plot, or the text panel over it
    CTextPanel* m_pTextPanel = nullptr;
    bool m_bPlotFrozen = false;
    CSignalPlot* m_pPlot = nullptr;
    CDisplayControls* m_pDisplayControls = nullptr;
    int m_nRxFrequency = BeaconFormat::kRestingFrequencyHz;
    bool m_bReadingBlock = false;  // the live receiver reads a block
    bool m_bTuningPending = false; // m_nRxFrequency waits for the block's end
    int m_nLastTab = 8;            // the Signal tab
    int m_nBlocksReceived = 0;
    int m_nBlocksGood = 0;
    int m_nSpectrum[CSignalPlot::kValueCount] = {};
    int m_nVectors[CSignalPlot::kVectorInts] = {};
    bool m_bPlayingRecording = false; // since its start was asked for
    QString m_PlayedPath;             // the recording playing, for the end's message
    QString m_ConvertedPath;          // the recording being converted
    QProgressDialog* m_pConversionProgress = nullptr;
    CRecordingConverter m_Converter;
    QString m_DecodedPath;
    QProgressDialog* m_pDecodeProgress = nullptr;
    // What the decoding has found so far, for its end's message.
    struct SDecodeTally
    {
        int nBlocks = 0;
        int nGood = 0;
        int nFrames = 0;
        int nDecoded = 0;
        QStringList warnings; // about the recording
    };
    SDecodeTally m_DecodeTally;
    QString m_InputRecording;           // the file the input goes to, empty when none
    bool m_bInputRecordingRuns = false; // the run that records has started
    long long m_nRecordedPasses = 0;
    long long m_nPlayedPasses = 0; // updates since the recording started: 256 ms each
    double m_dPlayedLength = 0.0;
    std::unique_ptr<CReceiverSession> m_pSession;
    CBeaconLock m_BeaconLock;
    CBeaconPanel* m_pBeaconPanel = nullptr;
    std::unique_ptr<CBeaconSeconds> m_pBeaconSeconds;
};
