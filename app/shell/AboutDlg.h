// "About Telvane": the program's icon, name and version, and the engine's version.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

    // "libquadrel.so Version = 0.16" for an engine that reports 16.
    static QString EngineVersionText(int nVersion);

    QLabel* EngineVersion() const { return m_pEngineVersion; }

private:
    QLabel* m_pEngineVersion = nullptr; // 1017
};
