/*
 * Wraps the editor control in free functions, so that a dialog can create, fill and read it
 * through a forward-declared class alone.
 */
#include "QVKRV_SQLViewer.h"

#include "QVEditObjects.h"

namespace qv {

// The editor is returned without a parent, so the caller has to place it in a widget or delete it.
TQVEdit* CreateSQLViewer(const char* p_sName) {
    auto* pEditor = new TQVEdit;
    pEditor->setObjectName(QString::fromLatin1(p_sName));
    pEditor->SetReadOnly(true);
    // Room for five line-number digits at the text's height.
    pEditor->SetGutterWidth(45);
    return pEditor;
}

void ShowSQLText(TQVEdit* p_pViewer, const WideString& p_wsText, int p_iTopLine) {
    p_pViewer->SetText(p_wsText);
    p_pViewer->SetTopLineNumber(p_iTopLine);
}

void CopySQLText(TQVEdit* p_pViewer) {
    if (p_pViewer->SelText().empty()) p_pViewer->SelectAll();
    p_pViewer->CopyToClipboard();
}

WideString SQLViewerText(const TQVEdit* p_pViewer) { return p_pViewer->Text(); }
int SQLViewerTopLine(const TQVEdit* p_pViewer) { return p_pViewer->TopLineNumber(); }
// The conversion needs the editor's full type, which is known in this unit.
QWidget* AsWidget(TQVEdit* p_pViewer) { return p_pViewer; }

}  // namespace qv
