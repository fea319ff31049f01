// The shell's small information dialogs: the about box with its system information, the
// upgrade warnings of a new program version and the list of objects a comparison left out.
#pragma once
#include "QVDialog.h"
#include <functional>
#include <vector>

#include "MSSQLVersions.h"
#include "QVText.h"

class QListWidget;
class QTextEdit;

namespace qv {

class TUrlLabel;

class TfraFeedbackBar;

// The installed SQL client library versions, one a line; "(none)" for an empty list.
WideString SQLClientVersionsText(const TMSSQLVersions& p_oVersions);

class TfrmAbout : public TQVDialog {
    Q_OBJECT
public:
    // Detects the installed SQL client libraries; without one set, none are installed.
    using TClientDetection = std::function<TMSSQLVersions()>;

    explicit TfrmAbout(QWidget* p_pParent = nullptr);
    void SetClientDetection(TClientDetection p_fDetect) { m_fDetect = std::move(p_fDetect); }
    // The "System Info" button: the detected libraries in a message.
    void ShowSystemInfo();

    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    // The link to the maker's web site.
    TUrlLabel* WebLink() const { return m_pWebLink; }

private:
    TClientDetection m_fDetect;
    TUrlLabel* m_pWebLink = nullptr;
};

class TfrmUpgradeWarnings : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmUpgradeWarnings(QWidget* p_pParent = nullptr);
    // Shows the texts separated by an empty line each.
    void SetUpMessages(const std::vector<WideString>& p_oMessages);
    bool IsShowFormNeeded() const { return m_bShow; }
    QString MessagesText() const;

private:
    QTextEdit* m_pMessages = nullptr;
    bool m_bShow = false;
};

class TfrmObjectsExcluded : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmObjectsExcluded(QWidget* p_pParent = nullptr);
    QListWidget* List() const { return m_pList; }
    void SetObjects(const std::vector<WideString>& p_oNames);

private:
    QListWidget* m_pList = nullptr;
};

}  // namespace qv
