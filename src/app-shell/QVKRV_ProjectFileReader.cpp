// The reader of project files, with libxml2. It stands apart from the rest of the project
// routines: the program keeps the XML libraries in a module it opens only to read a project
// file or to compare XML schema collections (QVKSVA_XmlModule.cpp of apps/qvksva).
#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "QVCommonExceptions.h"
#include "QVKRV_ProjectFileKinds.h"
#include "QVKRV_Projects.h"
#include "QVKRV_ScriptRef.h"
#include "QVKR_ScriptRefText.h"
#include "QVStd.h"
#include "QVWideStd.h"
#include "QVFileNames.h"

namespace qv {

namespace {

using project_file::c_aKindOptions;
using project_file::TKindOption;

constexpr const char16_t* c_wsRemoved = u"(removed)";

// A loaded reference whose login and password read "(removed)" carries none.
WideString RefFromProjectText(const WideString& p_wsRef) {
    const TQVScriptRef oRef(p_wsRef);
    if (oRef.Login() != c_wsRemoved && oRef.Password() != c_wsRemoved) return p_wsRef;
    WideString wsResult;
    FormatScriptRef(oRef.Server(), oRef.Database(), oRef.ScriptPart(),
                    oRef.Login() == c_wsRemoved ? WideString() : oRef.Login(),
                    oRef.Password() == c_wsRemoved ? WideString() : oRef.Password(), wsResult);
    return wsResult;
}

WideString XmlText(const xmlChar* p_s) {
    return p_s == nullptr ? WideString() : Utf8ToWide(reinterpret_cast<const char*>(p_s));
}

WideString NodeName(const xmlNode* p_pNode) { return XmlText(p_pNode->name); }

WideString Attribute(const xmlNode* p_pNode, const char* p_sName, bool& p_bPresent) {
    xmlChar* s = xmlGetProp(p_pNode, reinterpret_cast<const xmlChar*>(p_sName));
    p_bPresent = s != nullptr;
    WideString ws = XmlText(s);
    xmlFree(s);
    return ws;
}

WideString Attribute(const xmlNode* p_pNode, const char* p_sName) {
    bool bPresent = false;
    return Attribute(p_pNode, p_sName, bPresent);
}

int IntAttribute(const xmlNode* p_pNode, const char* p_sName) {
    const WideString ws = Attribute(p_pNode, p_sName);
    long long iValue = 0;
    if (!TryWideToInt(ws, iValue)) throw EConvertError(u"'" + ws + u"' is not a valid integer value");
    return static_cast<int>(iValue);
}

const xmlNode* FindChild(const xmlNode* p_pParent, const char16_t* p_wsName) {
    for (const xmlNode* p = p_pParent->children; p != nullptr; p = p->next)
        if (p->type == XML_ELEMENT_NODE && SameText(NodeName(p), p_wsName)) return p;
    return nullptr;
}

template <typename F>
void ForEachChild(const xmlNode* p_pParent, const char16_t* p_wsName, F p_fAction) {
    if (p_pParent == nullptr) return;
    for (const xmlNode* p = p_pParent->children; p != nullptr; p = p->next)
        if (p->type == XML_ELEMENT_NODE && SameText(NodeName(p), p_wsName)) p_fAction(p);
}

// The text of an item's first child; an item without text is an empty pattern.
WideString ItemText(const xmlNode* p_pItem) {
    const xmlNode* pFirst = p_pItem->children;
    if (pFirst == nullptr || pFirst->content == nullptr) return WideString();
    return TrimWide(XmlText(pFirst->content));
}

// A project file's elements hold a few attributes each. The XML parser checks every attribute
// of an element against all that came before it in that element, so an element of tens of
// thousands of attributes held the start-up for minutes: the file is refused at once when an
// element holds more than this, found by one pass over its bytes (comments, processing
// instructions, CDATA sections and the document type are passed over; quoted values may
// hold anything).
constexpr int c_iMaxAttributesOfAnElement = 1000;

bool HasElementWithTooManyAttributes(const std::string& p_sBytes) {
    const std::size_t n = p_sBytes.size();
    std::size_t i = 0;
    auto SkipPast = [&](std::string_view p_sEnd) {
        const std::size_t iEnd = p_sBytes.find(p_sEnd, i);
        i = iEnd == std::string::npos ? n : iEnd + p_sEnd.size();
    };
    while (i < n) {
        const std::size_t iOpen = p_sBytes.find('<', i);
        if (iOpen == std::string::npos) break;
        i = iOpen + 1;
        const std::string_view sRest = std::string_view(p_sBytes).substr(i);
        if (sRest.starts_with("!--")) {
            SkipPast("-->");
        } else if (sRest.starts_with("![CDATA[")) {
            SkipPast("]]>");
        } else if (sRest.starts_with("?")) {
            SkipPast("?>");
        } else {
            // A tag (or a declaration such as the document type): "=" outside quotes counts
            // an attribute, up to the ">" that ends it outside quotes and brackets.
            int iAttributes = 0, iBrackets = 0;
            char cQuote = 0;
            for (; i < n; ++i) {
                const char c = p_sBytes[i];
                if (cQuote != 0) {
                    if (c == cQuote) cQuote = 0;
                } else if (c == '"' || c == '\'') {
                    cQuote = c;
                } else if (c == '[') {
                    ++iBrackets;
                } else if (c == ']') {
                    --iBrackets;
                } else if (c == '=') {
                    if (++iAttributes > c_iMaxAttributesOfAnElement) return true;
                } else if (c == '>' && iBrackets <= 0) {
                    ++i;
                    break;
                }
            }
        }
    }
    return false;
}

struct TXmlDocument {
    xmlDocPtr m_pDoc = nullptr;
    ~TXmlDocument() {
        if (m_pDoc != nullptr) xmlFreeDoc(m_pDoc);
    }
};

}  // namespace

bool ReadProjectFile(const WideString& p_wsFileName, TKVProject& p_oProject, WideString& p_wsProblem, int& p_iMajor,
                     int& p_iMinor, int& p_iFormat) {
    p_wsProblem.clear();
    p_iMajor = p_iMinor = p_iFormat = 0;
    std::error_code ec;
    const std::string sFile = WideToFileName(p_wsFileName);
    if (!std::filesystem::is_regular_file(std::filesystem::path(sFile), ec))
        throw EQVInvalidFileName(u"Unable to open file \"" + p_wsFileName + u"\" (file doesn't exist)");

    std::string sBytes;
    {
        std::ifstream oIn(sFile, std::ios::binary);
        if (!oIn) throw EQVInvalidFileName(u"Unable to open file \"" + p_wsFileName + u"\"");
        sBytes.assign(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    }
    if (HasElementWithTooManyAttributes(sBytes)) {
        p_wsProblem = u"File format appears to be invalid.  An element holds more than " +
                      IntToWide(c_iMaxAttributesOfAnElement) + u" attributes.";
        return false;
    }
    TXmlDocument oDoc;
    // No network access and no entity substitution: a project file names files, nothing more.
    oDoc.m_pDoc = xmlReadMemory(sBytes.data(), static_cast<int>(std::min<std::size_t>(sBytes.size(), INT_MAX)),
                                sFile.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const xmlNode* pRoot = oDoc.m_pDoc != nullptr ? xmlDocGetRootElement(oDoc.m_pDoc) : nullptr;
    int iTopLevel = 0;
    if (oDoc.m_pDoc != nullptr)
        for (const xmlNode* p = oDoc.m_pDoc->children; p != nullptr; p = p->next) ++iTopLevel;
    // The declaration and the root element are the only top-level items.
    const bool bHasDeclaration = oDoc.m_pDoc != nullptr && oDoc.m_pDoc->standalone != -1;
    if (pRoot == nullptr || iTopLevel != 1 || !bHasDeclaration || !SameText(NodeName(pRoot), u"KestrovaProject")) {
        p_wsProblem = u"File format appears to be invalid.  Invalid basic file structure.";
        return false;
    }

    TProjectOptions oOptions;
    const xmlNode* pAppVersion = FindChild(pRoot, u"AppSaveVersion");
    if (pAppVersion == nullptr) {
        p_wsProblem = u"File format appears to be invalid.  Application Version Information could not be found.";
        return false;
    }
    p_iMajor = IntAttribute(pAppVersion, "Major");
    p_iMinor = IntAttribute(pAppVersion, "Minor");
    bool bFormat = false;
    Attribute(pAppVersion, "Format", bFormat);
    p_iFormat = bFormat ? IntAttribute(pAppVersion, "Format") : 0;
    TScriptGenObjectSet kKinds = oOptions.ScriptGenObjects();
    if (!(p_iMajor == 1 && p_iMinor == 1)) kKinds = TScriptGenObjectSet();

    const xmlNode* pCompat = FindChild(pRoot, u"LastCompatVersion");
    if (pCompat == nullptr) {
        p_wsProblem = u"File format appears to be invalid.  Compatible Version Information could not be found.";
        return false;
    }
    if (IntAttribute(pCompat, "Major") >= 2) {
        p_wsProblem = u"Unable to load file because it was saved with a newer version of Kestrova (version " +
                      IntToWide(p_iMajor) + u"." + IntToWide(p_iMinor) + u").";
        return false;
    }

    ForEachChild(FindChild(pRoot, u"Options"), u"Option", [&](const xmlNode* p) {
        const WideString wsId = Attribute(p, "id");
        const WideString wsValue = Attribute(p, "value");
        if (wsId == u"ScripGenAllObjects") {
            oOptions.SetScriptGenAllObjects(StrToBoolean(wsValue));
            return;
        }
        for (const TKindOption& oKind : c_aKindOptions)
            if (wsId == oKind.m_wsId && wsValue == u"TRUE") kKinds.Include(oKind.m_kKind);
    });
    oOptions.SetScriptGenObjects(kKinds);
    ForEachChild(FindChild(pRoot, u"TransformOptions"), u"TransformOption", [&](const xmlNode* p) {
        oOptions.SetDoNotPreserveDataOnTransform(StrToBoolean(Attribute(p, "value")));
    });
    WideString wsSource, wsTarget;
    ForEachChild(FindChild(pRoot, u"DBRefs"), u"Source",
                 [&](const xmlNode* p) { wsSource = RefFromProjectText(Attribute(p, "RefText")); });
    ForEachChild(FindChild(pRoot, u"DBRefs"), u"Target",
                 [&](const xmlNode* p) { wsTarget = RefFromProjectText(Attribute(p, "RefText")); });
    ForEachChild(FindChild(pRoot, u"IncludeList"), u"IncludeItem",
                 [&](const xmlNode* p) { oOptions.IncludeObjects().Add(HexToWideStr(ItemText(p))); });
    ForEachChild(FindChild(pRoot, u"ExcludeList"), u"ExcludeItem",
                 [&](const xmlNode* p) { oOptions.ExcludeObjects().Add(HexToWideStr(ItemText(p))); });

    p_oProject.SetSourceDBRef(wsSource);
    p_oProject.SetTargetDBRef(wsTarget);
    p_oProject.Options().Assign(oOptions);
    return true;
}

}  // namespace qv
