// TQVRegistry: every access opens the base key, does one read or write and closes it again.
#include "QVRegistry.h"

namespace qv {

TKeyStoreRoot QVRegistryHiveToHKEY(TQVRegistryHive p_kHive) {
    switch (p_kHive) {
        case qvrhClassesRoot: return TKeyStoreRoot::ksrClassesRoot;
        case qvrhCurrentUser: return TKeyStoreRoot::ksrCurrentUser;
        case qvrhLocalMachine: return TKeyStoreRoot::ksrLocalMachine;
        case qvrhUsers: return TKeyStoreRoot::ksrUsers;
        case qvrhPerformanceData: return TKeyStoreRoot::ksrPerformanceData;
        case qvrhCurrentConfig: return TKeyStoreRoot::ksrCurrentConfig;
        case qvrhDynData: return TKeyStoreRoot::ksrDynData;
    }
    throw EQVRegistryException(u"QVRegistryHiveToHKEY: unsupported enumerated value");
}

void TQVRegistry::OpenKey() {
    m_oReg.SetRootKey(QVRegistryHiveToHKEY(m_kRegistryHive));
    if (!m_oReg.OpenKey(m_sBaseKey, true))
        throw EQVRegistryException(u"Unable to open registry key \"" + m_sBaseKey + u"\"");
}

void TQVRegistry::CloseKey() { m_oReg.CloseKey(); }

namespace {

// Opens the registry's base key for one access and closes it however the access ends.
class TOpenKeyScope {
public:
    explicit TOpenKeyScope(TQVRegistry& p_oReg) : m_oReg(p_oReg) { m_oReg.OpenKey(); }
    ~TOpenKeyScope() { m_oReg.CloseKey(); }
    TOpenKeyScope(const TOpenKeyScope&) = delete;
    TOpenKeyScope& operator=(const TOpenKeyScope&) = delete;

private:
    TQVRegistry& m_oReg;
};

}  // namespace

WideString TQVRegistry::ReadString(WideStringView p_sValueName) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ReadString(p_sValueName);
}

std::int32_t TQVRegistry::ReadInteger(WideStringView p_sValueName) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ReadInteger(p_sValueName);
}

bool TQVRegistry::ReadBoolean(WideStringView p_sValueName) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ReadBool(p_sValueName);
}

double TQVRegistry::ReadFloat(WideStringView p_sValueName) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ReadFloat(p_sValueName);
}

double TQVRegistry::ReadDateTime(WideStringView p_sValueName) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ReadDateTime(p_sValueName);
}

void TQVRegistry::WriteString(WideStringView p_sValueName, WideStringView p_sValue) {
    TOpenKeyScope oScope(*this);
    m_oReg.WriteString(p_sValueName, p_sValue);
}

void TQVRegistry::WriteInteger(WideStringView p_sValueName, std::int32_t p_iValue) {
    TOpenKeyScope oScope(*this);
    m_oReg.WriteInteger(p_sValueName, p_iValue);
}

void TQVRegistry::WriteBoolean(WideStringView p_sValueName, bool p_bValue) {
    TOpenKeyScope oScope(*this);
    m_oReg.WriteBool(p_sValueName, p_bValue);
}

void TQVRegistry::WriteFloat(WideStringView p_sValueName, double p_dValue) {
    TOpenKeyScope oScope(*this);
    m_oReg.WriteFloat(p_sValueName, p_dValue);
}

void TQVRegistry::WriteDateTime(WideStringView p_sValueName, double p_dValue) {
    TOpenKeyScope oScope(*this);
    m_oReg.WriteDateTime(p_sValueName, p_dValue);
}

std::int32_t TQVRegistry::ReadRegDefault(WideStringView p_sValueName, std::int32_t p_iDefault) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ValueExists(p_sValueName) ? m_oReg.ReadInteger(p_sValueName) : p_iDefault;
}

WideString TQVRegistry::ReadRegDefault(WideStringView p_sValueName, WideStringView p_sDefault) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ValueExists(p_sValueName) ? m_oReg.ReadString(p_sValueName)
                                            : WideString(p_sDefault);
}

bool TQVRegistry::ReadRegDefault(WideStringView p_sValueName, bool p_bDefault) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ValueExists(p_sValueName) ? m_oReg.ReadBool(p_sValueName) : p_bDefault;
}

double TQVRegistry::ReadRegDefault(WideStringView p_sValueName, double p_dDefault) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ValueExists(p_sValueName) ? m_oReg.ReadFloat(p_sValueName) : p_dDefault;
}

double TQVRegistry::ReadRegDefaultDateTime(WideStringView p_sValueName, double p_dDefault) {
    TOpenKeyScope oScope(*this);
    return m_oReg.ValueExists(p_sValueName) ? m_oReg.ReadDateTime(p_sValueName) : p_dDefault;
}

bool TQVRegistry::ValueExists(WideStringView p_sValueName) const {
    return m_oReg.ValueExists(p_sValueName);
}

}  // namespace qv
