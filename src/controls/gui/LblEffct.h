// TLabelEffect: a label drawn with a highlight and a shadow copy of its caption behind the
// text, optionally rotated, optionally behaving like a push button (sunken while pressed).
#pragma once
#include <QWidget>

#include "QVLabelEffectStyle.h"
#include "QVPanel.h"

namespace qv {

// Holds the caption, background and alignment itself and leaves depths, directions, colours,
// scheme, angle and button mode to its TLabelEffectStyle. Each style setter hands its value to
// that object and passes the returned flag to Changed, which schedules a repaint only when
// something changed. Painting and the mouse handlers read the same style object.
class TLabelEffect : public QWidget {
    Q_OBJECT
public:
    explicit TLabelEffect(QWidget* p_pParent = nullptr);

    // Read-only on purpose of repainting: a change made past the setters below would not reach
    // update().
    const TLabelEffectStyle& Style() const { return m_kStyle; }
    QString Caption() const { return m_sCaption; }
    void SetCaption(const QString& p_sValue);
    bool Transparent() const { return m_bTransparent; }
    void SetTransparent(bool p_bValue);
    TColor Color() const { return m_tColor; }
    void SetColor(TColor p_tValue);
    // Left alignment whenever the label is rotated.
    TAlignment Alignment() const { return m_kStyle.ForcesLeftAlignment() ? taLeftJustify : m_kAlignment; }
    void SetAlignment(TAlignment p_kValue);

    void SetDepthHighlight(int p_iValue) { Changed(m_kStyle.SetDepthHighlight(p_iValue)); }
    void SetDepthShadow(int p_iValue) { Changed(m_kStyle.SetDepthShadow(p_iValue)); }
    void SetDirectionHighlight(TEffectDirection p_kValue) { Changed(m_kStyle.SetDirectionHighlight(p_kValue)); }
    void SetDirectionShadow(TEffectDirection p_kValue) { Changed(m_kStyle.SetDirectionShadow(p_kValue)); }
    void SetColourHighlight(TColor p_tValue) { Changed(m_kStyle.SetColourHighlight(p_tValue)); }
    void SetColourShadow(TColor p_tValue) { Changed(m_kStyle.SetColourShadow(p_tValue)); }
    void SetEffectStyle(TEffectStyle p_kValue) { Changed(m_kStyle.SetEffectStyle(p_kValue)); }
    void SetColourScheme(TColourScheme p_kValue) { Changed(m_kStyle.SetColourScheme(p_kValue)); }
    void SetAsButton(bool p_bValue) { Changed(m_kStyle.SetAsButton(p_bValue)); }
    void SetAngle(int p_iValue) { Changed(m_kStyle.SetAngle(p_iValue)); }

signals:
    // Emitted when the left button is released inside the label, whether or not it behaves as a
    // button.
    void Clicked();

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void mousePressEvent(QMouseEvent* p_pEvent) override;
    void mouseMoveEvent(QMouseEvent* p_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;

private:
    void Changed(bool p_bChanged) {
        // update() only queues a paint, so several setters called in a row normally cost one
        // repaint.
        if (p_bChanged) update();
    }
    bool InsideClient(const QPoint& p_kPoint) const;

    TLabelEffectStyle m_kStyle;
    QString m_sCaption;
    bool m_bTransparent = true;
    // Used only while m_bTransparent is false.
    TColor m_tColor = clBtnFace;
    // Kept while Alignment() forces left, so the chosen value applies again once the style stops
    // forcing it.
    TAlignment m_kAlignment = taLeftJustify;
};

}  // namespace qv
