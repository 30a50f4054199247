// Answers every message box that comes up while it lives (as an operator pressing OK
// would) and keeps the text of the last one.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

class CMessageBoxAnswerer
{
public:
    CMessageBoxAnswerer()
    {
        QObject::connect(&m_Poll, &QTimer::timeout,
                         [this]
                         {
                             if (auto* pBox =
                                     qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                             {
                                 m_Text = pBox->text();
                                 pBox->accept();
                             }
                         });
        m_Poll.start(20);
    }

    const QString& Text() const { return m_Text; }

private:
    QTimer m_Poll;
    QString m_Text;
};
