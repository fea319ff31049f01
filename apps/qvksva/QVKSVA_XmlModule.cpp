// The program's forwarders to the XML module (QVKSVA_XmlModule.h): each opens the module at
// its first call. A module that cannot be used raises one Exception that says so.
#include "QVKSVA_XmlModule.h"

#include "QVException.h"
#include "QVKRV_App.h"
#include "QVKRV_Projects.h"
#include "QVKRV_XmlSchemaText.h"

namespace qv {
namespace {

const TQVXmlEntries& XmlEntries() {
    static const TQVXmlEntries* s_pEntries = nullptr;
    if (s_pEntries == nullptr) {
        std::string sWhy;
        void* pEntry = OpenProgramModuleEntry("qvksva-xml.so", "QVKSVA_XmlEntries", sWhy);
        if (pEntry == nullptr)
            throw Exception(u"The XML module cannot be used: " + Utf8ToWide(sWhy) +
                            u". Reinstall the program to read project files and compare XML schema collections.");
        s_pEntries = reinterpret_cast<const TQVXmlEntries* (*)()>(pEntry)();
    }
    return *s_pEntries;
}

}  // namespace

}  // namespace qv

// Defined by their qualified names: a declaration that changed no longer matches, and the
// build says so.
bool qv::ReadProjectFile(const WideString& p_wsFileName, TKVProject& p_oProject, WideString& p_wsProblem, int& p_iMajor,
                         int& p_iMinor, int& p_iFormat) {
    return XmlEntries().m_fReadProjectFile(p_wsFileName, p_oProject, p_wsProblem, p_iMajor, p_iMinor, p_iFormat);
}

std::optional<qv::WideString> qv::XmlSchemaCanonicalText(const WideString& p_wsXmlText) {
    return XmlEntries().m_fXmlSchemaCanonicalText(p_wsXmlText);
}

bool qv::XmlSchemaTextsEquivalent(const WideString& p_wsXmlText1, const WideString& p_wsXmlText2) {
    return XmlEntries().m_fXmlSchemaTextsEquivalent(p_wsXmlText1, p_wsXmlText2);
}
