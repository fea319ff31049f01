// TQVPanel: the panel properties the caption panel and the gradient title share (caption,
// colour, caption alignment, bevels and border); each draws itself in its own way.
#pragma once
#include <QWidget>

#include "QVColors.h"
#include "QVStoreAndRepaint.h"

namespace qv {

// Both enums are unscoped, so their names are visible throughout namespace qv and no other
// unscoped enum there can reuse them.
enum TPanelBevel { bvNone,
                   bvLowered,
                   bvRaised,
                   bvSpace };
enum TAlignment { taLeftJustify,
                  taRightJustify,
                  taCenter };

// Holds the shared values and their defaults but has no paint code of its own; a derived panel
// reads the getters when it draws.
class TQVPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQVPanel(QWidget* p_pParent = nullptr) : QWidget(p_pParent) {}

    QString Caption() const { return m_sCaption; }
    void SetCaption(const QString& p_sValue) { Store(m_sCaption, p_sValue); }
    TColor Color() const { return m_tColor; }
    void SetColor(TColor p_tValue) { Store(m_tColor, p_tValue); }
    TAlignment Alignment() const { return m_kAlignment; }
    void SetAlignment(TAlignment p_kValue) { Store(m_kAlignment, p_kValue); }
    TPanelBevel BevelOuter() const { return m_kBevelOuter; }
    void SetBevelOuter(TPanelBevel p_kValue) { Store(m_kBevelOuter, p_kValue); }
    TPanelBevel BevelInner() const { return m_kBevelInner; }
    void SetBevelInner(TPanelBevel p_kValue) { Store(m_kBevelInner, p_kValue); }
    int BevelWidth() const { return m_iBevelWidth; }
    void SetBevelWidth(int p_iValue) { Store(m_iBevelWidth, p_iValue); }
    int BorderWidth() const { return m_iBorderWidth; }
    void SetBorderWidth(int p_iValue) { Store(m_iBorderWidth, p_iValue); }

private:
    // T is deduced from both arguments, so the field and the new value must have exactly the same
    // type. The setters differ only in the field they pass.
    template <typename T>
    void Store(T& p_oField, const T& p_oValue) {
        StoreAndRepaint(*this, p_oField, p_oValue);
    }

    // These defaults are set in place and do not pass through Store. A derived class that needs
    // others calls the setters in its constructor.
    QString m_sCaption;
    TColor m_tColor = clBtnFace;
    TAlignment m_kAlignment = taCenter;
    TPanelBevel m_kBevelOuter = bvRaised;
    TPanelBevel m_kBevelInner = bvNone;
    int m_iBevelWidth = 1;
    int m_iBorderWidth = 0;
};

}  // namespace qv
