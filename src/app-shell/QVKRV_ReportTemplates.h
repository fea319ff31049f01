// The report templates of the templates folder, grouped into reports and their styles, the
// report and style chosen last in this run, and the generation of one report: the data file
// written from the result tree, transformed with the chosen template, written and opened.
//
// A template is a file "<sequence>.<base report>.<report>.<style>.<extension>.xsl"; "_" in
// the report and style names stands for a blank. Files whose first field is "Lib" are shared
// stylesheets that templates include, not templates.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

// One template file; owned by its report.
struct TQVTemplateFileInfo {
    WideString m_sStyleDisplayText;  // fourth name field, "_" as blanks
    WideString m_sFileName;          // full path
    int m_iSequenceNumber = 0;       // not set by the scanner: the report's list holds it
    WideString m_sFileFormatExt;     // fifth name field, as written
    WideString m_sBaseReportName;    // second name field
};

// One report: its styles, ordered by sequence number once the scan is done.
class TQVReportListInfo {
public:
    struct TTemplateEntry {
        int m_iSequenceNumber;
        std::unique_ptr<TQVTemplateFileInfo> m_oTemplate;
    };
    std::vector<TTemplateEntry> m_oTemplateFiles;
    int m_iSequenceNumber = 0;  // of its first template met in the folder listing
    WideString m_sDisplayText;  // third name field, "_" as blanks

    void Clear() { m_oTemplateFiles.clear(); }
};

// The reports of one templates folder, ordered by their sequence numbers.
class TQVReportList {
public:
    // Rebuilds the list from the folder; true when it holds at least one report. A file
    // "*.xsl" whose first name field is neither a number nor "Lib" brings up the question
    // whether to delete it (Yes deletes it); either way it is passed over.
    bool PopulateReportStyles(const WideString& p_wsFolder);
    void Clear() { m_oReports.clear(); }

    int Count() const { return static_cast<int>(m_oReports.size()); }
    bool IsEmpty() const { return m_oReports.empty(); }
    TQVReportListInfo& Report(int p_iIndex) const { return *m_oReports.at(p_iIndex); }

private:
    TQVReportListInfo* FindOrAddReport(int p_iSequenceNumber, const WideString& p_wsDisplayText);

    std::vector<std::unique_ptr<TQVReportListInfo>> m_oReports;
    TQVReportListInfo* m_pLastReport = nullptr;
    WideString m_wsLastReportName;
};

// The report and style texts chosen last in this run (both empty at start).
struct TQVReportSelection {
    WideString m_wsReport;
    WideString m_wsStyle;
};
TQVReportSelection& LastReportSelection();

// Index of the first text equal to p_wsText ignoring case, or -1 (the drop-down lists'
// own lookup).
int IndexOfText(const std::vector<WideString>& p_aTexts, const WideString& p_wsText);

// The output extensions a finished report is opened for: html, xml and txt (any case).
// Other outputs are written and left where they are.
bool IsOpenableReportExt(const WideString& p_wsExt);

// What became of one generation.
struct TQVReportOutcome {
    bool m_bWritten = false;  // false after a parse error (already shown)
    bool m_bOpened = false;   // handed to the desktop
    WideString m_wsDataFile;
    WideString m_wsOutputFile;
};

// Generates one report from the tree with the template: writes the data file in the form
// the template asks for, transforms it, writes the report (ReportFileName) in the private
// temporary folder and opens it when its extension is one of html, xml and txt. The report
// is UTF-16LE with FF FE first, unless its template declares UTF-8 as the encoding of an HTML
// or XML output: then UTF-8, so that the charset a page declares is the one it is written in. A data
// file or template that cannot be parsed shows the parse-error message and gives an outcome
// that is not written; other errors (a refused or failed transform, file errors) raise.
// "qvtmp_report." and the extension; "qvtmp_report_result.xml" for an XML report, whose
// plain name is the data file's ("qvtmp_report.xml"), so that the report never overwrites
// the data it was made from.
WideString ReportFileName(const WideString& p_wsExt);

class TQVReportGenerator {
public:
    TQVReportGenerator(const TQVTreeView& p_oTree, WideString p_wsSourceRef, WideString p_wsTargetRef)
        : m_oTree(p_oTree), m_wsSourceRef(std::move(p_wsSourceRef)), m_wsTargetRef(std::move(p_wsTargetRef)) {}

    TQVReportOutcome GenerateReport(const TQVTemplateFileInfo& p_oTemplate) const;

    // Opens a finished report; the desktop's program (xdg-open) unless set (tests).
    std::function<bool(const WideString&)> m_pOpenFile;
    // Off: the report is written and neither opened nor announced; the caller tells the
    // user where it is and opens it (the reports dialog).
    bool m_bOpenWhenWritten = true;
    // The folder both files go to; the private temporary folder unless set (tests).
    WideString m_wsOutputFolder;
    // Set from another thread (the dialog's Cancel), it stops the template's transform.
    const std::atomic<bool>* m_pCancel = nullptr;

private:
    const TQVTreeView& m_oTree;
    WideString m_wsSourceRef;
    WideString m_wsTargetRef;
};

}  // namespace qv
