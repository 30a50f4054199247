/*
 * Builds the labels with their names, frames and alignment; the parent widget owns them.
 */
#include "ReadoutLabels.h"

#include <QLabel>

QLabel* MakeReadout(QWidget* pParent, const char* pszName, const char* pszText, int nChars)
{
    auto* pLabel = new QLabel(QString::fromLatin1(pszText), pParent);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    pLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // With a zero 10 pixels wide, 6 characters give 6 * 10 + 8 = 68 pixels.
    pLabel->setMinimumWidth(pLabel->fontMetrics().horizontalAdvance(QLatin1Char('0')) * nChars + 8);
    return pLabel;
}

QLabel* MakeCaption(QWidget* pParent, const char* pszText, QWidget* pBuddy)
{
    auto* pCaption = new QLabel(QString::fromLatin1(pszText), pParent);
    // With a buddy set, an ampersand in pszText marks a shortcut key.
    pCaption->setBuddy(pBuddy);
    pCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pCaption;
}
