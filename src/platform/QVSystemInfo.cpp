// uname, gethostname and the display-depth hook.
#include "QVSystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

namespace qv {

namespace {

// The static is built on the first call, so a query can be installed even while other static
// objects are still being constructed.
TDisplayDepthQuery& DepthQuery() {
    static TDisplayDepthQuery fQuery;
    return fQuery;
}

// Reads the leading decimal number of p_sText from p_iPos on and moves past one separator.
int NextNumber(const std::string& p_sText, size_t& p_iPos) {
    int iValue = 0;
    bool bAny = false;
    // The bound lets in at most nine significant digits, so the value stays below 1000000000 and
    // cannot overflow an int.
    while (p_iPos < p_sText.size() && p_sText[p_iPos] >= '0' && p_sText[p_iPos] <= '9' && iValue < 100000000) {
        iValue = iValue * 10 + (p_sText[p_iPos++] - '0');
        bAny = true;
    }
    // Only a "." after a digit leads on to another number. In "6.1.0-18-amd64" the "-" after the 0
    // moves the position to the end, where a further call gives 0.
    if (bAny && p_iPos < p_sText.size() && p_sText[p_iPos] == '.')
        ++p_iPos;
    else
        p_iPos = p_sText.size();
    return iValue;
}

}  // namespace

TOSVersionRecord ReadOSVersion() {
    TOSVersionRecord oRecord;
    struct utsname oName {};
    if (::uname(&oName) != 0) return oRecord;
    oRecord.m_sSystemName = oName.sysname;
    oRecord.m_sRelease = oName.release;
    size_t iPos = 0;
    oRecord.m_iMajor = NextNumber(oRecord.m_sRelease, iPos);
    oRecord.m_iMinor = NextNumber(oRecord.m_sRelease, iPos);
    oRecord.m_iBuild = NextNumber(oRecord.m_sRelease, iPos);
    return oRecord;
}

std::string HostName() {
    char aName[256] = {};
    // The last byte stays zero, so a name that fills the buffer is still terminated.
    if (::gethostname(aName, sizeof aName - 1) != 0) return std::string();
    std::string sName = aName;
    return sName.substr(0, sName.find('.'));
}

void SetDisplayDepthQuery(TDisplayDepthQuery p_fQuery) { DepthQuery() = std::move(p_fQuery); }

int DisplayBitsPerPixel() {
    const TDisplayDepthQuery& fQuery = DepthQuery();
    return fQuery ? fQuery() : 24;
}

}  // namespace qv
