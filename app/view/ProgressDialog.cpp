#include "ProgressDialog.h"

#include <QProgressDialog>
#include <QPushButton>

QProgressDialog* MakeProgressDialog(QWidget* pParent, const QString& title, const QString& label,
                                    int nSteps, int nShowMs)
{
    auto* pDialog = new QProgressDialog(pParent);
    pDialog->setWindowTitle(title);
    pDialog->setLabelText(label);
    // The dialog's own button, which Escape presses too, but neither the default button nor
    // one that takes the keyboard's focus: a key pressed into the dialog as it pops up does
    // not press it.
    pDialog->setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* pCancel = pDialog->findChild<QPushButton*>())
    {
        pCancel->setAutoDefault(false);
        pCancel->setDefault(false);
        pCancel->setFocusPolicy(Qt::NoFocus);
    }
    pDialog->setRange(0, nSteps);
    pDialog->setWindowModality(Qt::NonModal);
    pDialog->setAutoClose(false);
    pDialog->setAutoReset(false);
    pDialog->setMinimumDuration(nShowMs);
    return pDialog;
}

void CloseProgressDialog(QProgressDialog*& pDialog)
{
    if (!pDialog)
        return;
    pDialog->disconnect();
    pDialog->hide();
    pDialog->deleteLater();
    pDialog = nullptr;
}
