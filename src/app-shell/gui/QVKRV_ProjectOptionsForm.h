// TfrmProjectOptions: edits the current project's options in place (object kinds, include
// and exclude masks, data preservation); with "Set as Default" the same values become the
// stored default project options. While "All" is checked the kind boxes show checked and
// disabled and remember their own state underneath.
#pragma once
#include "QVDialog.h"
#include <array>
#include <functional>

#include "QVText.h"

class QCheckBox;
class QListWidget;

namespace qv {

class TProjectOptions;
class TfraFeedbackBar;

class TfrmProjectOptions : public TQVDialog {
    Q_OBJECT
public:
    // Asks for a name or mask: (title, prompt) in, the text out; an empty text adds nothing.
    using TPrompt = std::function<WideString(const QString&, const QString&)>;

    explicit TfrmProjectOptions(QWidget* p_pParent = nullptr);

    void SetPrompt(TPrompt p_fPrompt) { m_fPrompt = std::move(p_fPrompt); }

    // The steps of a showing: "Set as Default" unchecked, the current project's options loaded.
    void PrepareShow();
    void LoadProjectOptionsToForm(const TProjectOptions& p_oOptions);
    void SaveFormToProjectOptions(TProjectOptions& p_oOptions) const;
    // The OK button: validates, stores into the current project (and the defaults), closes.
    // False when the values were refused.
    bool ConfirmChanges();

    TfraFeedbackBar* fraFeedbackBar1 = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    static constexpr int c_iKinds = 9;
    QWidget* KindsGroup();
    QWidget* MaskGroup(const QString& p_sTitle, const char* p_sList, const QString& p_sPromptTitle, QListWidget*& p_pList);
    void OnAllClicked();
    void SetAllKindBoxesEnabled(bool p_bAll);
    bool ValidateForm() const;

    TPrompt m_fPrompt;
    bool m_bInternalEvent = false;
    QCheckBox* m_pAll = nullptr;
    std::array<QCheckBox*, c_iKinds> m_apKinds{};
    // The remembered state of each kind box while "All" is checked (the boxes' Tag).
    std::array<bool, c_iKinds> m_abTags{};
    QListWidget* m_pInclude = nullptr;
    QListWidget* m_pExclude = nullptr;
    QCheckBox* m_pDoNotPreserveData = nullptr;
    QCheckBox* m_pSetAsDefaults = nullptr;
};

}  // namespace qv
