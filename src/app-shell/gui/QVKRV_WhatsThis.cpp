/*
 * Shows short help texts for the controls of attached windows, both in the platform's What's-this
 * mode and through a right-click popup. Both ways meet in one event filter on the application: it
 * takes the widget that gets the event to the control it belongs to, the control to a help context
 * number, and the number to a text in a fixed table. A control without a text lets the event pass
 * on. One shared object holds the filter, the popup's action, the attached windows and the control
 * the popup was opened for. A window must be attached before its controls answer.
 */
#include "QVKRV_WhatsThis.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QToolButton>
#include <QWhatsThis>
#include <memory>

#include "QVKRV_FormHelpers.h"
#include "QVKRV_QtServices.h"

namespace qv {

namespace {

// A help context and its text, which is read as UTF-8. The number 0 stands for "no context" in the
// lookups, so an entry with 0 would give its text to every control that has none. The order of
// entries does not matter, except that the first of two with the same number wins.
struct THelpText {
    int m_iContext;
    const char* m_sText;
};

// One text per help context. Several controls may share a context; its text then speaks of
// what they have in common.
constexpr THelpText c_aHelpTexts[] = {
    // The main window.
    {1003,
     "Compares the source with the target. Each side is a script file or a database; a database "
     "is scripted first. The result is the tree of database objects below, each marked equal, "
     "different, or present on one side only."},
    {1084, "Starts a new project. A project remembers the source, the target and the project options."},
    {1085, "Opens a project file (.kvx) with its source, target and project options."},
    {1086, "Saves the project under its file name, or asks for a name when it has none yet."},
    {1087, "Saves the project under a new file name."},
    {1088, "Closes the project. The selectors then show the last comparison again."},
    {1089, "Compares the source with the target."},
    {1090, "Repeats one of the last ten comparisons."},
    {1091, "Swaps the source and the target and compares them again."},
    {1092, "Shows only the objects that differ and hides those that are equal on both sides."},
    {1093,
     "Writes a report of the comparison shown: choose the report and its style, then "
     "\"Generate Report\"."},
    {1094,
     "Opens the options: change scripts, comparison filters, the user interface, reports, "
     "temporary files, messages, logging and updates."},
    {1095, "Opens the help contents."},
    {1096,
     "Starts the What's-this mode: click a part of the window to read what it does. Escape ends "
     "the mode."},
    {1097, "Looks for a newer release of Kestrova."},
    {1098,
     "The menus and the tool bar hold every command of the main window. In What's-this mode, "
     "choose a command to read what it does."},
    {1101,
     "Browses for the side's script file, or picks a server and database, depending on the "
     "button's mode. The arrow beside it switches between the two."},
    {1102,
     "Chooses whether the button beside the selector browses for a script file or for a "
     "database."},
    {1104,
     "Opens the project options: the object kinds to compare, the names to include or exclude, "
     "and whether table data is kept when a table is rebuilt."},

    // The script operations browser.
    {1016,
     "Every statement of the script, one row each, in script order. Click a column heading to "
     "sort by that column; click it again to reverse the order. Earlier sort columns stay as "
     "further keys."},
    {1018, "The first line of the selected statement in the script."},
    {1019, "The last line of the selected statement in the script."},

    // The working defaults, the message log and the script preview.
    {1012,
     "Values for the new columns that have no default: a table that gains such a column gets "
     "the value you enter here for its existing rows."},
    {1015,
     "The messages of the last parse or run, one a row, with the line of the script they "
     "speak of."},
    {1067,
     "The change script that is about to be applied. You may read it, copy it or edit it "
     "before you proceed."},
    {1068, "Opens the change script in a plain text editor."},
    {1069, "Opens the change script in the external SQL editor of the options."},
    {1037, "Copies the change script to the clipboard."},
    {1038, "Applies the change script as shown."},
    {1039, "Closes the preview without applying the change script."},

    // Options: synchronization.
    {1020,
     "No change script file is written; a change goes straight to the target database when "
     "\"Update database directly\" is on."},
    {1021, "The change script is written to the folder that holds the target script file."},
    {1022, "The change script is written to a subfolder of the target script file's folder."},
    {1023,
     "The name of the subfolder, inside the target script file's folder, that receives the "
     "change scripts."},
    {1024, "The change script is written to the folder given below."},
    {1025, "The folder that receives the change scripts."},
    {1026,
     "When the target is a database, the change is applied to that database directly instead of "
     "only being written to a script."},
    {1070, "Lines of a change script longer than this number of characters are wrapped."},
    {1071,
     "How long a single statement of a change script may run on the server before it is given "
     "up. 0 waits without limit."},

    // Options: database explorer.
    {1027, "Lists the system databases too (for example master) when a database is chosen."},

    // Options: third-party integration and the log file path.
    {1028,
     "Compares SQL texts with the external program given here instead of the built-in "
     "side-by-side window."},
    {1029,
     "The file named here: the external comparison program on the integration page, the log "
     "file on the messages page."},
    {1030,
     "The arguments of the external comparison program. [file1] and [file2] stand for the two "
     "text files, [caption1] and [caption2] for their captions; *DELETE_TEMP_FILES* removes the "
     "two files once the program has ended."},
    {1075, "Chooses the external comparison program."},
    {1105,
     "Opens script files in the external editor given here instead of the program associated "
     "with .sql files."},
    {1106, "The external editor program."},
    {1107,
     "The arguments of the external editor. [file] stands for the script file, [caption] for "
     "its caption and [line] for the line to show."},
    {1108, "Chooses the external editor program."},

    // Options: user interface.
    {1033,
     "The result tree marks objects found on one side only with \"missing\" and \"extra\" "
     "icons."},
    {1034,
     "The result tree marks each object with a source icon and a target icon; the dim variant "
     "draws the absent side faintly."},
    {1076,
     "Completes database and script references in the source and target selectors as you "
     "type, from the ones used before."},
    {1077,
     "Shows each object's owner (schema) in front of its name in the result tree. Takes effect "
     "at the next comparison."},
    {1078,
     "Forgets where every window was placed. For the rest of this session no window position "
     "is saved; at the next start every window opens at its first place."},

    // Options: filters.
    {1035,
     "Leaves tables that tools create for their own use (for example \"dtproperties\") out of "
     "the comparison."},
    {1052,
     "These options make the comparison look past differences that change nothing: check "
     "constraints and computed columns are compared by their parsed meaning, duplicate "
     "extended properties and simple constraint differences are ignored, and unnamed default "
     "constraints match their system-generated names."},
    {1053, "Check constraints that differ only in their parentheses count as equal."},
    {1080, "File group differences between the source and the target count as differences."},
    {1081, "Change scripts name the file groups of tables and indexes."},

    // Options: updates.
    {1046,
     "Kestrova asks before it connects when the Internet is reached over a dial-up "
     "connection."},
    {1047, "Kestrova never looks for updates by itself; use Web Update in the Help menu."},
    {1048,
     "Kestrova looks for updates when the given number of days has passed since the last "
     "check."},
    {1049, "The number of days between two update checks."},
    {1050, "Kestrova looks for updates every time it starts."},
    {1051, "The web addresses of the update list and of the feedback page."},

    // Options: reports, files, messages and text comparison.
    {1079,
     "The folder that holds the report templates. Each template is a stylesheet named "
     "<order>.<report key>.<report name>.<style name>.<extension>.xsl."},
    {1082, "Where temporary files go: the system's temporary folder, or the folder given here."},
    {1099,
     "Unicode parsing warnings: characters a script holds that its target code page cannot "
     "keep are reported while parsing. On the text comparison page: lines that differ only in "
     "blanks at their end count as equal."},
    {1100, "Shows a dialog when a script holds Unicode characters that may not survive."},
    {1111, "Warns when a script disables constraints that the comparison then treats as enabled."},
    {1054,
     "Compares each object's text together with the statements that belong to it, for example "
     "an ALTER TABLE that follows a CREATE TABLE."},

    // Options and project options: the buttons and the navigation.
    {1072, "Stores the values and applies them at once. OK also closes the dialog."},
    {1073, "Closes the dialog; what was not applied is forgotten."},
    {1074, "Chooses the page of options to show."},

    // Project options and the excluded objects.
    {1109,
     "The object kinds the comparison includes. With \"All\" every kind is compared and the "
     "boxes below keep their own choice for later."},
    {1110, "Also stores these project options as the defaults of every new project."},
    {1112,
     "The objects that the project's include and exclude names left out of the last "
     "comparison."},
    {1113,
     "Object names to include or exclude. A name may hold the wildcards * and ?. A name with a "
     "schema, written as the result tree shows it (dbo.uspSearch*), matches that schema and name; a "
     "name without one (uspSearch*) matches the name in any schema. With include names, only "
     "matching objects are compared; excluded names are always left out."},
    {1114, "When a table must be rebuilt, its data is not copied into the new table."},

    // The feedback form.
    {1103,
     "Sends your message to the maker. Only the message is required; your name and e-mail are "
     "optional. The form or dialog you came from and its additional data are sent only when "
     "\"Submit Additional Data\" is ticked. Send (Web) sends over HTTPS to the feedback address "
     "of the options; Send (Manual) saves a text file that you can send by mail."},
};

struct TToolButtonContext {
    const char* m_sName;
    int m_iContext;
};

// Gives tool buttons their contexts by object name, which must match exactly, letter case
// included. A button renamed elsewhere drops out of this table without any error and falls back to
// the context set on the button itself. Each number here also needs an entry in the text table, or
// the button shows no help.
constexpr TToolButtonContext c_aToolButtonContexts[] = {
    {"tbtFileNew", 1084},
    {"tbtFileOpen", 1085},
    {"tbtFileSave", 1086},
    {"tbtFileSaveAs", 1087},
    {"tbtFileClose", 1088},
    {"tbtFileCompare", 1089},
    {"tbtRedoMenu", 1090},
    {"tbtSwitchSourceAndTarget", 1091},
    {"tbtViewDisplayDifferentNodes", 1092},
    {"tbtReports", 1093},
    {"tbtViewOptions", 1094},
    {"tbtHelpContents", 1095},
    {"tbtContextHelp", 1096},
    {"tbtWebUpdate", 1097},
    {"tbtViewProjectOptions", 1104},
};

// Controls made of parts: a click on a part means the control.
QWidget* ControlOf(QWidget* p_pWidget) {
    // Climbs one level at most. A widget with a help context of its own is never replaced by its
    // parent, so a part can be given a text that differs from that of the whole.
    QWidget* pParent = p_pWidget->parentWidget();
    if (pParent == nullptr || HelpContext(p_pWidget) != 0) return p_pWidget;
    // The mouse event in a text editor or a list goes to the viewport, while the help context is
    // set on the area around it. Other children of the area stand for themselves.
    if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pParent); pArea != nullptr && pArea->viewport() == p_pWidget)
        return pParent;
    // Covers the inner line edit of a spin box or an editable combo box, which Qt creates and
    // which has no context of its own unless one is set.
    if (qobject_cast<QAbstractSpinBox*>(pParent) != nullptr || qobject_cast<QComboBox*>(pParent) != nullptr)
        return pParent;
    return p_pWidget;
}

// The text editors keep their own menu (copy, paste, ...); the popup's command joins it.
std::unique_ptr<QMenu> StandardMenuOf(QWidget* p_pControl, const QPoint& p_oLocalPos) {
    // Qt hands the new menu over to the caller, so the unique_ptr deletes it once the popup is
    // closed.
    if (auto* pEdit = qobject_cast<QLineEdit*>(p_pControl)) return std::unique_ptr<QMenu>(pEdit->createStandardContextMenu());
    if (auto* pText = qobject_cast<QTextEdit*>(p_pControl))
        return std::unique_ptr<QMenu>(pText->createStandardContextMenu(p_oLocalPos));
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(p_pControl))
        return std::unique_ptr<QMenu>(pPlain->createStandardContextMenu(p_oLocalPos));
    // Null tells eventFilter to build an empty menu. This includes combo boxes and spin boxes,
    // since ControlOf has already replaced their line edit by the control itself.
    return nullptr;
}

}  // namespace

// An empty result means "no help here", and the callers test for just that. A context that is set
// on a control but has no entry in the table is therefore treated like no context at all.
QString HelpTextOfContext(int p_iContext) {
    for (const THelpText& o : c_aHelpTexts)
        if (o.m_iContext == p_iContext) return QString::fromUtf8(o.m_sText);
    return QString();
}

int GetToolButtonHelpContext(const QString& p_sToolButtonName) {
    for (const TToolButtonContext& o : c_aToolButtonContexts)
        if (p_sToolButtonName == QLatin1String(o.m_sName)) return o.m_iContext;
    return 0;
}

int EffectiveHelpContext(const QWidget* p_pControl) {
    if (p_pControl == nullptr) return 0;
    // The name table goes first for tool buttons. "tbtFileNew" gives 1084 whatever context is set
    // on the button; the selector's "btnSelectObject2" is not listed, so the context set on it,
    // 1101, is used.
    if (qobject_cast<const QToolButton*>(p_pControl) != nullptr) {
        const int iContext = GetToolButtonHelpContext(p_pControl->objectName());
        if (iContext != 0) return iContext;
    }
    return HelpContext(p_pControl);
}

bool ShowHelpText(int p_iContext, const QPoint& p_oGlobalPos) {
    const QString sText = HelpTextOfContext(p_iContext);
    // False tells the caller that nothing was shown, and no empty bubble appears.
    if (sText.isEmpty()) return false;
    QWhatsThis::showText(p_oGlobalPos, sText);
    return true;
}

// ---- the shared popup -------------------------------------------------------------------------

TdmGlobalComponents::TdmGlobalComponents(QObject* p_pParent) : QObject(p_pParent) {
    setObjectName(QStringLiteral("dmGlobalComponents"));
    m_pAction = new QAction(QStringLiteral("What's This?"), this);
    m_pAction->setObjectName(QStringLiteral("actContextHelp"));
    connect(m_pAction, &QAction::triggered, this, &TdmGlobalComponents::actContextHelpExecute);
    // On the application object the filter sees the events of all widgets before they do. The
    // application must exist by now, and eventFilter has to return false for whatever it does not
    // handle, or widgets would lose their events.
    qApp->installEventFilter(this);
}

TdmGlobalComponents::~TdmGlobalComponents() {
    // When this object is a child of the application, it is deleted in the application's own
    // destructor, at a time when qApp is already null.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

// Expects a top-level window: IsAttached compares with window(), so an embedded child entered here
// would match nothing. A repeated call is ignored, which also prevents a second shortcut; Qt would
// find two equal keys in one window ambiguous and send activated for neither.
void TdmGlobalComponents::Attach(QWidget* p_pForm, bool p_bWhatsThisKey) {
    if (p_pForm == nullptr || IsAttached(p_pForm)) return;
    m_aForms.append(p_pForm);
    if (p_bWhatsThisKey) {
        // The shortcut belongs to the form and goes away with it. It is Shift+F1, and it works
        // while that form is the active window.
        auto* pKey = new QShortcut(QKeySequence::WhatsThis, p_pForm);
        pKey->setObjectName(QStringLiteral("shcWhatsThis"));
        connect(pKey, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
    }
}

bool TdmGlobalComponents::IsAttached(const QWidget* p_pWidget) const {
    // Takes any widget of the window, but not null. A combo box's drop-down list is a window of
    // its own and so is not covered by the form it opens from.
    const QWidget* pWindow = p_pWidget->window();
    // A destroyed form leaves a null QPointer in the list. It can never equal pWindow, so the
    // entry needs no removal.
    for (const QPointer<QWidget>& p : m_aForms)
        if (p == pWindow) return true;
    return false;
}

bool TdmGlobalComponents::SetupWhatsThis(QWidget* p_pControl) {
    // Cleared first, so that a refused control does not leave the previous one as the target of
    // the popup's action.
    m_pTarget = nullptr;
    if (p_pControl == nullptr || HelpTextOfContext(EffectiveHelpContext(p_pControl)).isEmpty()) return false;
    m_pTarget = p_pControl;
    return true;
}

void TdmGlobalComponents::actContextHelpExecute() {
    if (m_pTarget == nullptr) return;
    // The context is looked up again when the command runs, so a change made since the popup
    // opened counts.
    ShowHelpContext(EffectiveHelpContext(m_pTarget));
}

bool TdmGlobalComponents::eventFilter(QObject* p_pWatched, QEvent* p_pEvent) {
    const QEvent::Type kType = p_pEvent->type();
    // Every event of the application passes through here, so the cheap test of the type comes
    // before the cast and the search of the windows.
    if (kType != QEvent::ContextMenu && kType != QEvent::QueryWhatsThis && kType != QEvent::WhatsThis) return false;
    auto* pWidget = qobject_cast<QWidget*>(p_pWatched);
    // These events can also reach objects that are not widgets, such as the native window object
    // behind a form; they pass on untouched.
    if (pWidget == nullptr || !IsAttached(pWidget)) return false;
    QWidget* pControl = ControlOf(pWidget);
    // The platform's What's-this mode asks each control whether it has a text, then for it;
    // the texts follow the help contexts as they are at that moment.
    if (kType == QEvent::QueryWhatsThis) {
        // Returning false leaves the question to the widget, whose own What's-this text, if set,
        // still works.
        if (HelpTextOfContext(EffectiveHelpContext(pControl)).isEmpty()) return false;
        // The accepted event tells Qt that a text exists, so the What's-this cursor is shown over
        // the control instead of the forbidden one.
        p_pEvent->accept();
        return true;
    }
    if (kType == QEvent::WhatsThis) {
        const int iContext = EffectiveHelpContext(pControl);
        if (HelpTextOfContext(iContext).isEmpty()) return false;
        ShowHelpContext(iContext);
        return true;
    }
    // Controls that bring a menu of their own (the result tree's node menu, ...) keep it.
    if (pControl->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    // The other two types have returned by now, so the event is a context menu event and the cast
    // holds.
    auto* pMenuEvent = static_cast<QContextMenuEvent*>(p_pEvent);
    // Qt offers a context menu event that a widget ignores to its parent next, and this filter
    // sees it again there. A right click on a control without help can thus open the popup for a
    // parent that has a text.
    if (!SetupWhatsThis(pControl)) {
        // No help here: the control's own menu, if any, shows as usual.
        return false;
    }
    // The event's own position is relative to the widget that was hit, perhaps only a viewport, so
    // the global position is mapped to the control.
    std::unique_ptr<QMenu> oMenu = StandardMenuOf(pControl, pControl->mapFromGlobal(pMenuEvent->globalPos()));
    if (oMenu)
        oMenu->addSeparator();
    else
        oMenu = std::make_unique<QMenu>(pControl);
    oMenu->setObjectName(QStringLiteral("popWhatsThis"));
    // A menu does not take ownership of an action added this way, so the one shared action
    // outlives each popup.
    oMenu->addAction(m_pAction);
    // Blocks until the popup closes. The action fires during this call, while the target set by
    // SetupWhatsThis is still in place.
    oMenu->exec(pMenuEvent->globalPos());
    // Stops the event here; otherwise the control would open its standard menu as a second one.
    return true;
}

TdmGlobalComponents& GlobalComponents() {
    // The instance belongs to the application and is deleted with it. The QPointer then becomes
    // null, so a later application in the same process gets a new instance instead of a dangling
    // pointer. Call this only while an application exists, as the constructor installs its filter
    // there.
    static QPointer<TdmGlobalComponents> s_pInstance;
    if (s_pInstance == nullptr) s_pInstance = new TdmGlobalComponents(qApp);
    return *s_pInstance;
}

}  // namespace qv
