// XML schema collections compare as XML: layout does not count, content does; texts that are
// not XML compare as text.
#include "QVKRV_XmlSchemaText.h"

#include <gtest/gtest.h>

#include "CompareTestObjects.h"
#include "QVKRV_CompareRoutines.h"
#include "QVKRV_TransformObjects.h"
#include <libxml/parser.h>

namespace qv {
namespace {

// The base text from which nearly all cases are made by editing. Its CRLF line ends, the
// attributes spread over lines, the line break inside the documentation and the doubled quote in
// the default value are each needed by some case. The edits look for exact substrings, blanks
// included, so a change here can leave an edit without a match.
const char c_sSchema[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<xsd:schema targetNamespace=\"urn:a\"\r\n"
    "    xmlns=\"urn:a\" elementFormDefault=\"qualified\"\r\n"
    "    xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" >\r\n"
    "    <xsd:element name=\"Order\" >\r\n"
    "        <xsd:annotation><xsd:documentation>An order,\r\n"
    "            as sent.</xsd:documentation></xsd:annotation>\r\n"
    "        <xsd:complexType>\r\n"
    "            <xsd:sequence>\r\n"
    "                <xsd:element name=\"Id\" type=\"xsd:int\" />\r\n"
    "                <xsd:element name=\"Note\" type=\"xsd:string\" default=\"it''s\" minOccurs=\"0\" />\r\n"
    "            </xsd:sequence>\r\n"
    "        </xsd:complexType>\r\n"
    "    </xsd:element>\r\n"
    "</xsd:schema>";

// Replaces only the first match. A pattern that isn't found is recorded as a test failure and the
// text comes back unchanged, so an edit that has stopped matching can't pass for a real one.
std::string Replaced(std::string p_s, const std::string& p_sFrom, const std::string& p_sTo) {
    const size_t i = p_s.find(p_sFrom);
    EXPECT_NE(i, std::string::npos) << p_sFrom;
    if (i != std::string::npos) p_s.replace(i, p_sFrom.size(), p_sTo);
    return p_s;
}

std::string WithTrailingBlanks(std::string p_s) {
    // The three inserted blanks push the CRLF from i to i + 3, so i + 5 is the first position
    // after it. Searching from any earlier point up to i + 3 would find the same pair again and
    // never end. The last line has no CRLF and gets no blanks.
    for (size_t i = p_s.find("\r\n"); i != std::string::npos; i = p_s.find("\r\n", i + 5)) p_s.insert(i, "   ");
    return p_s;
}

// Gives both collections the same name, so the XML text is the only thing the callers vary. The
// explanation is handed back only when a pointer is passed.
TItemEqualStatus Compare(const std::string& p_s1, const std::string& p_s2, WideString* p_pText = nullptr) {
    TQVSQLXmlSchemaCollection o1, o2;
    o1.SetName(test::Name(u"c"));
    o2.SetName(test::Name(u"c"));
    o1.SetXmlText(Utf8ToWide(p_s1));
    o2.SetXmlText(Utf8ToWide(p_s2));
    TCompareResultList oResults;
    WideString wsText;
    const TItemEqualStatus k = CompareXmlSchemaCollection(&o1, &o2, oResults, wsText, TSourceTargetName());
    if (p_pText) *p_pText = wsText;
    return k;
}

TEST(XmlSchemaCompare, LayoutDoesNotCountContentDoes) {
    const std::string s = c_sSchema;
    // The pattern includes the line end, so it hits targetNamespace and not the xmlns attribute,
    // whose value is followed by a blank. The joined text has two roots and a second XML
    // declaration, so it is no single well-formed document.
    const std::string sTwo = s + "\r\n" + Replaced(s, "urn:a\"\r\n", "urn:b\"\r\n");
    // iesEqual stands for identical texts, iesEquivalent for texts that differ only in layout.
    // Blanks inside an attribute value depend on the attribute: in a namespace list they only
    // separate entries, while in a default they are part of the value.
    const struct {
        std::string m_s1, m_s2;
        TItemEqualStatus m_kExpected;
        const char* m_sWhy;
    } aCases[] = {
        {s, s, iesEqual, "the same text"},
        {s, WithTrailingBlanks(s), iesEquivalent, "blanks at the ends of lines"},
        {s, Replaced(s, "\r\n    xmlns=\"urn:a\" elementFormDefault=\"qualified\"", " elementFormDefault='qualified'   xmlns=\"urn:a\""),
         iesEquivalent, "line breaks, spacing, quotes and attribute order inside a tag"},
        {s, Replaced(s, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", ""), iesEquivalent,
         "the XML declaration"},
        {s, Replaced(s, "An order,\r\n            as sent.", "An order, as sent."), iesEquivalent,
         "a line break inside text"},
        {sTwo, WithTrailingBlanks(sTwo), iesEquivalent, "two schema documents one after the other"},
        {Replaced(s, "<xsd:sequence>", "<xsd:sequence><xsd:any namespace=\"urn:x\r\n      urn:y\" />"),
         WithTrailingBlanks(Replaced(s, "<xsd:sequence>", "<xsd:sequence><xsd:any namespace=\"urn:x\r\n      urn:y\" />")),
         iesEquivalent, "a list of namespaces over two lines"},
        {Replaced(s, "default=\"it''s\"", "default=\"a b\""), Replaced(s, "default=\"it''s\"", "default=\"a  b\""),
         iesDifferent, "the blanks of a default value"},
        {s, Replaced(s, "<xsd:element name=\"Id\" type=\"xsd:int\" />", "<xsd:element name=\"Id\" type=\"xsd:int\" /><xsd:element name=\"Extra\" type=\"xsd:int\" />"),
         iesDifferent, "an added element"},
        {s, WithTrailingBlanks(Replaced(s, "type=\"xsd:int\"", "type=\"xsd:long\"")), iesDifferent,
         "a changed attribute value"},
        {s, Replaced(s, "targetNamespace=\"urn:a\"", "targetNamespace=\"urn:c\""), iesDifferent,
         "a changed target namespace"},
        {s, Replaced(s, "default=\"it''s\"", "default=\"its\""), iesDifferent, "a value with a doubled quote"},
        {s, Replaced(s, "name=\"Order\"", "name=\"order\""), iesDifferent, "XML names are case-sensitive"},
        {sTwo, s + "\r\n" + s, iesDifferent, "the second document differs"},
        {s, Replaced(Replaced(s, "<xsd:element name=\"Id\" type=\"xsd:int\" />\r\n", ""), "</xsd:sequence>", "<xsd:element name=\"Id\" type=\"xsd:int\" /></xsd:sequence>"),
         iesDifferent, "the order of elements"},
        // Texts that are not well-formed XML compare as text, as before.
        {s + "<", WithTrailingBlanks(s) + "<", iesDifferent, "not well-formed: layout counts"},
        {s + "<", s + "<", iesEqual, "not well-formed, the same text"},
        {"no schema at all", "no schema at all ", iesDifferent, "text without a document is no XML"},
        {"<!DOCTYPE x SYSTEM \"http://example.com/x.dtd\"><x/>", "<!DOCTYPE x SYSTEM \"http://example.com/x.dtd\"> <x/>",
         iesDifferent, "a document type declaration is never read: text comparison"},
    };
    for (const auto& c : aCases) EXPECT_EQ(Compare(c.m_s1, c.m_s2), c.m_kExpected) << c.m_sWhy;

    // An equivalent pair must also explain itself, and the wording is compared exactly.
    WideString wsText;
    EXPECT_EQ(Compare(s, WithTrailingBlanks(s), &wsText), iesEquivalent);
    EXPECT_EQ(WideToUtf8(wsText), "Schema definitions differ only in their XML layout");
}

TEST(XmlSchemaCompare, ExternalEntitiesAreNeverRead) {
    // An entity that names a local file: the text is not taken as XML (so nothing is read),
    // and the loader the process had stays in place afterwards.
    const xmlExternalEntityLoader pBefore = xmlGetExternalEntityLoader();
    EXPECT_FALSE(XmlSchemaCanonicalText(u"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>"));
    EXPECT_EQ(xmlGetExternalEntityLoader(), pBefore);
    // An ordinary schema still gives a canonical text after the refusal, so the false result above
    // comes from the input.
    EXPECT_TRUE(XmlSchemaCanonicalText(Utf8ToWide(c_sSchema)));
}

// An equivalent collection is neither dropped nor created again: its DROP fails on the server
// while typed xml columns use it.
TEST(XmlSchemaCompare, EquivalentCollectionsGetNoDropAndCreate) {
    TQVSQLXmlSchemaCollection o1, o2;
    o1.SetName(test::Name(u"c"));
    o2.SetName(test::Name(u"c"));
    o1.SetXmlText(Utf8ToWide(c_sSchema));
    o2.SetXmlText(Utf8ToWide(WithTrailingBlanks(c_sSchema)));
    TSQLScripter oScripter(sv2005OrNewer);
    TQVSQLStatements oSQL;
    bool bDrop = false;
    // The status is passed in, not worked out from the two objects: the same pair yields no
    // statement here and a DROP below, where only the status differs.
    GetXmlSchemaCollFullTransformSQL(&o1, &o2, &oScripter, bDrop, TSourceTargetName(), oSQL, iesEquivalent);
    EXPECT_EQ(oSQL.Count(), 0);
    // oSQL is reused and was empty after the first call, so the DROP found in it comes from this
    // call.
    GetXmlSchemaCollFullTransformSQL(&o1, &o2, &oScripter, bDrop, TSourceTargetName(), oSQL, iesDifferent);
    EXPECT_NE(WideToUtf8(oSQL.AsWideString(u"\r\nGO\r\n", u"\r\n")).find("DROP XML SCHEMA COLLECTION"),
              std::string::npos);
}

}  // namespace
}  // namespace qv
