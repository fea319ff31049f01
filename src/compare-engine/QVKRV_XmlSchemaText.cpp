#include "QVKRV_XmlSchemaText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qv {

namespace {

xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// No external entity or DTD is fetched while a collection is parsed, whatever the text asks
// for; the loader the process had before is put back afterwards.
class TNoExternalEntities {
public:
    TNoExternalEntities() : m_pPrevious(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(RefuseExternalEntity); }
    ~TNoExternalEntities() { xmlSetExternalEntityLoader(m_pPrevious); }
    TNoExternalEntities(const TNoExternalEntities&) = delete;
    TNoExternalEntities& operator=(const TNoExternalEntities&) = delete;

private:
    xmlExternalEntityLoader m_pPrevious;
};

struct TXmlDocFree {
    void operator()(xmlDoc* p_pDoc) const { xmlFreeDoc(p_pDoc); }
};

// The collection's documents as the content of one element, so that several schema
// documents in a row parse as one text. The literal keeps its doubled quotes; XML
// declarations, which may only open a document, are left out.
std::string WrappedDocuments(const WideString& p_wsXmlText) {
    WideString ws;
    ws.reserve(p_wsXmlText.size() + 40);
    ws += u"<qv-collection>";
    for (size_t i = 0; i < p_wsXmlText.size(); ++i) {
        if (p_wsXmlText[i] == u'\'' && i + 1 < p_wsXmlText.size() && p_wsXmlText[i + 1] == u'\'') {
            ws += u'\'';
            ++i;
            continue;
        }
        if (p_wsXmlText.compare(i, 6, u"<?xml ") == 0) {
            const size_t iEnd = p_wsXmlText.find(u"?>", i);
            if (iEnd != WideString::npos) {
                i = iEnd + 1;
                continue;
            }
        }
        ws += p_wsXmlText[i];
    }
    ws += u"</qv-collection>";
    return WideToUtf8(ws);
}

std::string Text(const xmlChar* p_pText) { return p_pText ? reinterpret_cast<const char*>(p_pText) : ""; }

std::string QualifiedName(const xmlNs* p_pNs, const xmlChar* p_pName) {
    if (p_pNs && p_pNs->prefix) return Text(p_pNs->prefix) + ":" + Text(p_pName);
    return Text(p_pName);
}

// Whitespace runs folded into one blank, the ends trimmed: line breaks and blanks at the ends
// of lines are layout.
std::string FoldedWhitespace(const std::string& p_sText) {
    std::string s;
    bool bBlank = false;
    for (char c : p_sText) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            bBlank = true;
            continue;
        }
        if (bBlank && !s.empty()) s += ' ';
        bBlank = false;
        s += c;
    }
    return s;
}

// The schema vocabulary's attributes are names, lists of names or URIs and numbers, whose
// blanks the server folds (a namespace list may run over several lines); only the data
// values of facets, defaults and fixed values keep their blanks exactly.
bool KeepsItsBlanks(const xmlAttr* p_pAttr) {
    const std::string sName = Text(p_pAttr->name);
    return p_pAttr->ns == nullptr && (sName == "value" || sName == "default" || sName == "fixed");
}

void AppendCanonical(const xmlDoc* p_pDoc, const xmlNode* p_pNode, std::string& p_sOut) {
    for (const xmlNode* n = p_pNode; n != nullptr; n = n->next) {
        switch (n->type) {
            case XML_ELEMENT_NODE: {
                const std::string sName = QualifiedName(n->ns, n->name);
                std::vector<std::string> aAttributes;
                for (const xmlNs* pNs = n->nsDef; pNs != nullptr; pNs = pNs->next)
                    aAttributes.push_back((pNs->prefix ? "xmlns:" + Text(pNs->prefix) : std::string("xmlns")) +
                                          "=\"" + XmlEscape(Text(pNs->href)) + "\"");
                for (const xmlAttr* pAttr = n->properties; pAttr != nullptr; pAttr = pAttr->next) {
                    xmlChar* pValue = xmlNodeListGetString(const_cast<xmlDoc*>(p_pDoc), pAttr->children, 1);
                    const std::string sValue = KeepsItsBlanks(pAttr) ? Text(pValue) : FoldedWhitespace(Text(pValue));
                    aAttributes.push_back(QualifiedName(pAttr->ns, pAttr->name) + "=\"" + XmlEscape(sValue) + "\"");
                    xmlFree(pValue);
                }
                std::sort(aAttributes.begin(), aAttributes.end());
                p_sOut += "<" + sName;
                for (const std::string& s : aAttributes) p_sOut += " " + s;
                p_sOut += ">";
                AppendCanonical(p_pDoc, n->children, p_sOut);
                p_sOut += "</" + sName + ">";
                break;
            }
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE: {
                const std::string sText = FoldedWhitespace(Text(n->content));
                if (!sText.empty()) p_sOut += XmlEscape(sText);
                break;
            }
            case XML_ENTITY_REF_NODE: p_sOut += "&" + Text(n->name) + ";"; break;
            case XML_PI_NODE: p_sOut += "<?" + Text(n->name) + " " + FoldedWhitespace(Text(n->content)) + "?>"; break;
            default: break;  // comments and the rest say nothing about the schema
        }
    }
}

}  // namespace

std::optional<WideString> XmlSchemaCanonicalText(const WideString& p_wsXmlText) {
    const std::string sText = WrappedDocuments(p_wsXmlText);
    TNoExternalEntities oGuard;
    std::unique_ptr<xmlDoc, TXmlDocFree> pDoc(
        xmlReadMemory(sText.data(), static_cast<int>(sText.size()), "collection.xml", "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
    if (!pDoc || pDoc->intSubset || pDoc->extSubset) return std::nullopt;
    const xmlNode* pRoot = xmlDocGetRootElement(pDoc.get());
    if (pRoot == nullptr) return std::nullopt;
    // Schema documents only: text beside them, or no document at all, is no collection.
    bool bDocument = false;
    for (const xmlNode* n = pRoot->children; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) bDocument = true;
        if ((n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) && !FoldedWhitespace(Text(n->content)).empty())
            return std::nullopt;
    }
    if (!bDocument) return std::nullopt;
    std::string sCanonical;
    AppendCanonical(pDoc.get(), pRoot->children, sCanonical);
    return Utf8ToWide(sCanonical);
}

bool XmlSchemaTextsEquivalent(const WideString& p_wsXmlText1, const WideString& p_wsXmlText2) {
    const std::optional<WideString> o1 = XmlSchemaCanonicalText(p_wsXmlText1);
    if (!o1) return false;
    const std::optional<WideString> o2 = XmlSchemaCanonicalText(p_wsXmlText2);
    return o2 && *o1 == *o2;
}

}  // namespace qv
