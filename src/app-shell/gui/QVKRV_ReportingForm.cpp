/*
 * Lets the user pick a report and a style, generates the report on a worker thread and offers to
 * open the result. RunReportsDialog sets the tree and database references, loads the templates and
 * then runs the form, in that order, because showing the form fills its lists from the loaded
 * templates. Positions in the two combo boxes serve as indexes into m_oReportList and its template
 * files. m_bInternal silences the report list's change handler during filling, while m_bGenerating
 * and m_bCancel tie the Cancel button to a running generation.
 */
#include "QVKRV_ReportingForm.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>
#include <thread>

#include "QVFormat.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVSaveFormPos.h"
#include "QVWinStd.h"
#include "VistaHelper.h"

namespace qv {

namespace {

QString ToQ(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }
WideString FromQ(const QString& p_s) { return p_s.toStdU16String(); }

// Puts the entries into the form IndexOfText searches, in combo order, so that an index found
// there is also a combo index.
std::vector<WideString> ItemTexts(const QComboBox& p_oCombo) {
    std::vector<WideString> aTexts;
    for (int i = 0; i < p_oCombo.count(); ++i) aTexts.push_back(FromQ(p_oCombo.itemText(i)));
    return aTexts;
}

// The program's own Exception carries a wide message; for other exceptions what() is read as
// UTF-8.
WideString ErrorText(const std::exception& p_oError) {
    if (const auto* pOwn = dynamic_cast<const Exception*>(&p_oError)) return pOwn->Message();
    return Utf8ToWide(p_oError.what());
}

}  // namespace

TfrmReporting::TfrmReporting(QWidget* p_pParent) : TQVDialog(p_pParent, "frmReporting", QStringLiteral("Reports")) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cboReport = new QComboBox(this);
    cboReport->setObjectName(QStringLiteral("cboReport"));
    // These two entries remain only while no templates are loaded; FormShow otherwise replaces
    // them with the reports found.
    cboReport->addItems({QStringLiteral("Summary Report"), QStringLiteral("Full Report")});
    cboReport->setMinimumWidth(260);
    cboReportStyle = new QComboBox(this);
    cboReportStyle->setObjectName(QStringLiteral("cboReportStyle"));
    btnGenerateReport = new QPushButton(QStringLiteral("Generate Report"), this);
    btnGenerateReport->setObjectName(QStringLiteral("btnGenerateReport"));
    btnGenerateReport->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* pForm = new QFormLayout;
    // The labels keep a gap to their lists.
    pForm->setHorizontalSpacing(12);
    pForm->addRow(new QLabel(QStringLiteral("Report:"), this), cboReport);
    pForm->addRow(new QLabel(QStringLiteral("Report Style:"), this), cboReportStyle);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(btnGenerateReport);
    pButtons->addWidget(btnCancel);
    fraFeedbackBar1 = SetContent(pForm, pButtons, FixedFeedbackFormData(u"Reporting Form"));
    SetFixedToContent();
    sfpSaveFormPos = KeepPosition(u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\ReportsForm");

    // Connected after the entries were added: adding the first one changes the index, and the
    // handler would have reached cboReportStyle before it was created.
    connect(cboReport, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmReporting::cboReportChange);
    connect(btnGenerateReport, &QPushButton::clicked, this, &TfrmReporting::btnGenerateReportClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps a pointer to the tree, so the tree must live until the last GenerateReport has finished.
void TfrmReporting::SetupReportInfo(const TQVTreeView* p_pTreeView, const WideString& p_wsSourceDBRef,
                                    const WideString& p_wsTargetDBRef) {
    m_pTreeViewRef = p_pTreeView;
    m_sSourceDBRef = p_wsSourceDBRef;
    m_sTargetDBRef = p_wsTargetDBRef;
}

bool TfrmReporting::PopulateReportStyles() {
    return PopulateReportStyles(AppContext().Options().ReportTemplateFolder());
}

bool TfrmReporting::PopulateReportStyles(const WideString& p_wsFolder) {
    // The lists refer to the reports; they are emptied before the reports go.
    m_bInternal = true;
    cboReportStyle->clear();
    m_bInternal = false;
    return m_oReportList.PopulateReportStyles(p_wsFolder);
}

void TfrmReporting::showEvent(QShowEvent* p_pEvent) {
    TQVDialog::showEvent(p_pEvent);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; the user's selection must survive those.
    if (!p_pEvent->spontaneous()) FormShow();
}

// The lists are filled with the first report and its first style, and the remembered selection is
// then applied on top. What is no longer found therefore leaves the first entries selected.
void TfrmReporting::FormShow() {
    if (cboReport->count() > 0) cboReport->setCurrentIndex(0);
    if (!m_oReportList.IsEmpty()) {
        FillReportCombo();
        FillReportStyles(0);
    }
    RestoreSelection();
}

void TfrmReporting::FillReportCombo() {
    // Adding to an empty combo box selects its first entry and emits a change, which would fill
    // the styles too early; FormShow does that itself afterwards.
    m_bInternal = true;
    cboReport->clear();
    for (int i = 0; i < m_oReportList.Count(); ++i) cboReport->addItem(ToQ(m_oReportList.Report(i).m_sDisplayText));
    cboReport->setCurrentIndex(0);
    m_bInternal = false;
}

// Styles are added in template order, as GenerateReport uses the style's position as its index. An
// index outside the list, such as the -1 Qt sends for no selection, leaves the styles empty.
void TfrmReporting::FillReportStyles(int p_iReport) {
    cboReportStyle->clear();
    if (p_iReport < 0 || p_iReport >= m_oReportList.Count()) return;
    for (const auto& oEntry : m_oReportList.Report(p_iReport).m_oTemplateFiles)
        cboReportStyle->addItem(ToQ(oEntry.m_oTemplate->m_sStyleDisplayText));
    cboReportStyle->setCurrentIndex(0);
}

// The report comes first because the styles depend on it. If the remembered report is at index 1,
// the combo is set to 1 silently, the styles of report 1 are filled in once, and the remembered
// style is searched among them. If the report is gone, the style is still looked for under the
// report selected by then.
void TfrmReporting::RestoreSelection() {
    const TQVReportSelection& oLast = LastReportSelection();
    const int iReport = IndexOfText(ItemTexts(*cboReport), oLast.m_wsReport);
    if (iReport >= 0) {
        m_bInternal = true;
        cboReport->setCurrentIndex(iReport);
        m_bInternal = false;
        if (iReport < m_oReportList.Count()) FillReportStyles(iReport);
    }
    const int iStyle = IndexOfText(ItemTexts(*cboReportStyle), oLast.m_wsStyle);
    if (iStyle >= 0) cboReportStyle->setCurrentIndex(iStyle);
}

// Texts are kept instead of indexes, so the choice is still found when the templates load in
// another order.
void TfrmReporting::RememberSelection() {
    LastReportSelection().m_wsReport = FromQ(cboReport->currentText());
    LastReportSelection().m_wsStyle = FromQ(cboReportStyle->currentText());
}

void TfrmReporting::cboReportChange(int p_iIndex) {
    if (!m_bInternal) FillReportStyles(p_iIndex);
}

// The selection is remembered before generating, so it is kept even if the generation fails. After
// a failure the form stays open for another try.
void TfrmReporting::btnGenerateReportClick() {
    RememberSelection();
    if (!GenerateReport()) return;
    accept();
    if (m_oLastOutcome.m_bWritten) OfferToOpenReport();
}

void TfrmReporting::OfferToOpenReport() {
    // accept() has already hidden this form when this runs from the button, so the messages belong
    // to its parent if there is one.
    QWidget* pOwner = parentWidget() != nullptr ? parentWidget() : this;
    const WideString& wsFile = m_oLastOutcome.m_wsOutputFile;
    // The callback is told of every written report that gets here, before the extension is tested.
    if (m_pReportWritten) m_pReportWritten(wsFile);
    // "summary.v2.html" gives "html"; a name without a dot gives an empty extension.
    const std::size_t iDot = wsFile.find_last_of(u'.');
    const WideString wsExt = iDot == WideString::npos ? WideString() : wsFile.substr(iDot + 1);
    if (!IsOpenableReportExt(wsExt)) {
        // Only documents of the kinds a report normally is go to the desktop; whatever
        // program another extension is tied to is not started from a template's name.
        VistaMessageDlg(pOwner,
                        FormatWide(u"The report was written to \"%s\".\r\nReports of type \"%s\" are not opened "
                                   u"automatically.",
                                   {wsFile, wsExt}),
                        mtInformation, {mbOK}, 0);
        return;
    }
    if (VistaMessageDlg(pOwner, FormatWide(u"The report was written to \"%s\".\r\nOpen it now?", {wsFile}),
                        mtInformation, {mbYes, mbNo}, 0) != mrYes)
        return;
    // m_pOpenFile, when set, takes the place of the desktop's own way of opening the file.
    m_oLastOutcome.m_bOpened = m_pOpenFile ? m_pOpenFile(wsFile) : ShellOpenFile(nullptr, wsFile);
    if (m_oLastOutcome.m_bOpened) return;
    if (VistaMessageDlg(pOwner,
                        FormatWide(u"No program is registered to open \"%s\".\r\nCopy its path to the clipboard?",
                                   {wsFile}),
                        mtWarning, {mbYes, mbNo}, 0) == mrYes)
        QGuiApplication::clipboard()->setText(ToQ(wsFile));
}

// Returns false only after reporting an error. True also covers the case of nothing to generate,
// so it does not prove that a file was written; m_bWritten in the outcome tells that.
bool TfrmReporting::GenerateReport() {
    const int iReport = cboReport->currentIndex();
    const int iStyle = cboReportStyle->currentIndex();
    // Every report has a style, so a style is selected whenever reports were found; without
    // one there is nothing to generate.
    if (m_pTreeViewRef == nullptr || iReport < 0 || iReport >= m_oReportList.Count() || iStyle < 0 ||
        iStyle >= static_cast<int>(m_oReportList.Report(iReport).m_oTemplateFiles.size()))
        return true;
    // A reference into m_oReportList, used by the worker thread: the list must not be loaded again
    // until the thread has been joined.
    const TQVTemplateFileInfo& oTemplate = *m_oReportList.Report(iReport).m_oTemplateFiles[iStyle].m_oTemplate;
    TQVReportGenerator oGenerator(*m_pTreeViewRef, m_sSourceDBRef, m_sTargetDBRef);
    oGenerator.m_bOpenWhenWritten = false;
    oGenerator.m_wsOutputFolder = m_wsOutputFolder;
    // The generator gets the address of the flag that reject() sets, which is how Cancel reaches
    // the worker.
    oGenerator.m_pCancel = &m_bCancel;
    // The report is made on a thread of its own while this window goes on answering, so
    // that Cancel reaches a template that runs long.
    m_bCancel = false;
    m_bGenerating = true;
    // The event loop below still delivers clicks, so a second generation must be kept from
    // starting inside the first.
    btnGenerateReport->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    TQVReportOutcome oOutcome;
    std::exception_ptr pError;
    QEventLoop oWait;
    // The thread uses this function's locals by reference. An exception leaving a thread function
    // would end the program, so it is caught there and rethrown here on the GUI thread.
    std::thread oWork([&] {
        try {
            oOutcome = oGenerator.GenerateReport(oTemplate);
        } catch (...) {
            pError = std::current_exception();
        }
        // The queued call is delivered by the loop itself, so a worker that ends before exec()
        // starts still stops it; a direct quit() at that point would be lost.
        QMetaObject::invokeMethod(&oWait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    oWait.exec();
    // After the join the worker no longer touches the locals, so the outcome and the error can be
    // read.
    oWork.join();
    QApplication::restoreOverrideCursor();
    btnGenerateReport->setEnabled(true);
    m_bGenerating = false;
    if (pError) {
        // Clears the result of an earlier run, so that a failed run does not leave an older file
        // name behind.
        m_oLastOutcome = TQVReportOutcome();
        try {
            std::rethrow_exception(pError);
        } catch (const std::exception& e) {
            VistaMessageDlg(this, ErrorText(e), mtError, {mbOK}, 0);
        }
        return false;
    }
    m_oLastOutcome = oOutcome;
    return true;
}

// The Cancel button, Escape and closing the window all arrive here. During a generation only the
// flag is set and the form stays open, because GenerateReport is still waiting for its thread and
// closes or keeps the form afterwards.
void TfrmReporting::reject() {
    if (m_bGenerating) {
        m_bCancel = true;
        return;
    }
    QDialog::reject();
}

// Returns the result of exec(), or Rejected after a warning when no templates were found; the form
// is not shown in that case.
int RunReportsDialog(TfrmReporting& p_oForm, const TQVTreeView& p_oTree, const WideString& p_wsSourceDBRef,
                     const WideString& p_wsTargetDBRef) {
    p_oForm.SetupReportInfo(&p_oTree, p_wsSourceDBRef, p_wsTargetDBRef);
    if (p_oForm.PopulateReportStyles()) return p_oForm.exec();
    VistaMessageDlg(p_oForm.parentWidget(),
                    FormatWide(u"No report templates were found in the report templates folder: \"%s\"",
                               {AppContext().Options().ReportTemplateFolder()}),
                    mtWarning, {mbOK}, 2034);
    return QDialog::Rejected;
}

}  // namespace qv
