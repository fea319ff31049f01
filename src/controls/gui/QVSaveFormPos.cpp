/*
 * Keeps a form's place between runs as decimal text values under one registry key of the current
 * user. A saver is a child of its form and watches the form's events: Hide leads to SaveState,
 * while Loaded leads to RestoreState. Restoring reads the numbers, sets the geometry, has
 * KeepOnScreen correct it and only then applies the window state. The enabled flag gates Loaded
 * and SaveState, and the key must be set before either runs, since both directions build their
 * path from it.
 */
#include "QVSaveFormPos.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "QVKeyStore.h"
#include "QVRegistry.h"

namespace qv {

namespace {

// Values are decimal text; a missing or non-numeric value reads as 0.
int ReadNumber(TQVRegistry& p_oReg, const char16_t* p_wsName) {
    WideString ws;
    try {
        // The exception is caught for each value, so one failed read gives 0 and the caller still
        // gets the others.
        ws = p_oReg.ReadRegDefault(p_wsName, u"0");
    } catch (const std::exception&) {
        return 0;
    }
    // toInt accepts only a text that is a number as a whole: "640" gives 640, "640px" gives 0.
    bool bOk = false;
    const int iValue = QString::fromStdU16String(ws).toInt(&bOk, 10);
    return bOk ? iValue : 0;
}

// Gives the key exactly one added leading backslash when it has none: "Software\X" becomes
// "\Software\X", and an empty key becomes "\" alone.
WideString KeyPath(const WideString& p_wsKey) {
    return !p_wsKey.empty() && p_wsKey.front() == u'\\' ? p_wsKey : u"\\" + p_wsKey;
}

// Equal minimum and maximum sizes mean that the user cannot resize the form, as does the
// fixed-size dialog hint.
bool IsSizeable(const QWidget& p_oForm) {
    return p_oForm.minimumSize() != p_oForm.maximumSize() &&
           !(p_oForm.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}

// With no screen at all a 1024 x 768 area stands in, so callers always get a usable rectangle.
QRect AvailableArea(const QWidget& p_oForm) {
    QScreen* pScreen = p_oForm.screen() != nullptr ? p_oForm.screen() : QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Shrinking comes first, since a rectangle larger than the area could not fit by moving. The left
// and top edges are checked last and so have the final say. Example: in an area 1920 wide starting
// at 0, a rectangle at left 1800 with width 400 ends at 2199; its right edge moves to 1919, which
// puts its left at 1520.
QRect MoveRectInto(const QRect& p_oRect, const QRect& p_oArea) {
    QRect o = p_oRect;
    if (o.width() > p_oArea.width()) o.setWidth(p_oArea.width());
    if (o.height() > p_oArea.height()) o.setHeight(p_oArea.height());
    if (o.right() > p_oArea.right()) o.moveRight(p_oArea.right());
    if (o.bottom() > p_oArea.bottom()) o.moveBottom(p_oArea.bottom());
    if (o.left() < p_oArea.left()) o.moveLeft(p_oArea.left());
    if (o.top() < p_oArea.top()) o.moveTop(p_oArea.top());
    return o;
}

TSaveFormPos::TSaveFormPos(QWidget* p_pForm) : QObject(p_pForm), m_pForm(p_pForm) {
    setObjectName(QString::fromLatin1(c_sComponentName));
    p_pForm->installEventFilter(this);
}

TSaveFormPos::~TSaveFormPos() {
    // The form is being destroyed: its window goes with it.
    if (m_pForm && m_pForm->isVisible()) SaveState();
}

// Only direct children are searched, which is enough because the constructor makes the saver a
// child of the form itself.
QList<TSaveFormPos*> TSaveFormPos::AllSavers() {
    QList<TSaveFormPos*> aSavers;
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        aSavers += pWidget->findChildren<TSaveFormPos*>(QString::fromLatin1(c_sComponentName),
                                                        Qt::FindDirectChildrenOnly);
    return aSavers;
}

void TSaveFormPos::ForgetAllPositions() {
    for (TSaveFormPos* pSaver : AllSavers()) {
        // Switched off before the key is deleted, so that hiding the form later does not write the
        // place again.
        pSaver->SetEnabled(false);
        try {
            TKeyStore oStore;
            oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
            oStore.DeleteTree(KeyPath(pSaver->RegistryKey()));
        } catch (const std::exception&) {
            // A key that cannot be deleted is ignored: the saver is off all the same.
        }
    }
}

bool TSaveFormPos::eventFilter(QObject* p_pWatched, QEvent* p_pEvent) {
    // The window going away (hidden, closed with the program) is when its place is kept.
    if (p_pWatched == m_pForm && p_pEvent->type() == QEvent::Hide && !m_pForm->isMinimized()) SaveState();
    // Returning false lets the form handle the event as usual.
    return false;
}

// Key and flag are set before Loaded, which uses both. The form owns the returned saver, so the
// caller must not keep it beyond the form's life.
TSaveFormPos* TSaveFormPos::Attach(QWidget* p_pForm, const WideString& p_wsKey, bool p_bEnabled) {
    auto* pSaver = new TSaveFormPos(p_pForm);
    pSaver->SetRegistryKey(p_wsKey);
    pSaver->SetEnabled(p_bEnabled);
    pSaver->Loaded();
    return pSaver;
}

void TSaveFormPos::Loaded() {
    if (m_bEnabled) RestoreState();
}

void TSaveFormPos::SaveState() {
    if (!m_bEnabled || !m_pForm) return;
    m_bRestoreToMax = false;
    // A maximized form reports its full-screen size as geometry, so the normal rectangle is stored
    // where Qt has a valid one.
    const QRect oNormal = m_pForm->normalGeometry().isValid() ? m_pForm->normalGeometry() : m_pForm->geometry();
    const Qt::WindowStates kStates = m_pForm->windowState();
    int iState = 1;
    // Stored codes are 1 normal, 2 minimized, 3 maximized. Both flags can be set at once, and
    // minimized is tested first: such a form gets 2, with RestoreToMax recording the other flag.
    // If minimized is not allowed, it is stored as 1 with RestoreToMax 0.
    if (kStates & Qt::WindowMinimized)
        iState = 2;
    else if (kStates & Qt::WindowMaximized)
        iState = 3;
    if ((kStates & Qt::WindowMaximized) && iState == 2) m_bRestoreToMax = true;
    if (iState == 2 && !m_bAllowMinimizedState) {
        iState = 1;
        m_bRestoreToMax = false;
    }
    try {
        TQVRegistry oReg;
        oReg.SetRegistryHive(qvrhCurrentUser);
        oReg.SetBaseKey(KeyPath(m_wsRegKey));
        oReg.WriteString(u"Top", IntToWide(oNormal.top()));
        oReg.WriteString(u"Left", IntToWide(oNormal.left()));
        oReg.WriteString(u"Width", IntToWide(oNormal.width()));
        oReg.WriteString(u"Height", IntToWide(oNormal.height()));
        oReg.WriteString(u"State", IntToWide(iState));
        oReg.WriteString(u"RestoreToMax", m_bRestoreToMax ? u"1" : u"0");
    } catch (const std::exception&) {
        // A key that cannot be written leaves the stored place as it was.
    }
}

void TSaveFormPos::RestoreState() {
    if (!m_pForm) return;
    QWidget& oForm = *m_pForm;
    int iLeft = 0, iTop = 0, iWidth = 0, iHeight = 0, iState = 0;
    bool bRestoreToMax = false;
    try {
        TQVRegistry oReg;
        oReg.SetRegistryHive(qvrhCurrentUser);
        oReg.SetBaseKey(KeyPath(m_wsRegKey));
        iLeft = ReadNumber(oReg, u"Left");
        iTop = ReadNumber(oReg, u"Top");
        const int iStoredWidth = ReadNumber(oReg, u"Width");
        const int iStoredHeight = ReadNumber(oReg, u"Height");
        if (IsSizeable(oForm)) {
            iWidth = iStoredWidth;
            iHeight = iStoredHeight;
        } else if (iLeft != 0 || iTop != 0 || iStoredWidth != 0 || iStoredHeight != 0) {
            // A fixed-size form keeps its designed size.
            iWidth = oForm.width();
            iHeight = oForm.height();
        }
        // A stored 2 is read as 1 when the minimized state is not allowed, whatever setting was in
        // force when it was saved.
        iState = ReadNumber(oReg, u"State");
        if (m_bAllowMinimizedState || iState != 2)
            bRestoreToMax = ReadNumber(oReg, u"RestoreToMax") != 0;
        else
            iState = 1;
    } catch (const std::exception&) {
        // Nothing readable: as on the first run.
    }
    m_bRestoreToMax = bRestoreToMax;
    // Four zeros stand for nothing stored. A form at 0, 0 still counts as stored through its width
    // and height.
    m_bRestoredStoredPlace = iLeft != 0 || iTop != 0 || iWidth != 0 || iHeight != 0;
    if (iLeft != 0 || iTop != 0 || iWidth != 0 || iHeight != 0) {
        // The minimum size wins over a smaller stored one, so a missing width of 0 becomes the
        // minimum width.
        oForm.setGeometry(iLeft, iTop, std::max(iWidth, oForm.minimumWidth()), std::max(iHeight, oForm.minimumHeight()));
        KeepOnScreen();
        // The state comes after the geometry, so that the rectangle set above serves as the normal
        // one when the form leaves the maximized state. An unknown code, such as 0 for a missing
        // value, leaves the state alone.
        switch (iState) {
            case 1: oForm.setWindowState(Qt::WindowNoState); break;
            case 2:
                oForm.setWindowState(m_bRestoreToMax ? (Qt::WindowMinimized | Qt::WindowMaximized)
                                                     : Qt::WindowMinimized);
                break;
            case 3: oForm.setWindowState(Qt::WindowMaximized); break;
            default: break;
        }
        return;
    }
    if (m_kPositionOnFirstRun == ffpScreenCenter) {
        const QRect oArea = AvailableArea(oForm);
        // Example: a form of 800 x 600 in an area of 1920 x 1040 at 0, 0 goes to left 560, top
        // 220.
        oForm.move(oArea.left() + (oArea.width() - oForm.width()) / 2, oArea.top() + (oArea.height() - oForm.height()) / 2);
    }
}

void TSaveFormPos::KeepOnScreen() {
    QWidget& oForm = *m_pForm;
    const QRect oRect = oForm.geometry();
    // A place stored on another screen layout (a screen unplugged, a smaller resolution)
    // comes back wholly inside the screen that shows most of it, so that no button is out
    // of reach.
    QScreen* pBest = nullptr;
    long long iBestArea = 0;
    for (QScreen* pScreen : QGuiApplication::screens()) {
        const QRect oShown = pScreen->availableGeometry().intersected(oRect);
        // The 1LL makes the product 64-bit, so large areas cannot overflow an int.
        const long long iArea = oShown.isEmpty() ? 0 : 1LL * oShown.width() * oShown.height();
        // The strict comparison keeps the earlier screen on a tie and passes over screens that
        // show nothing of the form.
        if (iArea > iBestArea) {
            iBestArea = iArea;
            pBest = pScreen;
        }
    }
    // When no available area shows any of the form, the screen holding its centre is taken, and
    // failing that the primary one.
    if (pBest == nullptr) pBest = QGuiApplication::screenAt(oRect.center());
    if (pBest == nullptr) pBest = QGuiApplication::primaryScreen();
    if (pBest == nullptr) return;
    const QRect oInside = MoveRectInto(oRect, pBest->availableGeometry());
    if (oInside != oRect) oForm.setGeometry(oInside);
}

}  // namespace qv
