// The main window around the receiver's view: the menu commands the view does not own
// and the status bar with its message pane and the receiver's state pane.
#pragma once

#include <QMainWindow>

class CTelvaneDoc;
class CTelvaneView;
class QLabel;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // Creates the view on pDoc as the central widget; the document outlives the frame.
    explicit CMainFrame(CTelvaneDoc* pDoc, QWidget* pParent = nullptr);

    CTelvaneView* View() const { return m_pView; }
    QLabel* StatePane() const { return m_pStatePane; }

    // Shrinks the frame to fit the form; never enlarges it.
    void FitToView();

public slots:
    // "Play Recording...": asks for a WAV recording and plays it.
    void OnPlayRecording();

private:
    void CreateMenus();
    void CreateStatusBar();

    CTelvaneDoc* m_pDoc;
    CTelvaneView* m_pView = nullptr;
    QLabel* m_pStatePane = nullptr;
};
