// The window's message area: every message the receiver gives the operator (recordings
// that cannot be played, log failures, sound-card problems, the end of a recording), in
// full and with its UTC time, newest last. Menu hints and later messages do not hide it.
#pragma once

#include <QListWidget>

class CMessageLog : public QListWidget
{
    Q_OBJECT

public:
    // Old messages go once this many are kept.
    static constexpr int kMaxMessages = 1000;

    explicit CMessageLog(QWidget* pParent = nullptr);

    // Adds "HH:MM:SS  text" (UTC) and shows it.
    void Add(const QString& text);
    // Four lines high: the form keeps most of the window.
    QSize sizeHint() const override;
    // The messages' texts without their times, oldest first.
    QStringList Texts() const;
};
