// The form's read-outs and their captions, one look for the view's controls and the beacon
// panel alike.
#pragma once

class QLabel;
class QWidget;

// A sunken read-out named pszName, holding pszText, wide enough for nChars characters.
QLabel* MakeReadout(QWidget* pParent, const char* pszName, const char* pszText, int nChars);

// A caption, right-aligned, for the read-out beside it.
QLabel* MakeCaption(QWidget* pParent, const char* pszText, QWidget* pBuddy);
