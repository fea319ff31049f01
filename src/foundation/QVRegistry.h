// TQVRegistry: typed reads and writes of the values of one key (a hive and a base key),
// opening the key before and closing it after every single access. It sits on the key
// store accessor (QVKeyStore.h), whose errors it passes on.
#pragma once
#include <cstdint>

#include "QVCommonExceptions.h"
#include "QVKeyStore.h"

namespace qv {

// The seven predefined roots, in this order.
enum TQVRegistryHive {
    qvrhClassesRoot,
    qvrhCurrentUser,
    qvrhLocalMachine,
    qvrhUsers,
    qvrhPerformanceData,
    qvrhCurrentConfig,
    qvrhDynData,
};

// The key store root of a hive; a value outside the seven raises EQVRegistryException
// "QVRegistryHiveToHKEY: unsupported enumerated value".
TKeyStoreRoot QVRegistryHiveToHKEY(TQVRegistryHive p_kHive);

// Always holds: between the calls of its operations no key is open, unless the caller
// opened one with OpenKey (which ValueExists needs).
class TQVRegistry {
public:
    TQVRegistry() = default;

    TQVRegistryHive RegistryHive() const { return m_kRegistryHive; }
    void SetRegistryHive(TQVRegistryHive p_kHive) { m_kRegistryHive = p_kHive; }
    const WideString& BaseKey() const { return m_sBaseKey; }
    void SetBaseKey(WideString p_sBaseKey) { m_sBaseKey = std::move(p_sBaseKey); }
    TKeyStore& RegistryRef() { return m_oReg; }

    // Sets the accessor's root from the hive and opens BaseKey, creating it when missing.
    // Raises EQVRegistryException when the key cannot be opened or created.
    void OpenKey();
    void CloseKey();

    WideString ReadString(WideStringView p_sValueName);
    std::int32_t ReadInteger(WideStringView p_sValueName);
    bool ReadBoolean(WideStringView p_sValueName);
    double ReadFloat(WideStringView p_sValueName);
    double ReadDateTime(WideStringView p_sValueName);  // days since 30 December 1899

    void WriteString(WideStringView p_sValueName, WideStringView p_sValue);
    void WriteInteger(WideStringView p_sValueName, std::int32_t p_iValue);
    void WriteBoolean(WideStringView p_sValueName, bool p_bValue);
    void WriteFloat(WideStringView p_sValueName, double p_dValue);
    void WriteDateTime(WideStringView p_sValueName, double p_dValue);

    // The value when it exists, else the default. The date-time reader has its own name
    // because a date-time and a double are both double here.
    std::int32_t ReadRegDefault(WideStringView p_sValueName, std::int32_t p_iDefault);
    WideString ReadRegDefault(WideStringView p_sValueName, WideStringView p_sDefault);
    WideString ReadRegDefault(WideStringView p_sValueName, const char16_t* p_sDefault) {
        return ReadRegDefault(p_sValueName, WideStringView(p_sDefault));
    }
    bool ReadRegDefault(WideStringView p_sValueName, bool p_bDefault);
    double ReadRegDefault(WideStringView p_sValueName, double p_dDefault);
    double ReadRegDefaultDateTime(WideStringView p_sValueName, double p_dDefault);

    // Asks about the key that is open now (between OpenKey and CloseKey).
    bool ValueExists(WideStringView p_sValueName) const;

private:
    TKeyStore m_oReg;
    TQVRegistryHive m_kRegistryHive = qvrhCurrentUser;
    WideString m_sBaseKey;
};

}  // namespace qv
