// Small pieces the shell's dialogs share: text conversion between the system's wide text
// and Qt, and builders for the labelled controls the dialogs are made of.
#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QVBoxLayout>

#include "QVText.h"

namespace qv {

inline QString QS(WideStringView p_ws) { return QString::fromUtf16(p_ws.data(), static_cast<qsizetype>(p_ws.size())); }
inline WideString WS(const QString& p_s) { return p_s.toStdU16String(); }

// A control's help context for the What's-this popup (0: none), kept in this property of
// the control (also of an action, for its menu item in help mode).
inline constexpr const char* c_sHelpContextProperty = "qvHelpContext";
void SetHelpContext(QWidget* p_pWidget, int p_iHelpContext);
int HelpContext(const QWidget* p_pWidget);

// Controls named as the dialogs' code names them, so tests and the help texts find them.
QCheckBox* NamedCheck(const char* p_sName, const QString& p_sCaption, int p_iHelpContext = 0);
QRadioButton* NamedRadio(const char* p_sName, const QString& p_sCaption, int p_iHelpContext = 0);
QLineEdit* NamedEdit(const char* p_sName, int p_iHelpContext = 0);
// A label whose mnemonic moves the focus to p_pBuddy.
QLabel* LabelFor(const QString& p_sText, QWidget* p_pBuddy);
// A word-wrapped explanatory label in a smaller grey text, indented under its check box.
QLabel* NoteLabel(const QString& p_sText);
// A group box with a vertical layout.
QGroupBox* VGroup(const QString& p_sTitle, QVBoxLayout*& p_pLayout);

}  // namespace qv
