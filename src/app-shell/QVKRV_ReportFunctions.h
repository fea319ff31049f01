// Report functions over the comparison result tree (node data, status, result text and
// Unicode status, counts of children by status, recursive counts of nodes and differences)
// and the report data file "qvtmp_report.xml" that the report templates turn into the
// finished report.
#pragma once
#include <initializer_list>
#include <set>

#include "QVException.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

class ENodeStatusMissing : public Exception {
public:
    using Exception::Exception;
};

// Report format version whose counts leave out the "ROLES" category.
inline constexpr const char16_t* c_wsReportFormat221 = u"2.2.1";

TQVKVNodeType GetReportNodeType(const TQVTreeNode* p_pNode);
// A node without data raises ENodeStatusMissing "Node status missing" (also the four below).
TTreeViewCompareResultData& GetReportNodeData(const TQVTreeNode* p_pNode);
TSimpleEqualStatus GetReportNodeSimpleStatus(const TQVTreeNode* p_pNode);
// Backslashes doubled, then every CR LF written as the four characters \r\n.
WideString GetReportNodeResultText(const TQVTreeNode* p_pNode);
TScriptOperationType GetReportNodeOperationType(const TQVTreeNode* p_pNode);
// "both", "source", "target" or "none".
WideString GetReportNodeUnicodeStatus(const TQVTreeNode* p_pNode);
TItemEqualStatus GetReportNodeCompareStatus(const TQVTreeNode* p_pNode);
bool IsReportNodeEqual(const TQVTreeNode* p_pNode);
bool IsReportNodeDifferent(const TQVTreeNode* p_pNode);
bool IsReportNodeMadeEqual(const TQVTreeNode* p_pNode);
bool IsReportNodeGroup(const TQVTreeNode* p_pNode);
int CountChildNodesWithStatus(const TQVTreeNode* p_pNode, const std::set<TSimpleEqualStatus>& p_oStatuses);
void FindSchemaCategoryNodes(const TQVTreeView& p_oTree, TQVTreeNode*& p_pSchemas, TQVTreeNode*& p_pXmlSchemaColls);
int CountEmptySchemaCategoryNodes(const TQVTreeView& p_oTree);
int GetReportTotalNodeCount(const TQVTreeView& p_oTree, const WideString& p_wsFormatVersion);
int CountReportSubNodes(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion);
int CountReportDifferences(const TQVTreeNode* p_pNode, const WideString& p_wsFormatVersion);

// What a character XML 1.0 cannot hold at all becomes in the data file.
inline constexpr char16_t c_cXmlReplacementChar = 0xFFFD;
// The five characters XML reserves and those from 128 to 255 as character references;
// control characters other than tab, line feed and carriage return, and U+FFFE and U+FFFF,
// as c_cXmlReplacementChar; every other character as it is.
WideString XMLEscapeChar(char16_t p_c);
// A blank right after a blank becomes "&#160;"; a surrogate without its partner becomes
// c_cXmlReplacementChar; every other character as XMLEscapeChar.
WideString XMLEscapeText(const WideString& p_wsText);
WideString GetDayOrdinalSuffix(int p_iDay);

// A calendar moment as the reports print it.
struct TQVDateTime {
    int m_iYear = 2000;
    int m_iMonth = 1;
    int m_iDay = 1;
    int m_iHour = 0;
    int m_iMinute = 0;
    static TQVDateTime Now();
    // "yyyy/mm/dd hh:nn".
    WideString ToReportText() const;
};

// Writes the report data file from the result tree.
class TQVReportDataWriter {
public:
    explicit TQVReportDataWriter(const TQVTreeView& p_oTree) : m_oTree(p_oTree) {}

    TQVTreeNode* FindCategoryNode(TQVKVNodeType p_kNodeType) const;
    WideString GetStatusCountLines(TQVKVNodeType p_kNodeType) const;
    WideString GetItemLines(TQVKVNodeType p_kNodeType, bool p_bFull) const;
    // The full form for the base report name "BASEREPORT2" (ignoring case), else the short one.
    static bool IsFullForm(const WideString& p_wsBaseReportName);
    // The file name in the temporary folder.
    static WideString DefaultFileName();
    // Writes the whole file (UTF-16LE, FF FE first). A reference's password reads
    // "(removed)".
    void WriteDataFile(const WideString& p_wsFileName, const WideString& p_wsSourceRef,
                       const WideString& p_wsTargetRef, bool p_bFull, const TQVDateTime& p_oDate) const;

private:
    const TQVTreeView& m_oTree;
};

// The reference with its login and password replaced by "(removed)" (only where given);
// a plain script file name is returned unchanged.
WideString RefTextWithoutSecrets(const WideString& p_wsRef);
WideString ReferenceAttributeText(const WideString& p_wsRef);

}  // namespace qv
