// The read-only text over the display frame while a text tab is shown: the document's
// font and colours, 8-bit text shown as Latin-1 up to its first zero byte.
#pragma once

#include <QTextEdit>

#include <cstdint>
#include <string>

struct SLogFont;

class CTextPanel : public QTextEdit
{
    Q_OBJECT

public:
    explicit CTextPanel(QWidget* pParent);

    // Font from the record (the face when installed, else the system's fixed font, at the
    // record's size), text and background colours with red in the low byte; empties the
    // panel.
    void ApplyFormat(const SLogFont& font, uint32_t nTextColour, uint32_t nBackColour);

    void Clear();

    // Appends text up to its first zero byte, without undo.
    void AppendText(const std::string& text);
};
