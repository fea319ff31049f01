#include "QVKRV_ReportFunctions.h"

#include <ctime>

#include "QVKRV_ScriptOperation.h"
#include "QVKRV_ScriptRef.h"
#include "QVSQLUtil_Common.h"
#include "QVTextFile.h"
#include "QVWinStd.h"

namespace qv {

namespace {

WideString Replace(WideString p_ws, WideStringView p_wsOld, WideStringView p_wsNew) {
    WideString wsOut;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iPos = p_ws.find(p_wsOld, iStart);
        if (iPos == WideString::npos) break;
        wsOut.append(p_ws, iStart, iPos - iStart);
        wsOut.append(p_wsNew);
        iStart = iPos + p_wsOld.size();
    }
    wsOut.append(p_ws, iStart, WideString::npos);
    return wsOut;
}

bool IsRolesUnderOldFormat(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion) {
    return p_wsFormatVersion == c_wsReportFormat221 && p_pNode->Text() == u"ROLES";
}

struct TReportCategory {
    TQVKVNodeType m_kNodeType;
    const char16_t* m_wsSummaryWord;
    const char16_t* m_wsItemWord;
};
// The kinds a report counts and lists, in report order. Functions are among them: a report
// that left them out said nothing of objects the comparison had found different.
constexpr TReportCategory c_aReportCategories[] = {
    {ntStoredProcs, u"storedprocs", u"storedproc"},
    {ntFunctions, u"functions", u"function"},
    {ntTables, u"tables", u"table"},
    {ntViews, u"views", u"view"},
    {ntTriggers, u"triggers", u"trigger"},
    {ntDefaults, u"defaults", u"default"},
    {ntRules, u"rules", u"rule"},
    {ntUDTs, u"udts", u"udt"},
};

const char16_t* c_aMonthNames[] = {u"January", u"February", u"March", u"April", u"May", u"June",
                                   u"July", u"August", u"September", u"October", u"November", u"December"};
const char16_t* c_aDayNames[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday",
                                 u"Thursday", u"Friday", u"Saturday"};

WideString TwoDigits(int p_i) { return (p_i < 10 ? u"0" : u"") + IntToWide(p_i); }

int DayOfWeek(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

TQVKVNodeType GetReportNodeType(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || p_pNode->Data() == nullptr) return ntNone;
    return p_pNode->Data()->NodeType();
}

TTreeViewCompareResultData& GetReportNodeData(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || p_pNode->Data() == nullptr) throw ENodeStatusMissing(u"Node status missing");
    return *p_pNode->Data();
}

TSimpleEqualStatus GetReportNodeSimpleStatus(const TQVTreeNode* p_pNode) {
    return ItemEqualStatusToSimpleStatus(GetReportNodeData(p_pNode).CompareStatus());
}

WideString GetReportNodeResultText(const TQVTreeNode* p_pNode) {
    const WideString ws = Replace(GetReportNodeData(p_pNode).CompareResultTextAsWideString(), u"\\", u"\\\\");
    return Replace(ws, u"\r\n", u"\\r\\n");
}

TScriptOperationType GetReportNodeOperationType(const TQVTreeNode* p_pNode) {
    return GetReportNodeData(p_pNode).OperationType();
}

WideString GetReportNodeUnicodeStatus(const TQVTreeNode* p_pNode) {
    const TTreeViewCompareResultData& oData = GetReportNodeData(p_pNode);
    const bool s = oData.Item1Operation() != nullptr && oData.Item1Operation()->ContainsUnicodeChars();
    const bool t = oData.Item2Operation() != nullptr && oData.Item2Operation()->ContainsUnicodeChars();
    if (s && t) return u"both";
    if (s) return u"source";
    if (t) return u"target";
    return u"none";
}

TItemEqualStatus GetReportNodeCompareStatus(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || p_pNode->Data() == nullptr) return iesNone;
    return p_pNode->Data()->CompareStatus();
}

bool IsReportNodeEqual(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || p_pNode->Data() == nullptr) return false;
    const TItemEqualStatus k = p_pNode->Data()->CompareStatus();
    return k == iesEqual || k == iesMadeEqual;
}

bool IsReportNodeDifferent(const TQVTreeNode* p_pNode) {
    const TItemEqualStatus k = GetReportNodeCompareStatus(p_pNode);
    return !(k == iesEqual || k == iesMadeEqual);
}

bool IsReportNodeMadeEqual(const TQVTreeNode* p_pNode) {
    return GetReportNodeCompareStatus(p_pNode) == iesMadeEqual;
}

bool IsReportNodeGroup(const TQVTreeNode* p_pNode) {
    if (p_pNode == nullptr || p_pNode->Data() == nullptr) return true;
    const TQVKVNodeLevel k = p_pNode->Data()->NodeLevel();
    return k == nlScript || k == nlCategory;
}

int CountChildNodesWithStatus(const TQVTreeNode* p_pNode, const std::set<TSimpleEqualStatus>& p_oStatuses) {
    if (p_pNode == nullptr) return 0;
    int iCount = 0;
    for (int i = 0; i < p_pNode->Count(); ++i)
        if (p_oStatuses.count(GetReportNodeSimpleStatus(p_pNode->Item(i))) != 0) ++iCount;
    return iCount;
}

void FindSchemaCategoryNodes(const TQVTreeView& p_oTree, TQVTreeNode*& p_pSchemas, TQVTreeNode*& p_pXmlSchemaColls) {
    p_pSchemas = nullptr;
    p_pXmlSchemaColls = nullptr;
    const TQVTreeNode* pRoot = p_oTree.GetFirstNode();
    if (pRoot == nullptr) return;
    for (int i = 0; i < pRoot->Count(); ++i) {
        TQVTreeNode* pNode = pRoot->Item(i);
        if (p_pSchemas == nullptr && SameText(pNode->Text(), u"SCHEMAS")) p_pSchemas = pNode;
        if (p_pXmlSchemaColls == nullptr && SameText(pNode->Text(), u"XML SCHEMA COLLS")) p_pXmlSchemaColls = pNode;
    }
}

int CountEmptySchemaCategoryNodes(const TQVTreeView& p_oTree) {
    TQVTreeNode* pSchemas = nullptr;
    TQVTreeNode* pXml = nullptr;
    FindSchemaCategoryNodes(p_oTree, pSchemas, pXml);
    return (pSchemas != nullptr && !pSchemas->HasChildren() ? 1 : 0) + (pXml != nullptr && !pXml->HasChildren() ? 1 : 0);
}

int GetReportTotalNodeCount(const TQVTreeView& p_oTree, const WideString& p_wsFormatVersion) {
    return p_oTree.Count() - (p_wsFormatVersion == c_wsReportFormat221 ? 1 : 0);
}

int CountReportSubNodes(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion) {
    if (p_pNode == nullptr || IsRolesUnderOldFormat(p_pNode, p_wsFormatVersion) || !IsReportNodeDifferent(p_pNode))
        return 0;
    int iCount = 0;
    for (int i = 0; i < p_pNode->Count(); ++i) iCount += 1 + CountReportSubNodes(p_pNode->Item(i), p_wsFormatVersion);
    return iCount;
}

int CountReportDifferences(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion) {
    if (p_pNode == nullptr || IsRolesUnderOldFormat(p_pNode, p_wsFormatVersion)) return 0;
    if (!IsReportNodeDifferent(p_pNode) && !IsReportNodeGroup(p_pNode)) return 0;
    int iCount = 0;
    for (int i = 0; i < p_pNode->Count(); ++i) {
        const TQVTreeNode* pChild = p_pNode->Item(i);
        if (pChild->Data() == nullptr && pChild->SameOnBothSides()) continue;
        iCount += (IsReportNodeDifferent(pChild) ? 1 : 0) + CountReportDifferences(pChild, p_wsFormatVersion);
    }
    return iCount;
}

namespace {

// XML 1.0 has no way to write these, not even as a character reference: a name that holds
// one (a control character, U+FFFE, U+FFFF) would make the data file unreadable to every
// template.
bool IsNotXmlChar(char16_t p_c) {
    return (p_c < 0x20 && p_c != u'\t' && p_c != u'\n' && p_c != u'\r') || p_c == 0xFFFE || p_c == 0xFFFF;
}

bool IsHighSurrogate(char16_t p_c) { return p_c >= 0xD800 && p_c <= 0xDBFF; }
bool IsLowSurrogate(char16_t p_c) { return p_c >= 0xDC00 && p_c <= 0xDFFF; }

// The characters XMLEscapeChar receives one by one: a surrogate without its partner (which
// no UTF-16 file can hold as a character) becomes the replacement character as well.
WideString WithXmlChars(const WideString& p_wsText) {
    WideString ws = p_wsText;
    for (std::size_t i = 0; i < ws.size(); ++i) {
        if (IsHighSurrogate(ws[i]) && i + 1 < ws.size() && IsLowSurrogate(ws[i + 1])) {
            ++i;
            continue;
        }
        if (IsHighSurrogate(ws[i]) || IsLowSurrogate(ws[i])) ws[i] = c_cXmlReplacementChar;
    }
    return ws;
}

}  // namespace

WideString XMLEscapeChar(char16_t p_c) {
    if (p_c == u'\'' || p_c == u'"' || p_c == u'&' || p_c == u'<' || p_c == u'>' || (p_c >= 128 && p_c <= 255))
        return u"&#" + IntToWide(p_c) + u";";
    if (IsNotXmlChar(p_c)) return WideString(1, c_cXmlReplacementChar);
    return WideString(1, p_c);
}

WideString XMLEscapeText(const WideString& p_wsText) {
    const WideString wsText = WithXmlChars(p_wsText);
    WideString wsOut;
    wsOut.reserve(wsText.size());
    for (std::size_t i = 0; i < wsText.size(); ++i) {
        if (wsText[i] == u' ' && i > 0 && wsText[i - 1] == u' ')
            wsOut += u"&#160;";
        else
            wsOut += XMLEscapeChar(wsText[i]);
    }
    return wsOut;
}

WideString GetDayOrdinalSuffix(int p_iDay) {
    const int iHundreds = p_iDay % 100;
    if (iHundreds >= 4 && iHundreds <= 20) return u"th";
    switch (p_iDay % 10) {
        case 1: return u"st";
        case 2: return u"nd";
        case 3: return u"rd";
        default: return u"th";
    }
}

TQVDateTime TQVDateTime::Now() {
    const std::time_t t = std::time(nullptr);
    std::tm oTm{};
    localtime_r(&t, &oTm);
    return TQVDateTime{oTm.tm_year + 1900, oTm.tm_mon + 1, oTm.tm_mday, oTm.tm_hour, oTm.tm_min};
}

WideString TQVDateTime::ToReportText() const {
    return IntToWide(m_iYear) + u"/" + TwoDigits(m_iMonth) + u"/" + TwoDigits(m_iDay) + u" " + TwoDigits(m_iHour) +
           u":" + TwoDigits(m_iMinute);
}

// The reference as an attribute value: without its secrets, and with the characters XML
// reserves written as character references, so that a file name with "&" keeps the data file
// readable.
WideString ReferenceAttributeText(const WideString& p_wsRef) {
    WideString ws;
    for (char16_t c : WithXmlChars(RefTextWithoutSecrets(p_wsRef))) ws += XMLEscapeChar(c);
    return ws;
}

WideString RefTextWithoutSecrets(const WideString& p_wsRef) { return TQVScriptRef(p_wsRef).DisplayText(); }

TQVTreeNode* TQVReportDataWriter::FindCategoryNode(TQVKVNodeType p_kNodeType) const {
    const TQVTreeNode* pRoot = m_oTree.GetFirstNode();
    if (pRoot == nullptr) return nullptr;
    for (int i = 0; i < pRoot->Count(); ++i)
        if (GetReportNodeType(pRoot->Item(i)) == p_kNodeType) return pRoot->Item(i);
    return nullptr;
}

WideString TQVReportDataWriter::GetStatusCountLines(TQVKVNodeType p_kNodeType) const {
    const TQVTreeNode* pNode = FindCategoryNode(p_kNodeType);
    struct TLine {
        const char16_t* m_wsWord;
        TSimpleEqualStatus m_kStatus;
    };
    static constexpr TLine c_aLines[] = {{u"notequal", sesNotEqual},
                                         {u"equal", sesEqual},
                                         {u"equivalent", sesEquivalent},
                                         {u"sourceonly", sesSourceOnly},
                                         {u"targetonly", sesTargetOnly}};
    WideString ws;
    for (const TLine& oLine : c_aLines) {
        if (!ws.empty()) ws += u"\r\n";
        ws += WideString(u"      <status type=\"") + oLine.m_wsWord + u"\" count=\"" +
              IntToWide(CountChildNodesWithStatus(pNode, {oLine.m_kStatus})) + u"\"></status>";
    }
    return ws;
}

WideString TQVReportDataWriter::GetItemLines(TQVKVNodeType p_kNodeType, bool p_bFull) const {
    const TQVTreeNode* pNode = FindCategoryNode(p_kNodeType);
    if (pNode == nullptr) return WideString();
    WideString wsItemWord = u"?";
    for (const TReportCategory& oCat : c_aReportCategories)
        if (oCat.m_kNodeType == p_kNodeType) wsItemWord = oCat.m_wsItemWord;
    WideString ws;
    for (int i = 0; i < pNode->Count(); ++i) {
        const TQVTreeNode* pChild = pNode->Item(i);
        WideString wsOpType;
        switch (GetReportNodeOperationType(pChild)) {
            case soDrop: wsOpType = u"drop"; break;
            case soCreate: wsOpType = u"create"; break;
            case soDropAndCreate: wsOpType = u"both"; break;
            case soUnknown: wsOpType = u"unknown"; break;
            default: wsOpType = u"undefined"; break;
        }
        WideString wsStatus;
        switch (GetReportNodeSimpleStatus(pChild)) {
            case sesNotEqual: wsStatus = u"notequal"; break;
            case sesEquivalent: wsStatus = u"equivalent"; break;
            case sesEqual: wsStatus = u"equal"; break;
            case sesSourceOnly: wsStatus = u"sourceonly"; break;
            case sesTargetOnly: wsStatus = u"targetonly"; break;
            default: wsStatus = u"?"; break;
        }
        if (i > 0) ws += u"\r\n";
        ws += u"    <item type=\"" + wsItemWord + u"\" name=\"" + XMLEscapeText(pChild->Text()) + u"\" op_type=\"" +
              wsOpType + u"\" compare_status=\"" + wsStatus + u"\"";
        if (p_bFull)
            ws += u" result_text=\"" + XMLEscapeText(GetReportNodeResultText(pChild)) + u"\" unicode_status=\"" +
                  GetReportNodeUnicodeStatus(pChild) + u"\"";
        ws += u" />";
    }
    return ws;
}

bool TQVReportDataWriter::IsFullForm(const WideString& p_wsBaseReportName) {
    return UpperCase(p_wsBaseReportName) == u"BASEREPORT2";
}

WideString TQVReportDataWriter::DefaultFileName() {
    WideString wsFolder = GetTempFolder();
    if (!wsFolder.empty() && wsFolder.back() != u'/') wsFolder += u'/';
    return wsFolder + u"qvtmp_report.xml";
}

void TQVReportDataWriter::WriteDataFile(const WideString& p_wsFileName, const WideString& p_wsSourceRef,
                                        const WideString& p_wsTargetRef, bool p_bFull,
                                        const TQVDateTime& p_oDate) const {
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Rewrite();
    oFile.SetUnicode(true);
    const WideString wsLongDate = WideString(c_aDayNames[DayOfWeek(p_oDate.m_iYear, p_oDate.m_iMonth, p_oDate.m_iDay)]) +
                                  u", " + c_aMonthNames[p_oDate.m_iMonth - 1] + u" " + IntToWide(p_oDate.m_iDay) +
                                  u", " + IntToWide(p_oDate.m_iYear);
    oFile.WriteLn(u"<?xml-stylesheet type=\"text/xsl\" href=\"FullReport.xsl\"?>");
    oFile.WriteLn(u"<kestrovareport>");
    oFile.WriteLn(u"  <title>Kestrova Full Report</title>");
    oFile.WriteLn(u"  <reportdate value=\"" + IntToWide(p_oDate.m_iYear) + u"-" + TwoDigits(p_oDate.m_iMonth) + u"-" +
                  TwoDigits(p_oDate.m_iDay) + u"\" text=\"" + wsLongDate + u"\">");
    oFile.WriteLn(u"    <year value=\"" + IntToWide(p_oDate.m_iYear) + u"\" text=\"" + IntToWide(p_oDate.m_iYear) +
                  u"\"></year>");
    oFile.WriteLn(u"    <month value=\"" + IntToWide(p_oDate.m_iMonth) + u"\" text=\"" +
                  c_aMonthNames[p_oDate.m_iMonth - 1] + u"\"></month>");
    oFile.WriteLn(u"    <day value=\"" + IntToWide(p_oDate.m_iDay) + u"\" text=\"" + IntToWide(p_oDate.m_iDay) +
                  GetDayOrdinalSuffix(p_oDate.m_iDay) + u"\"></day>");
    oFile.WriteLn(u"  </reportdate>");
    oFile.WriteLn(u"  <files>");
    oFile.WriteLn(u"    <file type=\"source\" name=\"" + ReferenceAttributeText(p_wsSourceRef) + u"\"></file>");
    oFile.WriteLn(u"    <file type=\"target\" name=\"" + ReferenceAttributeText(p_wsTargetRef) + u"\"></file>");
    oFile.WriteLn(u"  </files>");
    oFile.WriteLn(u"  <summary>");
    for (const TReportCategory& oCat : c_aReportCategories) {
        oFile.WriteLn(WideString(u"    <object type=\"") + oCat.m_wsSummaryWord + u"\">");
        oFile.WriteLn(GetStatusCountLines(oCat.m_kNodeType));
        oFile.WriteLn(u"    </object>");
    }
    oFile.WriteLn(u"  </summary>");
    oFile.WriteLn(u"  <detail>");
    for (const TReportCategory& oCat : c_aReportCategories) oFile.WriteLn(GetItemLines(oCat.m_kNodeType, p_bFull));
    oFile.WriteLn(u"  </detail>");
    oFile.WriteLn(u"</kestrovareport>");
    oFile.Close();
}

}  // namespace qv
