#include "TextPanel.h"

#include "TelvaneDoc.h"

#include <QFontDatabase>
#include <QTextCursor>

#include <cstring>

namespace
{

QColor ColourOf(uint32_t nColour)
{
    return QColor(static_cast<int>(nColour & 0xFF), static_cast<int>((nColour >> 8) & 0xFF),
                  static_cast<int>((nColour >> 16) & 0xFF));
}

QFont FontOf(const SLogFont& record)
{
    const QString face = QString::fromLatin1(
        record.faceName, static_cast<qsizetype>(strnlen(record.faceName, sizeof record.faceName)));
    QFont font = QFontDatabase::families().contains(face)
                     ? QFont(face)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The record's height is negative points; zero leaves the font's own size.
    if (record.height != 0)
        font.setPointSize(record.height < 0 ? -record.height : record.height);
    font.setBold(record.weight > 500);
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

} // namespace

CTextPanel::CTextPanel(QWidget* pParent) : QTextEdit(pParent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The texts are laid out in fixed columns (hex dump, 64-byte lines): never re-wrap them,
    // nor shrink the size the operator chose; a narrow panel scrolls sideways instead.
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setDocumentMargin(0);
}

void CTextPanel::ApplyFormat(const SLogFont& font, uint32_t nTextColour, uint32_t nBackColour)
{
    setFont(FontOf(font));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColourOf(nBackColour));
    colours.setColor(QPalette::Text, ColourOf(nTextColour));
    setPalette(colours);
    Clear();
}

void CTextPanel::Clear()
{
    clear();
}

void CTextPanel::AppendText(const std::string& text)
{
    const size_t nLength = strnlen(text.c_str(), text.size());
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromLatin1(text.data(), static_cast<qsizetype>(nLength)));
}
