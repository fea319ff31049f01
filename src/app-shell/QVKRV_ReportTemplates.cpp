/*
 * Turns a folder of XSL templates into a sorted list of reports with their styles, and makes a
 * finished report from one of them. The scan reads file names only: each name is split at its
 * dots, checked, and filed under the report it names, and sorting follows once all names are in.
 * Generation is a chain in which every step needs the one before: the result tree goes to a data
 * file, the data file through the template to text, and the text to an output file that may then
 * be opened. Template contents are first read during that transform, so a malformed stylesheet can
 * be listed and fails only when it is used.
 */
#include "QVKRV_ReportTemplates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "QVFormat.h"
#include "QVKRV_ReportFunctions.h"
#include "QVKRV_ReportTransform.h"
#include "QVStd.h"
#include "QVTextFile.h"
#include "QVWinStd.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// The report as UTF-8 with the CR LF that ends the text, over any file of that name.
void WriteUtf8Report(const WideString& p_wsFile, const WideString& p_wsText) {
    // Binary mode keeps the CR LF pairs exactly as they are in the text.
    std::ofstream oOut(fs::path(WideToFileName(p_wsFile)), std::ios::binary | std::ios::trunc);
    const std::string sText = WideToUtf8(p_wsText) + "\r\n";
    oOut.write(sText.data(), static_cast<std::streamsize>(sText.size()));
    // Closing comes before the check because buffered bytes may reach the disk only now; a full
    // disk would otherwise go unnoticed.
    oOut.close();
    if (!oOut) throw EInOutError(u"The report \"" + p_wsFile + u"\" could not be written");
}

WideString UnderscoresAsBlanks(WideString p_ws) {
    std::replace(p_ws.begin(), p_ws.end(), u'_', u' ');
    return p_ws;
}

// The length must exceed four, so a file named just ".xsl" does not count.
bool HasXslExtension(const std::string& p_sName) {
    return p_sName.size() > 4 && SameText(Utf8ToWide(p_sName.substr(p_sName.size() - 4)), u".xsl");
}

// The "*.xsl" entries of the folder that are not folders, by name, so that "first in the
// folder listing" means the same on every machine.
std::vector<std::string> ListTemplateFiles(const WideString& p_wsFolder) {
    std::vector<std::string> aNames;
    std::error_code ec;
    // The error-code forms keep the listing from raising: a folder that cannot be opened gives an
    // empty list, and an error on the way ends it with the names found so far.
    for (fs::directory_iterator it(fs::path(WideToFileName(p_wsFolder)), ec), itEnd; !ec && it != itEnd; it.increment(ec)) {
        const std::string sName = it->path().filename().string();
        if (!HasXslExtension(sName) || it->is_directory(ec)) continue;
        aNames.push_back(sName);
    }
    // This is plain character order, not numeric: "10.x" comes before "2.x". The numeric order is
    // made later, in PopulateReportStyles.
    std::sort(aNames.begin(), aNames.end());
    return aNames;
}

// Asks whether to delete a file that is no template; Yes deletes it, quietly on failure.
void AskToDeleteIllegalTemplate(const WideString& p_wsFileName) {
    const int iAnswer = VistaMessageDlg(nullptr,
                                        FormatWide(u"Illegal report template found: \"%s\"\r\nDelete this file?  "
                                                   u"Clicking \"No\" will ignore it for this session.",
                                                   {p_wsFileName}),
                                        mtWarning, {mbYes, mbNo}, 2033);
    // Any answer other than Yes, including a dialog that is merely closed, keeps the file.
    if (iAnswer != mrYes) return;
    std::error_code ec;
    fs::remove(fs::path(WideToFileName(p_wsFileName)), ec);
}

// The sequence number of a name's first field (decimal digits); false when it does not fit
// an Integer, and the file is passed over like any other misnamed one.
bool ParseSequenceNumber(const WideString& p_wsField, int& p_iValue) {
    long long iValue = 0;
    for (char16_t c : p_wsField) {
        if (c < u'0' || c > u'9') return false;
        iValue = iValue * 10 + (c - u'0');
        // Checking after each digit also keeps the long long from overflowing on a very long
        // field. 2147483647 passes, 2147483648 does not, and p_iValue is then left untouched.
        if (iValue > 2147483647LL) return false;
    }
    p_iValue = static_cast<int>(iValue);
    return true;
}

}  // namespace

TQVReportListInfo* TQVReportList::FindOrAddReport(int p_iSequenceNumber, const WideString& p_wsDisplayText) {
    // Shortcut for neighbouring files of the same report. It compares exactly, while the search
    // below ignores case, so a different spelling still finds the same report, which keeps the
    // spelling it was created with.
    if (m_pLastReport != nullptr && m_wsLastReportName == p_wsDisplayText) return m_pLastReport;
    TQVReportListInfo* pReport = nullptr;
    for (const auto& oReport : m_oReports)
        if (SameText(oReport->m_sDisplayText, p_wsDisplayText)) pReport = oReport.get();  // the last one wins
    if (pReport == nullptr) {
        auto oNew = std::make_unique<TQVReportListInfo>();
        oNew->m_iSequenceNumber = p_iSequenceNumber;
        oNew->m_sDisplayText = p_wsDisplayText;
        pReport = oNew.get();
        // The list holds pointers to the reports, so the address returned here stays valid when
        // the vector grows.
        m_oReports.push_back(std::move(oNew));
    }
    m_pLastReport = pReport;
    m_wsLastReportName = p_wsDisplayText;
    return pReport;
}

bool TQVReportList::PopulateReportStyles(const WideString& p_wsFolder) {
    Clear();
    // Clear frees the reports but leaves these two fields alone; without the reset,
    // FindOrAddReport could return a report that no longer exists.
    m_pLastReport = nullptr;
    m_wsLastReportName.clear();
    WideString wsFolder = p_wsFolder;
    if (wsFolder.empty() || wsFolder.back() != u'/') wsFolder += u'/';
    for (const std::string& sName : ListTemplateFiles(wsFolder)) {
        const WideString wsFileName = wsFolder + FileNameToWide(sName);
        // Each extraction takes one field off the front of wsRest.
        // "10.BASEREPORT2.My_Report.Plain.html.xsl" gives sequence 10, base report "BASEREPORT2",
        // report "My Report", style "Plain" and extension "html", and leaves "xsl" for the final
        // check.
        WideString wsRest = Utf8ToWide(sName);
        bool bFound = false;
        const WideString wsSequence = ExtractTokenEx(wsRest, u".", bFound);
        if (!IsDecimalNumber(wsSequence)) {
            // "Lib" is matched with exact case; "lib" brings up the question.
            if (wsSequence != u"Lib") AskToDeleteIllegalTemplate(wsFileName);
            continue;
        }
        int iSequence = 0;
        if (!ParseSequenceNumber(wsSequence, iSequence)) continue;
        const WideString wsBaseReport = ExtractTokenEx(wsRest, u".", bFound);
        const WideString wsReport = UnderscoresAsBlanks(ExtractTokenEx(wsRest, u".", bFound));
        const WideString wsStyle = UnderscoresAsBlanks(ExtractTokenEx(wsRest, u".", bFound));
        const WideString wsExt = ExtractTokenEx(wsRest, u".", bFound);
        if (UpperCase(wsRest) != u"XSL") continue;  // fewer or more than five fields

        auto oTemplate = std::make_unique<TQVTemplateFileInfo>();
        oTemplate->m_sFileName = wsFileName;
        oTemplate->m_sStyleDisplayText = wsStyle;
        oTemplate->m_sBaseReportName = wsBaseReport;
        oTemplate->m_sFileFormatExt = wsExt;
        // The sequence number sorts the style within its report, but only the first file met gives
        // the report its own number. If "10..." and "2..." name the same report, "10..." is met
        // first: the report is placed at 10, with its styles in the order 2, 10.
        FindOrAddReport(iSequence, wsReport)->m_oTemplateFiles.push_back({iSequence, std::move(oTemplate)});
    }
    // Stable sorting leaves styles with equal numbers in file name order.
    for (const auto& oReport : m_oReports)
        std::stable_sort(oReport->m_oTemplateFiles.begin(), oReport->m_oTemplateFiles.end(),
                         [](const auto& a, const auto& b) { return a.m_iSequenceNumber < b.m_iSequenceNumber; });
    std::stable_sort(m_oReports.begin(), m_oReports.end(),
                     [](const auto& a, const auto& b) { return a->m_iSequenceNumber < b->m_iSequenceNumber; });
    // Forgotten once the scan is over, so that a later Clear from outside leaves no pointer to a
    // freed report.
    m_pLastReport = nullptr;
    return !m_oReports.empty();
}

// One selection for the whole process; callers change it through the reference, and it lasts until
// the program ends.
TQVReportSelection& LastReportSelection() {
    static TQVReportSelection s_oSelection;
    return s_oSelection;
}

int IndexOfText(const std::vector<WideString>& p_aTexts, const WideString& p_wsText) {
    for (std::size_t i = 0; i < p_aTexts.size(); ++i)
        if (SameText(p_aTexts[i], p_wsText)) return static_cast<int>(i);
    return -1;
}

bool IsOpenableReportExt(const WideString& p_wsExt) {
    return SameText(p_wsExt, u"html") || SameText(p_wsExt, u"xml") || SameText(p_wsExt, u"txt");
}

// The extension keeps its spelling: "XML" gives "qvtmp_report_result.XML".
WideString ReportFileName(const WideString& p_wsExt) {
    if (SameText(p_wsExt, u"xml")) return u"qvtmp_report_result." + p_wsExt;
    return u"qvtmp_report." + p_wsExt;
}

TQVReportOutcome TQVReportGenerator::GenerateReport(const TQVTemplateFileInfo& p_oTemplate) const {
    TQVReportOutcome oOutcome;
    WideString wsFolder = m_wsOutputFolder.empty() ? GetTempFolder() : m_wsOutputFolder;
    if (wsFolder.back() != u'/') wsFolder += u'/';
    oOutcome.m_wsDataFile = wsFolder + u"qvtmp_report.xml";
    oOutcome.m_wsOutputFile = wsFolder + ReportFileName(p_oTemplate.m_sFileFormatExt);

    // Outside the try block, so a failure to write the data file reaches the caller as an
    // exception.
    TQVReportDataWriter(m_oTree).WriteDataFile(oOutcome.m_wsDataFile, m_wsSourceRef, m_wsTargetRef,
                                               TQVReportDataWriter::IsFullForm(p_oTemplate.m_sBaseReportName),
                                               TQVDateTime::Now());
    WideString wsReport;
    std::string sEncoding;
    try {
        TQVReportTransformLimits oLimits;
        oLimits.m_pCancel = m_pCancel;
        wsReport = TransformReportFile(oOutcome.m_wsDataFile, p_oTemplate.m_sFileName, &sEncoding, oLimits);
    } catch (const EQVReportParseError& e) {
        VistaMessageDlg(nullptr, e.Message(), mtError, {mbOK, mbHelp}, 2039);
        return oOutcome;
    }

    // TransformReportFile gives the encoding in capitals, so a template declaring "utf-8" matches
    // too. Without a declaration the string is empty and the report is written as UTF-16.
    if (sEncoding == "UTF-8") {
        WriteUtf8Report(oOutcome.m_wsOutputFile, wsReport);
    } else {
        TQVTextFile oFile;
        oFile.AssignFile(oOutcome.m_wsOutputFile);
        oFile.Rewrite();
        oFile.SetUnicode(true);
        oFile.WriteLn(wsReport);
        oFile.Close();
    }
    // Reached only when writing raised nothing; a report that then fails to open still counts as
    // written.
    oOutcome.m_bWritten = true;
    if (!m_bOpenWhenWritten) return oOutcome;

    if (!IsOpenableReportExt(p_oTemplate.m_sFileFormatExt)) {
        // Only documents of the kinds a report normally is go to the desktop; whatever
        // program another extension is tied to is not started from a template's name.
        VistaMessageDlg(nullptr,
                        FormatWide(u"The report was written to \"%s\".\r\nReports of type \"%s\" are not opened "
                                   u"automatically.",
                                   {oOutcome.m_wsOutputFile, p_oTemplate.m_sFileFormatExt}),
                        mtInformation, {mbOK}, 0);
        return oOutcome;
    }
    oOutcome.m_bOpened = m_pOpenFile ? m_pOpenFile(oOutcome.m_wsOutputFile)
                                     : ShellOpenFile(nullptr, oOutcome.m_wsOutputFile);
    return oOutcome;
}

}  // namespace qv
