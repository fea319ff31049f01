// The line numbers and text digits of the editors on a dialog, as its picture shows them.
#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>
#include <vector>

namespace qv::test {

// Gives every editor on p_oDialog a few lines, the second of them digits, numbered from 120.
void FillEditorsWithDigits(QWidget& p_oDialog);

// For each editor shown on p_oDialog with room for three lines: the box of the line
// number's ink in the gutter and of the text digits' ink on the digits' line, both in
// p_oPicture (the dialog's picture); empty when nothing is drawn there.
struct TEditorDigits {
    QRect m_oNumber;
    QRect m_oDigits;
};
std::vector<TEditorDigits> EditorDigitsOn(const QWidget& p_oDialog, const QImage& p_oPicture);

}  // namespace qv::test
