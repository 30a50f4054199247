/*
 * Builds a fixed-size dialog whose positions are given in dialog units and turned into pixels by
 * ToPixels, with Qt's parent ownership freeing the labels and the button. The engine's version is
 * asked for once, in the constructor.
 */
#include "AboutDlg.h"

#include "DialogUnits.h"
#include "ProgramName.h"
#include "quadrel.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace
{

QLabel* AddText(QWidget* pParent, const QString& text, const QRect& rect)
{
    auto* pLabel = new QLabel(text, pParent);
    pLabel->setGeometry(rect);
    return pLabel;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    using DialogUnits::ToPixels;
    setWindowTitle(QStringLiteral("About Telvane"));
    setFixedSize(ToPixels(0, 0, 235, 97).size());

    auto* pIcon = new QLabel(this);
    pIcon->setGeometry(ToPixels(9, 9, 21, 21));
    // The label must have its geometry by now, as its size decides the size of the pixmap asked
    // for.
    pIcon->setPixmap(QIcon(QStringLiteral(":/telvane/telvane.png")).pixmap(pIcon->size()));
    AddText(this, ProgramName::WithVersion(), ToPixels(44, 10, 130, 8))
        ->setObjectName(QStringLiteral("programName"));
    AddText(this, QStringLiteral("Receiver of the Zarel telemetry beacon"),
            ToPixels(44, 24, 180, 8));
    AddText(this, QStringLiteral("Brenvale Software"), ToPixels(25, 56, 200, 8));
    m_pEngineVersion =
        AddText(this, EngineVersionText(fnGetDLLVersion()), ToPixels(28, 75, 181, 8));
    m_pEngineVersion->setObjectName(QStringLiteral("engineVersion"));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(ToPixels(178, 7, 50, 14));
    // The default button answers Enter, so the dialog can be closed from the keyboard.
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::EngineVersionText(int nVersion)
{
    return QStringLiteral("libquadrel.so Version = ") + ProgramName::VersionText(nVersion);
}
