// The entry of the XML module (QVKSVA_XmlModule.h). The module is linked to bind its own
// functions to themselves: the program's forwarders have the same names.
#include "QVKRV_Projects.h"
#include "QVKRV_XmlSchemaText.h"
#include "QVKSVA_XmlModule.h"

extern "C" __attribute__((visibility("default"))) const qv::TQVXmlEntries* QVKSVA_XmlEntries() {
    static const qv::TQVXmlEntries s_oEntries{&qv::ReadProjectFile, &qv::XmlSchemaCanonicalText,
                                              &qv::XmlSchemaTextsEquivalent};
    return &s_oEntries;
}
