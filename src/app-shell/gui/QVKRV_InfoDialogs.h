// The shell's small information dialogs: the about box with its system information, the
// upgrade warnings of a new program version and the list of objects a comparison left out.
#pragma once
#include "QVDialog.h"
#include <QTimer>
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
// Of those, the server versions whose databases can be scripted (read from their catalog):
// SQL Server 2014 and later releases and the servers that are no numbered release (Azure
// SQL Database); "(none)" when none is left.
WideString ScriptableVersionsText(const TMSSQLVersions& p_oVersions);
// The system information: the program's version, the client libraries it uses with their
// versions (p_wsLibraries, parts separated by "; "; empty when none is installed) and the
// server versions database scripting supports.
WideString SystemInformationText(const WideString& p_wsLibraries, const TMSSQLVersions& p_oVersions);

// The about box's animation: a black panel playing its 60 frames in a loop, drawn by the
// program itself. It plays from its creation; while it is hidden its clock rests, so the
// about box, which lives for the whole run, costs nothing until it shows again.
class TAboutAnimation : public QWidget {
public:
    static constexpr int c_iFrames = 60;
    static constexpr int c_iFrameMilliseconds = 50;

    explicit TAboutAnimation(QWidget* p_pParent = nullptr);
    int Frame() const { return m_iFrame; }
    bool Playing() const { return m_bPlaying; }
    // The frame clock runs: playing and shown.
    bool Ticking() const { return m_oClock.isActive(); }
    // Frame p_iFrame (taken modulo c_iFrames) at the given size.
    static QImage FrameImage(int p_iFrame, const QSize& p_oSize);

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void showEvent(QShowEvent* p_pEvent) override;
    void hideEvent(QHideEvent* p_pEvent) override;

private:
    QTimer m_oClock;
    int m_iFrame = 0;
    bool m_bPlaying = true;
};

class TfrmAbout : public TQVDialog {
    Q_OBJECT
public:
    // Detects the installed SQL client libraries; without one set, none are installed.
    using TClientDetection = std::function<TMSSQLVersions()>;
    // The client libraries in use and their versions; empty when none is installed.
    using TLibraryDescription = std::function<WideString()>;

    explicit TfrmAbout(QWidget* p_pParent = nullptr);
    void SetClientDetection(TClientDetection p_fDetect) { m_fDetect = std::move(p_fDetect); }
    void SetLibraryDescription(TLibraryDescription p_fDescribe) { m_fDescribe = std::move(p_fDescribe); }
    // The "System Info" button: the detected libraries in a message.
    void ShowSystemInfo();

    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    // The link to the maker's web site.
    TUrlLabel* WebLink() const { return m_pWebLink; }

private:
    TClientDetection m_fDetect;
    TLibraryDescription m_fDescribe;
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
