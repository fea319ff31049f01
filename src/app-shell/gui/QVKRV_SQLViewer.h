// The read-only SQL editor control as the shell's dialogs use it. Kept in a unit of its own:
// the editor's and the small controls' colour constants cannot share one unit.
#pragma once
#include "QVText.h"

class QWidget;

namespace qv {

class TQVEdit;

TQVEdit* CreateSQLViewer(const char* p_sName);
// Shows the text with its first line numbered p_iTopLine.
void ShowSQLText(TQVEdit* p_pViewer, const WideString& p_wsText, int p_iTopLine);
// Copies the selection, or everything when nothing is selected.
void CopySQLText(TQVEdit* p_pViewer);
WideString SQLViewerText(const TQVEdit* p_pViewer);
int SQLViewerTopLine(const TQVEdit* p_pViewer);
QWidget* AsWidget(TQVEdit* p_pViewer);

}  // namespace qv
