/*
 * Keeps each message as one list row, time and text joined in a single string, so that Texts can
 * cut the time off again by its fixed width.
 */
#include "MessageLog.h"

#include <QDateTime>

namespace
{

// Eight characters of time plus two spaces; it must match what Add puts in front.
constexpr int kTimeWidth = 10; // "HH:MM:SS" and two spaces

} // namespace

CMessageLog::CMessageLog(QWidget* pParent) : QListWidget(pParent)
{
    setObjectName(QStringLiteral("messageLog"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(true);
    setUniformItemSizes(false);
    setMinimumHeight(fontMetrics().lineSpacing() * 2);
}

void CMessageLog::Add(const QString& text)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HH:mm:ss"));
    addItem(time + QStringLiteral("  ") + text);
    // takeItem gives up ownership of the oldest row, so it is deleted here.
    while (count() > kMaxMessages)
        delete takeItem(0);
    scrollToBottom();
}

QSize CMessageLog::sizeHint() const
{
    return {QListWidget::sizeHint().width(), fontMetrics().lineSpacing() * 4 + 2 * frameWidth()};
}

QStringList CMessageLog::Texts() const
{
    QStringList texts;
    for (int n = 0; n < count(); ++n)
        texts << item(n)->text().mid(kTimeWidth);
    return texts;
}
