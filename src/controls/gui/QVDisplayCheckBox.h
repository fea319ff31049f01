// TQVDisplayCheckBox: shows a state as a check box with a caption (checked, unchecked, or
// undecided as a question mark) and never reacts to the mouse or keyboard: the program sets
// the value it displays.
#pragma once
#include <QWidget>

#include "QVCheckBoxGlyph.h"
#include "QVColors.h"
#include "QVPanel.h"
#include "QVStoreAndRepaint.h"

namespace qv {

class TQVDisplayCheckBox : public QWidget {
    Q_OBJECT
public:
    explicit TQVDisplayCheckBox(QWidget* p_pParent = nullptr);

    QString Caption() const { return m_sCaption; }
    void SetCaption(const QString& p_sValue) { Store(m_sCaption, p_sValue); }
    TCheckedState CheckedState() const { return m_kCheckedState; }
    void SetCheckedState(TCheckedState p_kValue) { Store(m_kCheckedState, p_kValue); }
    bool Transparent() const { return m_bTransparent; }
    void SetTransparent(bool p_bValue) { Store(m_bTransparent, p_bValue); }
    bool WordWrap() const { return m_bWordWrap; }
    void SetWordWrap(bool p_bValue) { Store(m_bWordWrap, p_bValue); }
    TAlignment Alignment() const { return m_kAlignment; }
    void SetAlignment(TAlignment p_kValue) { Store(m_kAlignment, p_kValue); }
    TQVTextLayout TextLayout() const { return m_kLayout; }
    void SetTextLayout(TQVTextLayout p_kValue) { Store(m_kLayout, p_kValue); }
    bool ShowAccelChar() const { return m_bShowAccelChar; }
    void SetShowAccelChar(bool p_bValue) { Store(m_bShowAccelChar, p_bValue); }
    TColor Color() const { return m_tColor; }
    void SetColor(TColor p_tValue) { Store(m_tColor, p_tValue); }

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void changeEvent(QEvent* p_pEvent) override;

private:
    template <typename T>
    void Store(T& p_oField, const T& p_oValue) {
        StoreAndRepaint(*this, p_oField, p_oValue);
    }

    QString m_sCaption;
    TCheckedState m_kCheckedState = csChecked;
    bool m_bTransparent = false;
    bool m_bWordWrap = false;
    TAlignment m_kAlignment = taLeftJustify;
    TQVTextLayout m_kLayout = tlTop;
    bool m_bShowAccelChar = false;
    TColor m_tColor = clBtnFace;
};

}  // namespace qv
