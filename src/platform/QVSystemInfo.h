// What the system says about itself: the kernel's name and version (uname), the host name
// and the display's colour depth.
#pragma once
#include <functional>
#include <string>

namespace qv {

// The running system's version, from uname: sysname "Linux", release "6.1.0-18-amd64"
// gives major 6, minor 1, build 0.
struct TOSVersionRecord {
    std::string m_sSystemName;
    std::string m_sRelease;
    int m_iMajor = 0;
    int m_iMinor = 0;
    int m_iBuild = 0;
};
TOSVersionRecord ReadOSVersion();

// The host name up to its first ".", as the system reports it.
std::string HostName();

// Bits per pixel of the display. A window toolkit installs the query when it opens the
// display; without one (no display, batch mode) 24 is assumed.
using TDisplayDepthQuery = std::function<int()>;
void SetDisplayDepthQuery(TDisplayDepthQuery p_fQuery);
int DisplayBitsPerPixel();

}  // namespace qv
