// The progress dialogs of the work the window does on a worker (a conversion, a decoding):
// not modal, since a modal one runs a nested event loop at each step, and cancelled only on
// purpose, by their button or Escape; Return, Enter or Space meant for something else never
// end an hour's work.
#pragma once

class QProgressDialog;
class QString;
class QWidget;

// Steps 0..nSteps; shown once the work has taken nShowMs.
QProgressDialog* MakeProgressDialog(QWidget* pParent, const QString& title, const QString& label,
                                    int nSteps, int nShowMs);

// Hides the dialog, lets it go and sets the pointer to null; nothing when it is null.
void CloseProgressDialog(QProgressDialog*& pDialog);
