// The program's file dialogs open wide enough to show each file's name, size, type and
// date, as far as the screen allows.
#pragma once

class QFileDialog;

namespace qv {

// Shows p_oDialog's files in detail, each column (size, type, date) as wide as its values
// need and the name taking what is left, and sizes the dialog so that a name of some forty
// characters still shows beside them, bounded by the available area of the screen the
// dialog's owner is on. Call before exec(); it changes nothing of a desktop's own dialog.
void FitFileDialogColumns(QFileDialog& p_oDialog);

}  // namespace qv
