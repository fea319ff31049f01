// The XML libraries of qvksva (libxml2 and the ICU libraries under it) live in a module of
// their own, qvksva-xml.so, opened only to read a project file or to compare two XML schema
// collections that differ as text: a comparison of two other scripts maps none of them.
// The module holds the project file reader and the XML schema collection comparison of the
// core libraries, built again as position-independent code; the program holds forwarders of
// the same names (QVKSVA_XmlModule.cpp), so the linker takes them instead of the libraries'
// own. The window module and the tests keep the originals.
#pragma once
#include <optional>

#include "QVKRV_AppOptions.h"
#include "QVText.h"

namespace qv {

// The module's entry (QVKSVA_XmlEntries) gives these, bound to the module's own code.
struct TQVXmlEntries {
    bool (*m_fReadProjectFile)(const WideString&, TKVProject&, WideString&, int&, int&, int&);
    std::optional<WideString> (*m_fXmlSchemaCanonicalText)(const WideString&);
    bool (*m_fXmlSchemaTextsEquivalent)(const WideString&, const WideString&);
};

}  // namespace qv
