/*
 * Puts known digits into the editors of a dialog, then finds in a picture of that dialog the boxes
 * their ink covers. The caller fills first, draws the picture next and measures last. Measuring
 * counts on the digits being the second visible line and on picture pixels matching the dialog's
 * coordinates.
 */
#include "EditorDigits.h"

#include "QVEditObjects.h"

namespace qv::test {

namespace {

// The box around the pixels of the area that are not p_kBack.
QRect InkBox(const QImage& p_oImage, const QRect& p_oArea, QRgb p_kBack) {
    // Starts out null, and a null rectangle united with a pixel is that pixel, so an area without
    // ink gives an empty box.
    QRect oBox;
    const QRect oArea = p_oArea & p_oImage.rect();
    for (int y = oArea.top(); y <= oArea.bottom(); ++y)
        for (int x = oArea.left(); x <= oArea.right(); ++x)
            if (p_oImage.pixel(x, y) != p_kBack) oBox |= QRect(x, y, 1, 1);
    return oBox;
}

}  // namespace

void FillEditorsWithDigits(QWidget& p_oDialog) {
    for (TQVEdit* pEdit : p_oDialog.findChildren<TQVEdit*>()) {
        pEdit->SetText(u"x\r\n0123456789\r\nx\r\nx");
        pEdit->SetTopLineNumber(120);
    }
}

std::vector<TEditorDigits> EditorDigitsOn(const QWidget& p_oDialog, const QImage& p_oPicture) {
    std::vector<TEditorDigits> a;
    for (const TQVEdit* pEdit : p_oDialog.findChildren<TQVEdit*>()) {
        const int h = pEdit->Metrics().m_iLineHeight, g = pEdit->GutterWidth();
        if (!pEdit->isVisibleTo(&p_oDialog) || pEdit->viewport()->height() < 3 * h) continue;
        const QPoint oAt = pEdit->viewport()->mapTo(&p_oDialog, QPoint());
        // The gutter is measured against the button colour and the text against the base colour;
        // any other pixel counts as ink.
        const QRgb kFace = pEdit->palette().color(QPalette::Button).rgb();
        const QRgb kBase = pEdit->palette().color(QPalette::Base).rgb();
        // The second line: away from the caret on the first.
        a.push_back({InkBox(p_oPicture, QRect(oAt.x(), oAt.y() + h, g, h), kFace),
                     InkBox(p_oPicture, QRect(oAt.x() + g + 2, oAt.y() + h, 12 * pEdit->Metrics().m_iAvgCharWidth, h), kBase)});
    }
    return a;
}

}  // namespace qv::test
