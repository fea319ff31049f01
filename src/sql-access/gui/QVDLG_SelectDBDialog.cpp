#include "QVDLG_SelectDBDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <tuple>
#include <thread>

#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVFileDialogs.h"
#include "QVODBC.h"
#include "QVSQL_LoginHandler.h"
#include "QVSaveFormPos.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }
WideString W(const QString& p_s) { return p_s.toStdU16String(); }

constexpr int c_iStateRole = Qt::UserRole;
constexpr int c_iInfoRole = Qt::UserRole + 1;
constexpr char16_t c_wsNewServer[] = u"New Server";
constexpr char16_t c_wsExpanding[] = u" [expanding...]";

// The tree's pictures, by index: database, root, announced server, added server, attention.
enum TDBBrowseImage { dbiDatabase,
                      dbiRoot,
                      dbiServer,
                      dbiAddedServer,
                      dbiAttention,
                      dbiNone = -1 };

void DrawServer(QPainter& p_oPainter, const QRectF& p_oBox, const QColor& p_oFace) {
    p_oPainter.setPen(QPen(QColor(0x3A, 0x44, 0x50), 1));
    p_oPainter.setBrush(p_oFace);
    p_oPainter.drawRoundedRect(p_oBox, 1.2, 1.2);
    p_oPainter.setPen(QPen(QColor(0x3A, 0x44, 0x50), 1));
    for (qreal y = p_oBox.top() + 3; y < p_oBox.bottom() - 4; y += 3)
        p_oPainter.drawLine(QPointF(p_oBox.left() + 2, y), QPointF(p_oBox.right() - 2, y));
    p_oPainter.setPen(Qt::NoPen);
    p_oPainter.setBrush(QColor(0x3C, 0xB4, 0x4A));
    p_oPainter.drawEllipse(QRectF(p_oBox.right() - 3.5, p_oBox.bottom() - 3.5, 2, 2));
}

QIcon BrowseImage(TDBBrowseImage p_kImage) {
    QPixmap oPixmap(16, 16);
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setRenderHint(QPainter::Antialiasing);
    switch (p_kImage) {
        case dbiDatabase:
            oPainter.setPen(QPen(QColor(0x3A, 0x4A, 0x5A), 1));
            oPainter.setBrush(QColor(0xE8, 0xC5, 0x6A));
            oPainter.drawRect(QRectF(3.5, 4, 9, 9));
            oPainter.drawEllipse(QRectF(3.5, 11, 9, 3.5));
            oPainter.setBrush(QColor(0xF6, 0xE2, 0xA8));
            oPainter.drawEllipse(QRectF(3.5, 2, 9, 3.5));
            break;
        case dbiRoot:
            DrawServer(oPainter, QRectF(1.5, 3.5, 6, 11), QColor(0xC9, 0xD6, 0xE3));
            DrawServer(oPainter, QRectF(8.5, 1.5, 6, 11), QColor(0xC9, 0xD6, 0xE3));
            break;
        case dbiServer: DrawServer(oPainter, QRectF(4.5, 1.5, 7, 13), QColor(0xC9, 0xD6, 0xE3)); break;
        case dbiAddedServer: {
            DrawServer(oPainter, QRectF(2.5, 1.5, 7, 13), QColor(0xD8, 0xE6, 0xD0));
            oPainter.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2));
            oPainter.drawLine(QPointF(12.5, 8), QPointF(12.5, 15));
            oPainter.drawLine(QPointF(9, 11.5), QPointF(16, 11.5));
            break;
        }
        case dbiAttention: {
            QPainterPath oTriangle;
            oTriangle.moveTo(8, 1.5);
            oTriangle.lineTo(15, 14.5);
            oTriangle.lineTo(1, 14.5);
            oTriangle.closeSubpath();
            oPainter.setPen(QPen(QColor(0x9A, 0x6A, 0x00), 1));
            oPainter.setBrush(QColor(0xF5, 0xC5, 0x18));
            oPainter.drawPath(oTriangle);
            oPainter.setPen(QPen(QColor(0x30, 0x20, 0x00), 1.8));
            oPainter.drawLine(QPointF(8, 5.5), QPointF(8, 10));
            oPainter.drawPoint(QPointF(8, 12.5));
            break;
        }
        case dbiNone: break;
    }
    return QIcon(oPixmap);
}

WideString ErrorText(const std::exception& e) {
    if (const auto* p = dynamic_cast<const Exception*>(&e)) return p->Message();
    return Utf8ToWide(e.what());
}

// The hourglass for as long as it lives.
struct THourglass {
    THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// Runs p_pWork on a thread of its own while the windows go on painting (no input reaches
// them meanwhile); its error is raised here.
void RunWhilePainting(const std::function<void()>& p_pWork) {
    std::exception_ptr pError;
    QEventLoop oLoop;
    std::thread oThread([&] {
        try {
            p_pWork();
        } catch (...) {
            pError = std::current_exception();
        }
        QMetaObject::invokeMethod(&oLoop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    oLoop.exec(QEventLoop::ExcludeUserInputEvents);
    oThread.join();
    if (pError) std::rethrow_exception(pError);
}

}  // namespace

TdlgSelectDatabase::TdlgSelectDatabase(QWidget* p_pParent) : TQVDialog(p_pParent, "dlgSelectDatabase", QStringLiteral("Select Database")) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setMinimumSize(370, 350);

    auto* grpDatabase = new QGroupBox(QStringLiteral("Database"), this);
    grpDatabase->setObjectName(QStringLiteral("grpDatabase"));
    tvwMain = new QTreeWidget(grpDatabase);
    tvwMain->setObjectName(QStringLiteral("tvwMain"));
    tvwMain->setHeaderHidden(true);
    tvwMain->setIndentation(19);
    tvwMain->setProperty("helpContext", 1040);
    tvwMain->setContextMenuPolicy(Qt::CustomContextMenu);
    tvwMain->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tvwMain->setExpandsOnDoubleClick(true);
    chkShowHiddenServers = new QCheckBox(QStringLiteral("Show &hidden servers"), grpDatabase);
    chkShowHiddenServers->setObjectName(QStringLiteral("chkShowHiddenServers"));
    chkShowHiddenServers->setProperty("helpContext", 1064);
    chkShowHiddenDBs = new QCheckBox(QStringLiteral("Show hidden s&ystem databases"), grpDatabase);
    chkShowHiddenDBs->setObjectName(QStringLiteral("chkShowHiddenDBs"));
    chkShowHiddenDBs->setProperty("helpContext", 1065);
    auto* lblServerName = new QLabel(QStringLiteral("Server name:"), grpDatabase);
    edtServerName = new QLineEdit(grpDatabase);
    edtServerName->setObjectName(QStringLiteral("edtServerName"));
    edtServerName->setProperty("helpContext", 1041);
    lblServerName->setBuddy(edtServerName);
    auto* lblDatabase = new QLabel(QStringLiteral("Database:"), grpDatabase);
    edtDatabase = new QLineEdit(grpDatabase);
    edtDatabase->setObjectName(QStringLiteral("edtDatabase"));
    edtDatabase->setProperty("helpContext", 1042);
    lblDatabase->setBuddy(edtDatabase);

    auto* pDatabaseGrid = new QGridLayout(grpDatabase);
    pDatabaseGrid->addWidget(tvwMain, 0, 0, 1, 2);
    pDatabaseGrid->addWidget(chkShowHiddenServers, 1, 0, 1, 2);
    pDatabaseGrid->addWidget(chkShowHiddenDBs, 2, 0, 1, 2);
    pDatabaseGrid->addWidget(lblServerName, 3, 0);
    pDatabaseGrid->addWidget(edtServerName, 3, 1);
    pDatabaseGrid->addWidget(lblDatabase, 4, 0);
    pDatabaseGrid->addWidget(edtDatabase, 4, 1);
    chkTrustServerCertificate = new QCheckBox(QStringLiteral("&Trust server certificate"), grpDatabase);
    chkTrustServerCertificate->setObjectName(QStringLiteral("chkTrustServerCertificate"));
    chkTrustServerCertificate->setToolTip(
        QStringLiteral("Connect even when the server's certificate cannot be checked (a self-signed development server)"));
    chkEncryptionOptional = new QCheckBox(QStringLiteral("Encryption: o&ptional"), grpDatabase);
    chkEncryptionOptional->setObjectName(QStringLiteral("chkEncryptionOptional"));
    chkEncryptionOptional->setToolTip(
        QStringLiteral("Connect without encryption when the server offers none (its traffic travels in the clear)"));
    pDatabaseGrid->addWidget(chkTrustServerCertificate, 5, 1);
    pDatabaseGrid->addWidget(chkEncryptionOptional, 6, 1);
    pDatabaseGrid->setRowStretch(0, 1);

    auto* grpDDLScript = new QGroupBox(QStringLiteral("DDL Script"), this);
    grpDDLScript->setObjectName(QStringLiteral("grpDDLScript"));
    chkGenerateDLLScript = new QCheckBox(QStringLiteral("&Generate DDL Script from database"), grpDDLScript);
    chkGenerateDLLScript->setObjectName(QStringLiteral("chkGenerateDLLScript"));
    chkGenerateDLLScript->setProperty("helpContext", 1063);
    auto* lblScriptName = new QLabel(QStringLiteral("Script name:"), grpDDLScript);
    edtScriptName = new QLineEdit(grpDDLScript);
    edtScriptName->setObjectName(QStringLiteral("edtScriptName"));
    edtScriptName->setProperty("helpContext", 1062);
    lblScriptName->setBuddy(edtScriptName);
    btnBrowseScript = new QPushButton(QStringLiteral("..."), grpDDLScript);
    btnBrowseScript->setObjectName(QStringLiteral("btnBrowseScript"));
    btnBrowseScript->setToolTip(QStringLiteral("Specify output script file"));
    btnBrowseScript->setFixedWidth(32);
    auto* pScriptGrid = new QGridLayout(grpDDLScript);
    pScriptGrid->addWidget(chkGenerateDLLScript, 0, 0, 1, 3);
    pScriptGrid->addWidget(lblScriptName, 1, 0);
    pScriptGrid->addWidget(edtScriptName, 1, 1);
    pScriptGrid->addWidget(btnBrowseScript, 1, 2);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setProperty("helpContext", 1043);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setProperty("helpContext", 1045);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    pButtons->addWidget(btnOK);
    pButtons->addWidget(btnCancel);

    // The bottom bar: its text pane says when a node has more to tell.
    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setSizeGripEnabled(false);
    rzspnFeedback = new TQVFeedbackGlyph(RzStatusBar1);
    connect(rzspnFeedback, &TQVFeedbackGlyph::Clicked, this, [this] {
        TfraFeedbackBar::ShowFeedbackFormFor(this, [this](WideString& p_wsFormName, WideString& p_wsData) {
            GetFeedbackFormData(p_wsFormName, p_wsData);
        });
    });
    RzStatusBar1->addWidget(rzspnFeedback);
    // The caption the other dialogs' feedback bars carry beside the glyph.
    auto* pFeedbackCaption = new QLabel(QStringLiteral("feedback"), RzStatusBar1);
    pFeedbackCaption->setObjectName(QStringLiteral("rzstpFeedback"));
    RzStatusBar1->addWidget(pFeedbackCaption);
    rzstpTextStatus = new QLabel(RzStatusBar1);
    rzstpTextStatus->setObjectName(QStringLiteral("rzstpTextStatus"));
    rzstpTextStatus->setContentsMargins(6, 2, 6, 2);
    RzStatusBar1->addWidget(rzstpTextStatus, 1);

    auto* pBody = new QVBoxLayout;
    pBody->addWidget(grpDatabase, 1);
    pBody->addWidget(grpDDLScript);
    pBody->addLayout(pButtons);
    // The feedback glyph sits in the dialog's own status bar, beside its text pane.
    SetPlainContent(pBody, nullptr);
    layout()->addWidget(RzStatusBar1);

    popServerOps = new QMenu(this);
    popServerOps->setObjectName(QStringLiteral("popServerOps"));
    actAddServer = popServerOps->addAction(QStringLiteral("&Add Server"), this, [this] { AddServer(); });
    actDeleteServer = popServerOps->addAction(QStringLiteral("&Delete Server"), this, [this] { DeleteServer(); });
    actLogOnToServer = popServerOps->addAction(QStringLiteral("&Log On To Server"), this, [this] { LogOnToServer(); });
    actRemoveCachedLogin =
        popServerOps->addAction(QStringLiteral("&Remove Cached Login"), this, [this] { RemoveCachedLogin(); });
    popServerOps->addSeparator();
    actMoreInformation =
        popServerOps->addAction(QStringLiteral("More &Information..."), this, [this] { MoreInformation(); });

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBrowseScript, &QPushButton::clicked, this, [this] { BrowseScript(); });
    for (QLineEdit* p : {edtServerName, edtDatabase, edtScriptName})
        connect(p, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(edtServerName, &QLineEdit::textChanged, this, [this] { ShowServerSecurity(); });
    for (QCheckBox* p : {chkTrustServerCertificate, chkEncryptionOptional})
        connect(p, &QCheckBox::toggled, this, [this] { SaveServerSecurityBoxes(); });
    connect(chkGenerateDLLScript, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(chkShowHiddenServers, &QCheckBox::toggled, this, [this] { DisplayOptionChanged(); });
    connect(chkShowHiddenDBs, &QCheckBox::toggled, this, [this] { DisplayOptionChanged(); });
    connect(tvwMain, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* p_pItem) {
        const auto oInfo = NodeInfo(p_pItem);
        if (oInfo && oInfo->m_kState == tnsServer) GetDatabaseNodes(p_pItem);
    });
    connect(tvwMain, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    connect(tvwMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* p_pItem) {
        const auto oInfo = NodeInfo(p_pItem);
        // Later: the click's own handling must be over before the node changes.
        if (oInfo && oInfo->m_kState == tnsLoginFailed && p_pItem->parent() != nullptr) {
            const WideString wsServer = W(p_pItem->parent()->text(0));
            QMetaObject::invokeMethod(
                this, [this, wsServer] { LoginFailedNodeClicked(wsServer); }, Qt::QueuedConnection);
        }
    });
    connect(tvwMain, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* p_pItem) {
        const auto oInfo = NodeInfo(p_pItem);
        if (oInfo && oInfo->m_kState == tnsDatabase && btnOK->isEnabled()) accept();
    });
    connect(tvwMain, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* p_pItem) {
        if (m_bInternalCall) return;
        const auto oInfo = NodeInfo(p_pItem);
        if (oInfo && oInfo->m_kState == tnsNewServer)
            QMetaObject::invokeMethod(
                this, [this] { NewServerEdited(); }, Qt::QueuedConnection);
    });
    // The right button selects the node under it before the menu opens.
    connect(tvwMain, &QWidget::customContextMenuRequested, this, [this](const QPoint& p_oPos) {
        if (QTreeWidgetItem* pItem = tvwMain->itemAt(p_oPos)) tvwMain->setCurrentItem(pItem);
        UpdateMenu();
        popServerOps->popup(tvwMain->viewport()->mapToGlobal(p_oPos));
    });
    // Somewhat larger than the least size, so the tree shows a server with its databases.
    resize(380, 480);
    sfpSaveFormPos =
        KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\SelectDatabaseForm");
    UpdateControls();
    ShowServerSecurity();
}

void TdlgSelectDatabase::ShowServerSecurity() {
    const WideString wsServer = TrimWide(W(edtServerName->text()));
    const TQVServerSecurity oSecurity = wsServer.empty() ? TQVServerSecurity() : LoadServerSecurity(wsServer);
    m_bLoadingSecurity = true;
    chkTrustServerCertificate->setChecked(oSecurity.m_bTrustServerCertificate);
    chkEncryptionOptional->setChecked(oSecurity.m_bEncryptionOptional);
    chkTrustServerCertificate->setEnabled(!wsServer.empty());
    chkEncryptionOptional->setEnabled(!wsServer.empty());
    m_bLoadingSecurity = false;
}

void TdlgSelectDatabase::SaveServerSecurityBoxes() {
    const WideString wsServer = TrimWide(W(edtServerName->text()));
    if (m_bLoadingSecurity || wsServer.empty()) return;
    SaveServerSecurity(wsServer, {chkTrustServerCertificate->isChecked(), chkEncryptionOptional->isChecked()});
}

std::optional<TTreeNodeInfo> TdlgSelectDatabase::NodeInfo(const QTreeWidgetItem* p_pNode) {
    if (p_pNode == nullptr) return std::nullopt;
    const QVariant oState = p_pNode->data(0, c_iStateRole);
    if (!oState.isValid()) return std::nullopt;
    return TTreeNodeInfo{static_cast<TTreeNodeState>(oState.toInt()), W(p_pNode->data(0, c_iInfoRole).toString())};
}

void TdlgSelectDatabase::SetServerName(const WideString& p_ws) {
    m_sServerName = p_ws;
    edtServerName->setText(Q(p_ws));
}

void TdlgSelectDatabase::SetDatabaseName(const WideString& p_ws) {
    m_sDatabaseName = p_ws;
    edtDatabase->setText(Q(p_ws));
}

void TdlgSelectDatabase::SetScriptName(const WideString& p_ws) {
    chkGenerateDLLScript->setChecked(!p_ws.empty());
    edtScriptName->setText(Q(p_ws));
    m_sScriptName = W(edtScriptName->text());
}

WideString TdlgSelectDatabase::UserName() const {
    WideString wsLogin, wsPassword;
    ReadCachedLogin(W(edtServerName->text()), wsLogin, wsPassword);
    return wsLogin;
}

WideString TdlgSelectDatabase::Password() const {
    WideString wsLogin, wsPassword;
    ReadCachedLogin(W(edtServerName->text()), wsLogin, wsPassword);
    return wsPassword;
}

void TdlgSelectDatabase::GetFeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const {
    p_wsFormName = u"Select Database Dialog";
    p_wsData = u"Server Name: " + W(edtServerName->text()) + u"\r\nDatabase: " + W(edtDatabase->text()) +
               u"\r\nScript Name: " + W(edtScriptName->text());
}

bool TdlgSelectDatabase::Execute(bool p_bDisplaySystemTables, QWidget* p_pParentForm) {
    m_oParentForm = p_pParentForm;
    {
        THourglass oHourglass;
        m_bDisplaySystemTables = p_bDisplaySystemTables;
        m_bDisplayAllServers = false;
        m_bInternalCall = true;
        chkShowHiddenServers->setChecked(false);
        chkShowHiddenDBs->setChecked(p_bDisplaySystemTables);
        m_bInternalCall = false;
        SetupTreeView();
    }
    return exec() != QDialog::Rejected;
}

void TdlgSelectDatabase::done(int p_iResult) {
    m_sServerName = W(edtServerName->text());
    m_sDatabaseName = W(edtDatabase->text());
    m_sScriptName = chkGenerateDLLScript->isChecked() ? W(edtScriptName->text()) : WideString();
    ClearTree();
    m_oGivenLogins.clear();
    QDialog::done(p_iResult);
}

void TdlgSelectDatabase::ClearTree() {
    const bool bInternal = m_bInternalCall;
    m_bInternalCall = true;
    tvwMain->clear();
    ++m_iTreeGeneration;
    m_bInternalCall = bInternal;
}

QTreeWidgetItem* TdlgSelectDatabase::AddNode(QTreeWidgetItem* p_pParent, const WideString& p_wsText,
                                             TTreeNodeState p_kState, const WideString& p_wsInfo, int p_iImage) {
    auto* pNode = new QTreeWidgetItem;
    pNode->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    SetNode(pNode, p_wsText, p_kState, p_wsInfo, p_iImage);
    p_pParent->addChild(pNode);
    return pNode;
}

void TdlgSelectDatabase::SetNode(QTreeWidgetItem* p_pNode, const WideString& p_wsText, TTreeNodeState p_kState,
                                 const WideString& p_wsInfo, int p_iImage) {
    const bool bInternal = m_bInternalCall;
    m_bInternalCall = true;
    p_pNode->setText(0, Q(p_wsText));
    p_pNode->setData(0, c_iStateRole, static_cast<int>(p_kState));
    p_pNode->setData(0, c_iInfoRole, Q(p_wsInfo));
    p_pNode->setIcon(0, BrowseImage(static_cast<TDBBrowseImage>(p_iImage)));
    // Only a server being added may be renamed.
    p_pNode->setFlags(p_kState == tnsNewServer ? p_pNode->flags() | Qt::ItemIsEditable
                                               : p_pNode->flags() & ~Qt::ItemIsEditable);
    m_bInternalCall = bInternal;
}

void TdlgSelectDatabase::SetupTreeView() {
    m_bInternalCall = true;
    try {
        LoadTreeView();
        if (QTreeWidgetItem* pServer = FindServerNode(W(edtServerName->text()))) {
            QTreeWidgetItem* pDatabase = FindDatabaseNode(pServer, W(edtDatabase->text()));
            if (pDatabase == nullptr) {
                pServer->setExpanded(true);
                if (pServer->childCount() > 0) tvwMain->setCurrentItem(pServer->child(0));
            } else {
                tvwMain->setCurrentItem(pDatabase);
                tvwMain->scrollToItem(pDatabase);
            }
        }
    } catch (...) {
        m_bInternalCall = false;
        UpdateControls();
        throw;
    }
    UpdateControls();
    m_bInternalCall = false;
}

void TdlgSelectDatabase::LoadTreeView() {
    m_oServerList = LoadServerList(m_bDisplayAllServers, this);
    tvwMain->setCurrentItem(nullptr);
    ClearTree();
    const bool bInternal = m_bInternalCall;
    m_bInternalCall = true;
    auto* pRoot = new QTreeWidgetItem(QStringList(QStringLiteral("Servers")));
    pRoot->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pRoot->setIcon(0, BrowseImage(dbiRoot));
    tvwMain->addTopLevelItem(pRoot);
    for (const TQVServerListItem& o : ServerNodeList(m_oServerList)) {
        QTreeWidgetItem* pServer =
            AddNode(pRoot, o.m_wsName, tnsServer, o.m_wsName, o.m_bAnnounced ? dbiServer : dbiAddedServer);
        AddNode(pServer, WideString(), tnsExpandList, WideString(), dbiNone);
    }
    pRoot->setExpanded(true);
    m_bInternalCall = bInternal;
}

QTreeWidgetItem* TdlgSelectDatabase::FindServerNode(const WideString& p_wsServer) const {
    QTreeWidgetItem* pRoot = tvwMain->topLevelItem(0);
    if (pRoot == nullptr) return nullptr;
    for (int i = 0; i < pRoot->childCount(); ++i)
        if (SameText(W(pRoot->child(i)->text(0)), p_wsServer)) return pRoot->child(i);
    return nullptr;
}

QTreeWidgetItem* TdlgSelectDatabase::NewServerNode() const {
    QTreeWidgetItem* pRoot = tvwMain->topLevelItem(0);
    for (int i = 0; pRoot != nullptr && i < pRoot->childCount(); ++i) {
        const auto oInfo = NodeInfo(pRoot->child(i));
        if (oInfo && oInfo->m_kState == tnsNewServer) return pRoot->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* TdlgSelectDatabase::FindDatabaseNode(QTreeWidgetItem* p_pServer, const WideString& p_wsDatabase) {
    if (p_pServer->childCount() == 0)
        throw EQVInvalidTree(u"Unable to find database node because tree view has invalid structure");
    if (const auto oFirst = NodeInfo(p_pServer->child(0)); oFirst && oFirst->m_kState == tnsExpandList)
        GetDatabaseNodes(p_pServer);
    for (int i = 0; i < p_pServer->childCount(); ++i) {
        QTreeWidgetItem* pChild = p_pServer->child(i);
        const auto oInfo = NodeInfo(pChild);
        if (!oInfo) continue;
        switch (oInfo->m_kState) {
            case tnsDatabase:
                if (SameText(W(pChild->text(0)), p_wsDatabase)) return pChild;
                continue;
            case tnsError:
            case tnsLoginFailed: return nullptr;
            case tnsNormal:
            case tnsExpandList:
            case tnsServer:
            case tnsNewServer: break;
        }
        throw EQVInvalidTree(u"Unable to find database node, Database node \"" + W(pChild->text(0)) +
                             u"\" had invalid state (" + TreeNodeStateName(oInfo->m_kState) + u").");
    }
    return nullptr;
}

void TdlgSelectDatabase::GetDatabaseNodes(QTreeWidgetItem* p_pServer) {
    if (p_pServer->childCount() == 0) return;
    QTreeWidgetItem* pPlaceholder = p_pServer->child(0);
    if (const auto oInfo = NodeInfo(pPlaceholder); !oInfo || oInfo->m_kState != tnsExpandList) return;
    const WideString wsServer = W(p_pServer->text(0));
    const bool bInternal = m_bInternalCall;
    m_bInternalCall = true;
    p_pServer->setText(0, Q(wsServer + c_wsExpanding));
    m_bInternalCall = bInternal;
    THourglass oHourglass;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::vector<WideString> aDatabases;
    WideString wsLogin, wsPassword;
    const bool bGiven = m_oGivenLogins.contains(wsServer);
    enum { lsListed,
           lsLoginFailed,
           lsError } kResult = lsListed;
    WideString wsMessage;
    const int iGeneration = m_iTreeGeneration;
    try {
        if (bGiven)
            std::tie(wsLogin, wsPassword) = m_oGivenLogins[wsServer];
        else
            ReadCachedLogin(wsServer, wsLogin, wsPassword);
        RunWhilePainting([&] { SQLUtilGetDatabaseList(ServerLogin(wsServer, wsLogin, wsPassword), aDatabases); });
    } catch (const ESQLUtilLoginFailed&) {
        kResult = lsLoginFailed;
    } catch (const std::exception& e) {
        // Without a login the try is Windows authentication, which the ODBC driver here may
        // not offer at all: the user is asked for a login then, as after a refused one.
        kResult = wsLogin.empty() ? lsLoginFailed : lsError;
        wsMessage = ErrorText(e);
    }
    if (iGeneration != m_iTreeGeneration) return;  // the dialog closed meanwhile
    switch (kResult) {
        case lsListed:
            // A login the user just gave is remembered once the server accepted it.
            if (bGiven && WriteCachedLogin(wsServer, wsLogin, wsPassword)) m_oGivenLogins.erase(wsServer);
            delete pPlaceholder;
            for (const WideString& ws : aDatabases)
                if (m_bDisplaySystemTables || !IsSystemDatabaseName(ws))
                    AddNode(p_pServer, ws, tnsDatabase, ws, dbiDatabase);
            break;
        case lsLoginFailed:
            m_oGivenLogins.erase(wsServer);
            SetNode(pPlaceholder, u"[click to login]", tnsLoginFailed, u"Unable to login to SQL Server", dbiAttention);
            tvwMain->setCurrentItem(pPlaceholder);
            if (!wsMessage.empty()) SQLAccessLogDebug(u"GetDatabaseNodes - Exception: " + wsMessage);
            break;
        case lsError:
            SetNode(pPlaceholder, u"[right-click for error message]", tnsError, wsMessage, dbiAttention);
            SQLAccessLogDebug(u"GetDatabaseNodes - Exception: " + wsMessage);
            break;
    }
    m_bInternalCall = true;
    p_pServer->setText(0, Q(wsServer));
    m_bInternalCall = bInternal;
}

void TdlgSelectDatabase::LoginFailedNodeClicked(const WideString& p_wsServer) {
    // The node may have gone since the click (the tree was rebuilt).
    QTreeWidgetItem* pServer = FindServerNode(p_wsServer);
    if (pServer == nullptr || pServer->childCount() == 0) return;
    QTreeWidgetItem* pNode = pServer->child(0);
    const auto oInfo = NodeInfo(pNode);
    if (!oInfo || oInfo->m_kState != tnsLoginFailed) return;
    const WideString wsServer = W(pServer->text(0));
    WideString wsLogin, wsPassword;
    ReadCachedLogin(wsServer, wsLogin, wsPassword);
    if (PromptServerLogin(wsServer, wsLogin, wsPassword)) m_oGivenLogins[wsServer] = {wsLogin, wsPassword};
    SetNode(pNode, WideString(), tnsExpandList, WideString(), dbiNone);
    GetDatabaseNodes(pServer);
    FollowSelection();
}

void TdlgSelectDatabase::SelectionChanged() {
    rzstpTextStatus->clear();
    FollowSelection();
    const auto oInfo = NodeInfo(tvwMain->currentItem());
    if (oInfo && !oInfo->m_sInfoText.empty())
        rzstpTextStatus->setText(oInfo->m_kState == tnsError
                                     ? QStringLiteral("Use \"More Information...\" for extended error info")
                                     : QStringLiteral("More information is available for this node"));
    UpdateMenu();
}

void TdlgSelectDatabase::FollowSelection() {
    QTreeWidgetItem* pNode = tvwMain->currentItem();
    const auto oInfo = NodeInfo(pNode);
    if (!oInfo || oInfo->m_kState == tnsExpandList) return;
    if (pNode->parent() != nullptr && pNode->parent()->parent() == nullptr) {
        if (oInfo->m_kState != tnsServer) return;
        edtServerName->setText(pNode->text(0));
        edtDatabase->clear();
        return;
    }
    if (pNode->parent() == nullptr || !NodeInfo(pNode->parent())) return;
    edtServerName->setText(Q(NodeInfo(pNode->parent())->m_sInfoText));
    if (oInfo->m_kState == tnsDatabase)
        edtDatabase->setText(pNode->text(0));
    else
        edtDatabase->clear();
}

void TdlgSelectDatabase::UpdateControls() {
    const bool bChosen = !edtServerName->text().isEmpty() && !edtDatabase->text().isEmpty();
    btnOK->setEnabled(bChosen);
    chkGenerateDLLScript->setEnabled(bChosen);
    const bool bScript = bChosen && chkGenerateDLLScript->isChecked();
    edtScriptName->setEnabled(bScript);
    btnBrowseScript->setEnabled(bScript);
}

void TdlgSelectDatabase::UpdateMenu() {
    const auto oInfo = NodeInfo(tvwMain->currentItem());
    const bool bServer = oInfo && oInfo->m_kState == tnsServer;
    actDeleteServer->setEnabled(bServer);
    actLogOnToServer->setEnabled(bServer);
    actRemoveCachedLogin->setEnabled(oInfo.has_value());
    actMoreInformation->setEnabled(oInfo && !oInfo->m_sInfoText.empty());
}

void TdlgSelectDatabase::AddServer() {
    QTreeWidgetItem* pRoot = tvwMain->topLevelItem(0);
    if (pRoot == nullptr) return;
    if (NewServerNode() != nullptr) {
        VistaMessageDlg(this, u"New server entry already exists.  Please rename that before adding another one.",
                        mtWarning, {mbOK}, 0);
        return;
    }
    QTreeWidgetItem* pNode = AddNode(pRoot, c_wsNewServer, tnsNewServer, c_wsNewServer, dbiAddedServer);
    tvwMain->setCurrentItem(pNode);
    tvwMain->editItem(pNode);
}

void TdlgSelectDatabase::NewServerEdited() {
    QTreeWidgetItem* p_pNode = NewServerNode();
    if (p_pNode == nullptr) return;  // gone since the edit
    const WideString wsName = W(p_pNode->text(0));
    if (wsName == c_wsNewServer) return;
    if (wsName.empty()) {
        delete p_pNode;
        return;
    }
    QTreeWidgetItem* pRoot = p_pNode->parent();
    for (int i = 0; i < pRoot->childCount(); ++i) {
        const auto oInfo = NodeInfo(pRoot->child(i));
        if (pRoot->child(i) != p_pNode && oInfo && oInfo->m_kState == tnsServer && W(pRoot->child(i)->text(0)) == wsName) {
            SetNode(p_pNode, c_wsNewServer, tnsNewServer, c_wsNewServer, dbiAddedServer);
            return;
        }
    }
    RemoveServerOverride(kServerAddList, wsName);
    RemoveServerOverride(kServerRemoveList, wsName);
    AppendServerOverride(kServerAddList, wsName);
    SetNode(p_pNode, wsName, tnsServer, wsName, dbiAddedServer);
    AddNode(p_pNode, WideString(), tnsExpandList, WideString(), dbiNone);
    SelectionChanged();
}

void TdlgSelectDatabase::DeleteServer() {
    QTreeWidgetItem* pNode = tvwMain->currentItem();
    const auto oInfo = NodeInfo(pNode);
    if (!oInfo || oInfo->m_kState != tnsServer) return;
    const WideString wsName = W(pNode->text(0));
    RemoveServerOverride(kServerAddList, wsName);
    RemoveServerOverride(kServerRemoveList, wsName);
    AppendServerOverride(kServerRemoveList, wsName);
    delete pNode;
    tvwMain->setCurrentItem(nullptr);
}

void TdlgSelectDatabase::LogOnToServer() {
    QTreeWidgetItem* pNode = tvwMain->currentItem();
    const auto oInfo = NodeInfo(pNode);
    if (!oInfo || oInfo->m_kState != tnsServer) return;
    const WideString wsServer = W(pNode->text(0));
    WideString wsLogin, wsPassword;
    ReadCachedLogin(wsServer, wsLogin, wsPassword);
    if (!PromptServerLogin(wsServer, wsLogin, wsPassword)) return;
    m_oGivenLogins[wsServer] = {wsLogin, wsPassword};
    RebuildTree();
}

void TdlgSelectDatabase::RemoveCachedLogin() {
    QTreeWidgetItem* pNode = tvwMain->currentItem();
    if (!NodeInfo(pNode)) return;
    const WideString wsServer = W(pNode->text(0));
    DeleteCachedLogin(wsServer);
    m_oGivenLogins.erase(wsServer);
}

void TdlgSelectDatabase::MoreInformation() {
    const auto oInfo = NodeInfo(tvwMain->currentItem());
    if (!oInfo || oInfo->m_sInfoText.empty()) return;
    VistaMessageDlg(this, u"Extended information: \"" + oInfo->m_sInfoText + u"\"", mtInformation, {mbOK}, 0);
}

void TdlgSelectDatabase::BrowseScript() {
    const QFileInfo oInfo(edtScriptName->text());
    const WideString wsFolder = edtScriptName->text().isEmpty() ? WideString() : W(oInfo.absolutePath());
    const WideString wsFile = W(oInfo.fileName());
    WideString wsChosen;
    if (m_pChooseFile) {
        wsChosen = m_pChooseFile(wsFolder, wsFile);
    } else {
        QFileDialog oDialog(this, QStringLiteral("Specify output script file"), Q(wsFolder));
        oDialog.setFileMode(QFileDialog::AnyFile);
        oDialog.setNameFilters({QStringLiteral("All SQL Files (*.sql)"), QStringLiteral("All Files (*)")});
        if (!wsFile.empty()) oDialog.selectFile(Q(wsFile));
        FitFileDialogColumns(oDialog);
        if (oDialog.exec() == QDialog::Accepted && !oDialog.selectedFiles().isEmpty())
            wsChosen = W(oDialog.selectedFiles().front());
    }
    if (!wsChosen.empty()) edtScriptName->setText(Q(wsChosen));
}

void TdlgSelectDatabase::DisplayOptionChanged() {
    if (m_bInternalCall) return;
    m_bDisplaySystemTables = chkShowHiddenDBs->isChecked();
    m_bDisplayAllServers = chkShowHiddenServers->isChecked();
    RebuildTree();
}

void TdlgSelectDatabase::RebuildTree() {
    THourglass oHourglass;
    try {
        SetupTreeView();
    } catch (const std::exception& e) {
        VistaMessageDlg(this, ErrorText(e), mtError, {mbOK}, 0);
    }
}

TdlgSelectDatabase& SelectDatabaseDialog(QWidget* p_pOwner) {
    static QPointer<TdlgSelectDatabase> s_pDialog;
    if (!s_pDialog) s_pDialog = new TdlgSelectDatabase(p_pOwner);
    return *s_pDialog;
}

}  // namespace qv
