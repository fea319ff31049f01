// TQVDialog: what every dialog of the program shares: its code name and title, the content
// in a scroll area above the feedback bar, the window-position saver, and the placement
// that keeps it inside the available area of the screen its owner is on.
#pragma once
#include <QDialog>
#include <QRect>
#include <QScrollArea>

#include "QVKRV_FeedbackBarFrame.h"
#include "QVText.h"

class QLayout;

namespace qv {

class TSaveFormPos;

// A scroll area that asks for the whole of its content's size, so that it scrolls only
// when the screen cannot give that much, and that can shrink to a few lines.
class TQVContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TQVContentScrollArea(QWidget* p_pParent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The least room that shows the whole content without scrolling when it is about
    // p_iWidth wide (wrapped text grows taller as the width shrinks).
    QSize ScrollFreeSize(int p_iWidth) const;
};

// Always holds: each time the dialog is shown it lies wholly inside the available area of
// its owner's screen (the primary screen without an owner) and is no larger than it; a
// dialog with no stored place opens centred over its owner.
class TQVDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's code name (tests and the help texts find it by it) and its title.
    TQVDialog(QWidget* p_pParent, const char* p_sObjectName, const QString& p_sTitle);

    // Makes p_pContent the dialog's controls, in a scroll area, with p_pButtons (may be
    // null) under it outside the scroll area so that they always show, and, when p_fData is
    // given, the feedback bar under both along the bottom edge. Call once, before showing.
    TfraFeedbackBar* SetContent(QLayout* p_pContent, QLayout* p_pButtons, TGetFeedbackFormDataMethod p_fData);
    // The same without a scroll area, for a dialog whose content scrolls by itself (a list,
    // an editor) or arranges its own status bar.
    TfraFeedbackBar* SetPlainContent(QLayout* p_pContent, TGetFeedbackFormDataMethod p_fData);

    // A window-position saver under p_wsKey (off when p_bEnabled is false), restoring the
    // stored place now.
    TSaveFormPos* KeepPosition(const WideString& p_wsKey, bool p_bEnabled = true);
    // The dialog keeps the size its layout asks for (the user cannot size it), bounded by
    // the screen.
    void SetFixedToContent(bool p_b = true) { m_bFixedToContent = p_b; }

    // Places the dialog as on showing: inside the owner's screen, centred over the owner
    // unless its saver restored a stored place.
    void PlaceOnOwnerScreen();
    // The available area of the screen the owner is on (the dialog's own, else primary).
    QRect OwnerScreenArea() const;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    // The size the dialog opens at: its designed size, or its content's own size where the
    // designed one would make the content scroll, as far as p_oRoom allows, with room for
    // the scroll bar that a cut side brings.
    QSize OpeningSize(const QSize& p_oRoom) const;

    TSaveFormPos* m_pSaver = nullptr;
    TQVContentScrollArea* m_pScroll = nullptr;
    bool m_bFixedToContent = false;
    // Once shown, the dialog keeps where the user left it (moved inside the screen).
    bool m_bPlacedBefore = false;
};

// Centres p_oRect over p_oOwner and moves (and shrinks) it into p_oArea.
QRect PlaceOverOwner(const QRect& p_oRect, const QRect& p_oOwner, const QRect& p_oArea);

}  // namespace qv
