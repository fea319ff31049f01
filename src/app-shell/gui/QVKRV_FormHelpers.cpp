#include "QVKRV_FormHelpers.h"

#include <QVariant>

#include "QVControlPaint.h"

namespace qv {

void SetHelpContext(QWidget* p_pWidget, int p_iHelpContext) {
    p_pWidget->setProperty(c_sHelpContextProperty, p_iHelpContext);
}

int HelpContext(const QWidget* p_pWidget) {
    return p_pWidget ? p_pWidget->property(c_sHelpContextProperty).toInt() : 0;
}

QCheckBox* NamedCheck(const char* p_sName, const QString& p_sCaption, int p_iHelpContext) {
    auto* pCheck = new QCheckBox(p_sCaption);
    pCheck->setObjectName(p_sName);
    SetHelpContext(pCheck, p_iHelpContext);
    return pCheck;
}

QRadioButton* NamedRadio(const char* p_sName, const QString& p_sCaption, int p_iHelpContext) {
    auto* pRadio = new QRadioButton(p_sCaption);
    pRadio->setObjectName(p_sName);
    SetHelpContext(pRadio, p_iHelpContext);
    return pRadio;
}

QLineEdit* NamedEdit(const char* p_sName, int p_iHelpContext) {
    auto* pEdit = new QLineEdit;
    pEdit->setObjectName(p_sName);
    SetHelpContext(pEdit, p_iHelpContext);
    return pEdit;
}

QLabel* LabelFor(const QString& p_sText, QWidget* p_pBuddy) {
    auto* pLabel = new QLabel(p_sText);
    pLabel->setBuddy(p_pBuddy);
    return pLabel;
}

QLabel* NoteLabel(const QString& p_sText) {
    auto* pLabel = new QLabel(p_sText);
    pLabel->setWordWrap(true);
    pLabel->setContentsMargins(20, 0, 0, 4);
    // Its height follows from the width it gets: a wrapped note asked for the height of its
    // narrow hint instead, which left gaps between a page's lines and made pages taller
    // than a laptop screen.
    QSizePolicy oPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    oPolicy.setHeightForWidth(true);
    pLabel->setSizePolicy(oPolicy);
    QPalette oPalette = pLabel->palette();
    // A quieter grey than the labels', made dark enough to read on the form (WCAG AA).
    oPalette.setColor(QPalette::WindowText,
                      BackgroundForContrast(oPalette.color(QPalette::Disabled, QPalette::WindowText).darker(130),
                                            oPalette.color(QPalette::Window), c_dSmallTextContrast));
    pLabel->setPalette(oPalette);
    return pLabel;
}

QGroupBox* VGroup(const QString& p_sTitle, QVBoxLayout*& p_pLayout) {
    auto* pGroup = new QGroupBox(p_sTitle);
    p_pLayout = new QVBoxLayout(pGroup);
    return pGroup;
}

}  // namespace qv
