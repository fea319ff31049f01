/*
 * Checks the text helpers, node tests, counts and the two writers that turn a comparison tree into
 * report files. ReportTreeTest builds the category tree from two empty sides; its tests then hang
 * nodes with a chosen status below a category and ask the report functions what they make of them.
 * The writer tests also write files to a temporary folder and read them back. Nodes pile up in one
 * tree, so later lines of a test see what earlier ones added.
 */
#include "QVKRV_ReportFunctions.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "AppShellTestSupport.h"
#include "QVKRV_Classes.h"
#include "QVKRV_ResultTree.h"

namespace qv::test {
namespace {

// A tree as the builder makes it from two empty sides, with object and leaf nodes added
// by hand.
class ReportTreeTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        TSourceTargetName oNames;
        TQVResultTreeBuilder(m_oTree, m_oSource, m_oTarget).BuildComparisonTree(TScriptGenObjectSet(), {}, oNames);
    }
    // Looks among the direct children of the first root for an exact caption. Any other caption
    // gives nullptr, which the callers use at once, so a test must spell a category as the builder
    // does.
    TQVTreeNode* Category(const char16_t* p_wsCaption) {
        TQVTreeNode* pRoot = m_oTree.GetFirstNode();
        for (int i = 0; i < pRoot->Count(); ++i)
            if (pRoot->Item(i)->Text() == p_wsCaption) return pRoot->Item(i);
        return nullptr;
    }
    TQVTreeNode* Add(TQVTreeNode* p_pParent, const WideString& p_wsText, TItemEqualStatus p_kStatus,
                     TScriptOperationType p_kOp = soCreate, const WideString& p_wsResult = u"") {
        TTreeViewCompareResultData oData;
        oData.SetCompareStatus(p_kStatus);
        oData.SetOperationType(p_kOp);
        // Categories sit at level 1, so a node added to one becomes an object and a node added to
        // an object becomes a leaf: p2 below STORED PROCS, then its child.
        oData.SetNodeLevel(p_pParent->Level() == 1 ? nlObject : nlLeaf);
        oData.SetCompareResultTextAsWideString(p_wsResult);
        TQVTreeNode* pNode = p_pParent->AddChild(p_wsText);
        pNode->SetData(std::move(oData));
        return pNode;
    }

    TDBStructure m_oSource, m_oTarget;
    TQVTreeView m_oTree;
};

TEST(ReportFunctions, Escaping) {
    // The first space of a run stays a space and the next becomes the no-break space, number 160.
    // The letter é goes out as its number, 233, while Ω stays as it is.
    EXPECT_EQ(XMLEscapeText(u"a  b'\u00e9\u03a9<&>\""), u"a &#160;b&#39;&#233;\u03a9&#60;&#38;&#62;&#34;");
    EXPECT_EQ(XMLEscapeText(u"   "), u" &#160;&#160;");
    // Characters XML 1.0 cannot hold are replaced; tab, line breaks and pairs stay.
    EXPECT_EQ(XMLEscapeText(u"a\u0001\u001f\t\r\n\ufffe\uffff\U0001F600\xd800z\xdc00"),
              u"a\ufffd\ufffd\t\r\n\ufffd\ufffd\U0001F600\ufffdz\ufffd");
    // The last two digits decide before the last one: 111 ends in 11 and takes "th", 101 ends in
    // 01 and takes "st". Both show the rule beyond the days of a month.
    const struct {
        int m_iDay;
        const char16_t* m_wsSuffix;
    } aDays[] = {{1, u"st"}, {2, u"nd"}, {3, u"rd"}, {4, u"th"}, {11, u"th"}, {12, u"th"}, {13, u"th"}, {21, u"st"}, {22, u"nd"}, {23, u"rd"}, {31, u"st"}, {111, u"th"}, {101, u"st"}};
    for (const auto& o : aDays) EXPECT_EQ(GetDayOrdinalSuffix(o.m_iDay), o.m_wsSuffix) << o.m_iDay;
    EXPECT_EQ(RefTextWithoutSecrets(u"/plain/file.sql"), u"/plain/file.sql");
    EXPECT_EQ(RefTextWithoutSecrets(u"||srv|db|s.sql|sa|pw"), u"|| srv | db | s.sql | (removed) | (removed)");
}

TEST_F(ReportTreeTest, NodeFunctionsAndCounts) {
    TQVTreeNode* pProcs = Category(u"STORED PROCS");
    TQVTreeNode* pEqual = Add(pProcs, u"p1", iesEqual);
    Add(pEqual, u"hidden", iesDifferent);
    TQVTreeNode* pDiff = Add(pProcs, u"p2", iesDifferent, soDrop, u"C:\\x\r\ny");
    Add(pDiff, u"leaf", iesDifferent);
    Add(pProcs, u"p3", iesOnlyExtPropDiffer);
    Add(pProcs, u"p4", iesMadeEqual);
    TQVTreeNode* pRoles = Category(u"ROLES");
    Add(pRoles, u"r1", iesExtra);

    EXPECT_EQ(GetReportNodeResultText(pDiff), u"C:\\\\x\\r\\ny");
    EXPECT_TRUE(IsReportNodeEqual(Category(u"STORED PROCS")->Item(3)));
    EXPECT_FALSE(IsReportNodeDifferent(Category(u"STORED PROCS")->Item(3)));
    TQVTreeNode* pNoData = Category(u"UNKNOWN")->AddChild(u"SOURCE: x");
    EXPECT_TRUE(IsReportNodeDifferent(pNoData));
    EXPECT_TRUE(IsReportNodeGroup(pNoData));
    EXPECT_THROW(GetReportNodeData(pNoData), ENodeStatusMissing);
    // p4, made equal, passes for equal in the node test above but counts as not equal here. So p1
    // alone gives the 1, and p2 with p4 gives the 2.
    EXPECT_EQ(CountChildNodesWithStatus(pProcs, {sesEqual}), 1);
    EXPECT_EQ(CountChildNodesWithStatus(pProcs, {sesNotEqual, sesEquivalent, sesSourceOnly, sesTargetOnly}), 2)
        << "only-extended-properties counts in none of the five; made equal folds into not equal";

    const TQVTreeNode* pRoot = m_oTree.GetFirstNode();
    // Differences: p2, leaf, p3, r1, the UNKNOWN node; p1's child is not visited.
    EXPECT_EQ(CountReportDifferences(pRoot, u""), 5);
    // With the path 2.2.1 given, the node it names is left out, so both the differences (4 for 5)
    // and the total drop by one.
    EXPECT_EQ(CountReportDifferences(pRoot, u"2.2.1"), 4);
    EXPECT_EQ(GetReportTotalNodeCount(m_oTree, u"2.2.1"), GetReportTotalNodeCount(m_oTree, u"") - 1);
    EXPECT_EQ(CountEmptySchemaCategoryNodes(m_oTree), 2);
}

TEST_F(ReportTreeTest, DataFileParsesAndHoldsTheCounts) {
    Add(Category(u"TABLES"), u"Orders", iesDifferent, soDropAndCreate, u"Column differs");
    Add(Category(u"TABLES"), u"Big  Table", iesEqual);
    Add(Category(u"TABLES"), u"Caf\u00e9", iesExtra);
    Add(Category(u"VIEWS"), u"v", iesMissing, soDrop);
    const std::string sFile = m_oDir.file("qvtmp_report.xml");
    TQVReportDataWriter(m_oTree).WriteDataFile(Utf8ToWide(sFile), u"/in/R&D.sql", u"||srv|db||sa|pw", true,
                                               TQVDateTime{2026, 12, 22, 9, 5});
    const std::string sBytes = ReadBytes(sFile);
    ASSERT_GE(sBytes.size(), 2u);
    EXPECT_EQ(sBytes.substr(0, 2), "\xFF\xFE");
    // In UTF-16 a zero byte follows each of these letters, so "pw" is searched as p, zero, w. The
    // explicit length 3 is needed because a C string would end at the zero.
    EXPECT_EQ(sBytes.find("p\0w", 0, 3), std::string::npos) << "no password in the data file";

    xmlDocPtr pDoc = xmlReadFile(sFile.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(pDoc, nullptr) << "the data file is well-formed";
    xmlXPathContextPtr pCtx = xmlXPathNewContext(pDoc);
    // Each path is wrapped in string(), so a path that matches nothing gives an empty text, not an
    // error. The "0" expected for udts therefore proves that a kind without objects still gets its
    // count written.
    auto Value = [&](const char* p_sPath) {
        xmlXPathObjectPtr p = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(p_sPath), pCtx);
        std::string s = p != nullptr && p->type == XPATH_STRING ? reinterpret_cast<const char*>(p->stringval) : "";
        xmlXPathFreeObject(p);
        return s;
    };
    EXPECT_EQ(Value("string(/kestrovareport/summary/object[@type='tables']/status[@type='notequal']/@count)"), "1");
    EXPECT_EQ(Value("string(/kestrovareport/summary/object[@type='tables']/status[@type='equal']/@count)"), "1");
    EXPECT_EQ(Value("string(/kestrovareport/summary/object[@type='tables']/status[@type='sourceonly']/@count)"), "1");
    EXPECT_EQ(Value("string(/kestrovareport/summary/object[@type='views']/status[@type='targetonly']/@count)"), "1");
    EXPECT_EQ(Value("string(/kestrovareport/summary/object[@type='udts']/status[@type='equal']/@count)"), "0");
    EXPECT_EQ(Value("string(/kestrovareport/files/file[@type='source']/@name)"), "/in/R&D.sql");
    EXPECT_EQ(Value("string(/kestrovareport/detail/item[@name='Orders']/@op_type)"), "both");
    EXPECT_EQ(Value("string(/kestrovareport/detail/item[@name='Orders']/@result_text)"), "Column differs");
    EXPECT_EQ(Value("string(/kestrovareport/detail/item[@type='view']/@compare_status)"), "targetonly");
    EXPECT_EQ(Value("string(/kestrovareport/reportdate/day/@text)"), "22nd");
    xmlXPathFreeContext(pCtx);
    xmlFreeDoc(pDoc);
}

TEST_F(ReportTreeTest, BatchReportGoesWideOnlyForCharactersAbove255) {
    Add(Category(u"TABLES"), u"Caf\u00e9", iesEqual);
    const std::string sAnsi = m_oDir.file("ansi.txt");
    WriteBatchReport(m_oTree, Utf8ToWide(sAnsi), u"", TQVDateTime{2026, 1, 2, 3, 4});
    // Latin-1 letters: UTF-8 with its mark, never 8-bit bytes a UTF-8 reader shows broken.
    const std::string sBytes = ReadBytes(sAnsi);
    // The 40 bytes are 3 of the mark, 36 of title and time, and the carriage return. The literal
    // is split after the mark because the C of "Comparison" would otherwise be read as another hex
    // digit of the last escape.
    EXPECT_EQ(sBytes.substr(0, 40),
              "\xEF\xBB\xBF"
              "Comparison Report - 2026/01/02 03:04\r");
    EXPECT_NE(sBytes.find("  =   Caf\xC3\xA9\r\n"), std::string::npos) << "UTF-8";

    Add(Category(u"VIEWS"), u"\u03a9mega", iesEqual);
    const std::string sWide = m_oDir.file("wide.txt");
    WriteBatchReport(m_oTree, Utf8ToWide(sWide), u"", TQVDateTime{2026, 1, 2, 3, 4});
    EXPECT_EQ(ReadBytes(sWide).substr(0, 4), std::string("\xFF\xFE"
                                                         "C\0",
                                                         4));
}

TEST_F(ReportTreeTest, BatchReportEncodingFollowsTheCaptionsOfTheFirstRootAsTheyAreNow) {
    // The encoding is that of the captions when the report is written: a caption renamed
    // takes its old characters with it, and another root's captions are no part of it.
    int iReport = 0;
    // Writes a new file at each call, r1.txt, r2.txt and so on, and judges by its first bytes
    // alone. rfind with position 0 matches only at the start, so a file with neither mark counts
    // as ASCII.
    auto Encoding = [&]() {
        const std::string sFile = m_oDir.file("r" + std::to_string(++iReport) + ".txt");
        WriteBatchReport(m_oTree, Utf8ToWide(sFile), u"", TQVDateTime{2026, 1, 2, 3, 4});
        const std::string sBytes = ReadBytes(sFile);
        return sBytes.rfind("\xFF\xFE", 0) == 0 ? "UTF-16" : sBytes.rfind("\xEF\xBB\xBF", 0) == 0 ? "UTF-8"
                                                                                                  : "ASCII";
    };
    TQVTreeNode* pNode = Add(Category(u"TABLES"), u"\u03a9mega", iesEqual);
    EXPECT_STREQ(Encoding(), "UTF-16");
    pNode->SetText(u"Omega");
    EXPECT_STREQ(Encoding(), "ASCII");
    pNode->SetText(u"Caf\u00e9");
    EXPECT_STREQ(Encoding(), "UTF-8");
    m_oTree.AddRoot(u"OTHER")->AddChild(u"\u03a9")->AddChild(u"\u0000");
    EXPECT_STREQ(Encoding(), "UTF-8");
    pNode->SetText(u"Omega");
    EXPECT_STREQ(Encoding(), "ASCII");
    // The length 3 keeps the zero inside the caption, where a plain literal would end after the a.
    // A caption holding a zero makes the report UTF-16 although no character is above 255.
    pNode->SetText(WideString(u"a\0b", 3));
    EXPECT_STREQ(Encoding(), "UTF-16");
}

}  // namespace
}  // namespace qv::test
