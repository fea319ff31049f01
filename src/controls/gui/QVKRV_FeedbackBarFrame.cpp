// The feedback bar: a glyph pane whose frame follows the mouse and a greyed caption.
#include "QVKRV_FeedbackBarFrame.h"

#include "QVControlPaint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>
#include <charconv>

#include "QVStd.h"

namespace qv {

namespace {

WideString FloatText(double p_dValue) {
    char aBuffer[64];
    const auto r = std::to_chars(aBuffer, aBuffer + sizeof aBuffer, p_dValue);
    return AsciiToWide(std::string_view(aBuffer, static_cast<std::size_t>(r.ptr - aBuffer)));
}

// A value's text: numbers in decimal, Booleans "Yes"/"No", texts as they are, objects by
// their class name.
WideString ValueText(const TQVFeedbackValue& p_vValue) {
    struct TVisitor {
        WideString operator()(int i) const { return IntToWide(i); }
        WideString operator()(long long i) const { return IntToWide(i); }
        WideString operator()(bool b) const { return b ? u"Yes" : u"No"; }
        WideString operator()(char16_t c) const { return WideString(1, c); }
        WideString operator()(double d) const { return FloatText(d); }
        WideString operator()(const std::string& s) const { return AnsiToWide(s); }
        WideString operator()(const WideString& ws) const { return ws; }
        WideString operator()(const char16_t* ws) const { return ws ? WideString(ws) : WideString(); }
        WideString operator()(const char* s) const { return s ? AnsiToWide(s) : WideString(); }
        WideString operator()(TQVClassName k) const { return AnsiToWide(k.m_sName); }
        WideString operator()(const Variant& v) const { return VariantToStr(v); }
        WideString operator()(TQVUnknownValue) const { return u"(?unknown type?)"; }
    };
    return std::visit(TVisitor{}, p_vValue);
}

// What a form that never set its callback tells.
void UnassignedFormData(WideString& p_wsFormName, WideString& p_wsData) {
    p_wsFormName = u"(unassigned)";
    p_wsData = u"(unassigned)";
}

bool IsText(const TQVFeedbackValue& p_vValue) {
    return std::holds_alternative<std::string>(p_vValue) || std::holds_alternative<WideString>(p_vValue) ||
           std::holds_alternative<const char16_t*>(p_vValue) || std::holds_alternative<const char*>(p_vValue);
}

}  // namespace

void SetFeedbackGlyphLook(QFrame* p_pGlyph, TQVFeedbackGlyphLook p_kLook) {
    switch (p_kLook) {
        case fglNormal: p_pGlyph->setFrameStyle(QFrame::Box | QFrame::Sunken); break;
        case fglHot: p_pGlyph->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
        case fglPressed: p_pGlyph->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    }
    p_pGlyph->setLineWidth(1);
}

TQVFeedbackGlyph::TQVFeedbackGlyph(QWidget* p_pParent) : QFrame(p_pParent) {
    setObjectName(QStringLiteral("rzspnFeedback"));
    setFixedSize(24, 20);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Send us your suggestions or report a defect"));
    setStatusTip(QStringLiteral("Feedback"));
    SetFeedbackGlyphLook(this, fglNormal);
}

bool TQVFeedbackGlyph::event(QEvent* p_pEvent) {
    const bool bClicked = FollowFeedbackGlyphMouse(this, p_pEvent);
    const bool bResult = QFrame::event(p_pEvent);
    if (bClicked) emit Clicked();
    return bResult;
}

// A speech bubble with three dots, drawn inside the pane's frame.
void TQVFeedbackGlyph::paintEvent(QPaintEvent* p_pEvent) {
    QFrame::paintEvent(p_pEvent);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(contentsRect()).adjusted(4, 3, -4, -6);
    QPainterPath oPath;
    oPath.addRoundedRect(r, 3, 3);
    QPainterPath oTail;
    oTail.moveTo(r.left() + 3, r.bottom() - 1);
    oTail.lineTo(r.left() + 2, r.bottom() + 4);
    oTail.lineTo(r.left() + 8, r.bottom() - 1);
    oTail.closeSubpath();
    p.setPen(QPen(QColor(40, 90, 160), 1));
    p.setBrush(QColor(250, 230, 140));
    p.drawPath(oPath.united(oTail));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(r.left() + 4 + i * (r.width() - 8) / 2, r.center().y()), 1.1, 1.1);
}

bool FollowFeedbackGlyphMouse(QFrame* p_pGlyph, QEvent* p_pEvent) {
    const auto* pMouse = dynamic_cast<const QMouseEvent*>(p_pEvent);
    switch (p_pEvent->type()) {
        case QEvent::Enter: SetFeedbackGlyphLook(p_pGlyph, fglHot); return false;
        case QEvent::Leave: SetFeedbackGlyphLook(p_pGlyph, fglNormal); return false;
        case QEvent::MouseButtonPress:
            if (pMouse && pMouse->button() == Qt::LeftButton) SetFeedbackGlyphLook(p_pGlyph, fglPressed);
            return false;
        case QEvent::MouseButtonRelease:
            if (!pMouse || pMouse->button() != Qt::LeftButton) return false;
            SetFeedbackGlyphLook(p_pGlyph, fglHot);
            return p_pGlyph->rect().contains(pMouse->position().toPoint());
        default: return false;
    }
}

TfraFeedbackBar::TfraFeedbackBar(QWidget* p_pParent) : QFrame(p_pParent) {
    setObjectName(QStringLiteral("fraFeedbackBar1"));
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(2, 3, 2, 1);
    pLayout->setSpacing(4);
    m_pGlyph = new TQVFeedbackGlyph(this);
    connect(m_pGlyph, &TQVFeedbackGlyph::Clicked, this, &TfraFeedbackBar::ShowFeedbackForm);
    m_pCaption = new QLabel(QStringLiteral("feedback"), this);
    m_pCaption->setObjectName(QStringLiteral("rzstpFeedback"));
    // A quiet grey, made dark enough to read on the bar (WCAG AA); the rule that moves a
    // colour away from another serves for text as for backgrounds.
    QPalette oPalette = m_pCaption->palette();
    oPalette.setColor(QPalette::WindowText, BackgroundForContrast(oPalette.color(QPalette::Dark),
                                                                  oPalette.color(QPalette::Window), c_dSmallTextContrast));
    m_pCaption->setPalette(oPalette);
    pLayout->addWidget(m_pGlyph);
    pLayout->addWidget(m_pCaption);
    pLayout->addStretch(1);
    m_pGetFeedbackFormData = &UnassignedFormData;
}

void TfraFeedbackBar::paintEvent(QPaintEvent* p_pEvent) {
    QFrame::paintEvent(p_pEvent);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 1, width() - 1, 1);
}

void TfraFeedbackBar::SetGetFeedbackFormData(TGetFeedbackFormDataMethod p_fMethod) {
    m_pGetFeedbackFormData = std::move(p_fMethod);
}

void TfraFeedbackBar::FeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    if (m_pGetFeedbackFormData)
        m_pGetFeedbackFormData(p_wsFormName, p_wsData);
    else
        UnassignedFormData(p_wsFormName, p_wsData);
}

void TfraFeedbackBar::ShowFeedbackForm() { ShowFeedbackFormFor(this, m_pGetFeedbackFormData); }

void TfraFeedbackBar::ShowFeedbackFormFor(QWidget* p_pOrigin, const TGetFeedbackFormDataMethod& p_fData) {
    WideString wsFormName, wsData;
    if (p_fData)
        p_fData(wsFormName, wsData);
    else
        UnassignedFormData(wsFormName, wsData);
    if (ShowFeedbackFormProc()) ShowFeedbackFormProc()(p_pOrigin->window(), wsFormName, wsData);
}

void TfraFeedbackBar::SetFeedbackGlyphPressed() { SetFeedbackGlyphLook(m_pGlyph, fglPressed); }
void TfraFeedbackBar::SetFeedbackGlyphHot() { SetFeedbackGlyphLook(m_pGlyph, fglHot); }
void TfraFeedbackBar::SetFeedbackGlyphReleased() { SetFeedbackGlyphLook(m_pGlyph, fglHot); }
void TfraFeedbackBar::SetFeedbackGlyphNormal() { SetFeedbackGlyphLook(m_pGlyph, fglNormal); }

WideString TfraFeedbackBar::BuildAdditionalDataString(std::initializer_list<TQVFeedbackValue> p_aValues) {
    WideString ws;
    bool bName = true;
    for (const TQVFeedbackValue& v : p_aValues) {
        if (bName) {
            if (!ws.empty()) ws += u"; ";
            ws += IsText(v) ? ValueText(v) : WideString(u"(!invalid type!)");
        } else {
            ws += u" = " + ValueText(v);
        }
        bName = !bName;
    }
    return ws;
}

TShowFeedbackFormProc& TfraFeedbackBar::ShowFeedbackFormProc() {
    static TShowFeedbackFormProc s_fProc;
    return s_fProc;
}

TGetFeedbackFormDataMethod FixedFeedbackFormData(WideString p_wsFormName) {
    return [wsName = std::move(p_wsFormName)](WideString& p_wsFormName, WideString& p_wsData) {
        p_wsFormName = wsName;
        p_wsData.clear();
    };
}

}  // namespace qv
