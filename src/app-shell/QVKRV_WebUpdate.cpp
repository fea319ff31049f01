// The release list is read with libxml2 into a tree; element and attribute names are
// compared ignoring case, values are texts.
#include "QVKRV_WebUpdate.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "QVKestrovaGeneral.h"
#include "QVKeyStore.h"
#include "QVShell.h"
#include "QVTempFolder.h"
#include "QVVersion.h"
#include "QVWebFetch.h"
#include "QVKRV_AppFolders.h"

namespace qv {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kListStart = "<updates>";
constexpr std::string_view kHandOverVersion = "<QVVer ID=\"QVUPD4\" />";

const char* C(const xmlChar* p_s) { return reinterpret_cast<const char*>(p_s); }

struct TDocFree {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};

bool NameIs(const xmlNode* p_pNode, const char16_t* p_wsName) {
    return p_pNode->type == XML_ELEMENT_NODE && SameText(Utf8ToWide(C(p_pNode->name)), p_wsName);
}

// The attribute's value, its name compared ignoring case; empty when it is missing.
WideString Attr(const xmlNode* p_pNode, const char16_t* p_wsName) {
    for (const xmlAttr* p = p_pNode->properties; p != nullptr; p = p->next) {
        if (!SameText(Utf8ToWide(C(p->name)), p_wsName)) continue;
        xmlChar* pValue = xmlNodeListGetString(p_pNode->doc, p->children, 1);
        WideString ws = pValue ? Utf8ToWide(C(pValue)) : WideString();
        xmlFree(pValue);
        return ws;
    }
    return {};
}

std::int32_t ToInt(const WideString& p_wsText) {
    long long i = 0;
    if (!TryWideToInt(p_wsText, i) || i < INT32_MIN || i > INT32_MAX)
        throw EConvertError(u"'" + p_wsText + u"' is not a valid integer value");
    return static_cast<std::int32_t>(i);
}

// "yyyy/mm/dd" as days since 1899-12-30.
double ToDate(const WideString& p_wsText) {
    const EConvertError oBad(u"'" + p_wsText + u"' is not a valid date");
    long long aParts[3] = {0, 0, 0};
    std::size_t iStart = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t iEnd = i < 2 ? p_wsText.find(u'/', iStart) : p_wsText.size();
        if (iEnd == WideString::npos || !TryWideToInt(p_wsText.substr(iStart, iEnd - iStart), aParts[i]) ||
            aParts[i] < 0 || aParts[i] > 65535)
            throw oBad;
        iStart = iEnd + 1;
    }
    const long long y = aParts[0], m = aParts[1], d = aParts[2];
    const bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && bLeap ? 1 : 0)) throw oBad;
    // Days from the civil date (proleptic Gregorian), shifted to the 1899-12-30 epoch.
    const long long yy = y - (m <= 2 ? 1 : 0);
    const long long era = yy / 400;
    const long long yoe = yy - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long iUnixDays = era * 146097 + doe - 719468;
    return static_cast<double>(iUnixDays + 25569);
}

// Every occurrence of p_wsWhat, letter case ignored or not, replaced.
WideString ReplaceAll(WideString p_wsText, const WideString& p_wsWhat, const WideString& p_wsBy, bool p_bIgnoreCase) {
    const WideString wsHay = p_bIgnoreCase ? FoldCase(p_wsText) : p_wsText;
    const WideString wsNeedle = p_bIgnoreCase ? FoldCase(p_wsWhat) : p_wsWhat;
    WideString ws;
    std::size_t iFrom = 0;
    for (std::size_t i = wsHay.find(wsNeedle); i != WideString::npos; i = wsHay.find(wsNeedle, iFrom)) {
        ws.append(p_wsText, iFrom, i - iFrom);
        ws += p_wsBy;
        iFrom = i + wsNeedle.size();
    }
    ws.append(p_wsText, iFrom, WideString::npos);
    return ws;
}

WideString TrimBlanksAndLineBreaks(const WideString& p_wsText) {
    auto bIsTrim = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    std::size_t iStart = 0, iEnd = p_wsText.size();
    while (iStart < iEnd && bIsTrim(p_wsText[iStart])) ++iStart;
    while (iEnd > iStart && bIsTrim(p_wsText[iEnd - 1])) --iEnd;
    return p_wsText.substr(iStart, iEnd - iStart);
}

WideString ElementText(const xmlNode* p_pNode) {
    xmlChar* pText = xmlNodeGetContent(p_pNode);
    WideString ws = pText ? Utf8ToWide(C(pText)) : WideString();
    xmlFree(pText);
    return ws;
}

void ReadFixes(const xmlNode* p_pFixes, TQVUpdatePackage& p_oPackage) {
    for (const xmlNode* p = p_pFixes->children; p != nullptr; p = p->next) {
        if (!NameIs(p, u"FIX")) continue;
        auto oFix = std::make_unique<TQVFixInfo>();
        if (SameText(Attr(p, u"category"), u"MAJOR")) oFix->m_kCategory = catMajor;
        oFix->m_kType = SameText(Attr(p, u"type"), u"BUG") ? typBug : typEnhancement;
        oFix->m_sCR = Attr(p, u"cr");
        bool bHasText = false;
        for (const xmlNode* c = p->children; c != nullptr; c = c->next)
            bHasText = bHasText || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE;
        if (!bHasText)
            throw EConvertError(u"The fix \"" + oFix->m_sCR + u"\" of \"" + p_oPackage.m_sProductDescription +
                                u"\" in the release list has no description");
        oFix->m_sDescription = TrimBlanksAndLineBreaks(ElementText(p));
        p_oPackage.m_oFixes.push_back(std::move(oFix));
    }
}

void ReadFiles(const xmlNode* p_pFiles, const WideString& p_wsUpdateServer, TQVUpdatePackage& p_oPackage) {
    const bool bLocalServer = FoldCase(p_wsUpdateServer).find(u"localhost") != WideString::npos;
    for (const xmlNode* p = p_pFiles->children; p != nullptr; p = p->next) {
        if (!NameIs(p, u"FILE")) continue;
        auto oFile = std::make_unique<TQVUpdateFile>();
        oFile->m_sName = Attr(p, u"name");
        oFile->m_sDescription = Attr(p, u"description");
        WideString wsURL = ReplaceAll(Attr(p, u"url"), u"[$UPDATESERVER$]", p_wsUpdateServer, true);
        if (bLocalServer) wsURL = ReplaceAll(wsURL, u"/qvscripts/webdownload.dll?f=", u"/download/", false);
        oFile->m_sURL = wsURL;
        oFile->m_sMD5 = Attr(p, u"md5");
        oFile->m_iFileSize = ToInt(Attr(p, u"size"));
        p_oPackage.AddFile(std::move(oFile));
    }
}

struct TInstalled {
    int m_iMajor, m_iMinor, m_iRelease, m_iBuild, m_iUpdateID;
};

bool AppliesTo(const xmlNode* p_pPackage, const TInstalled& p_kInstalled) {
    return MatchesVersionFilter(Attr(p_pPackage, u"frommajorver"), p_kInstalled.m_iMajor) &&
           MatchesVersionFilter(Attr(p_pPackage, u"fromminorver"), p_kInstalled.m_iMinor) &&
           MatchesVersionFilter(Attr(p_pPackage, u"fromrelease"), p_kInstalled.m_iRelease) &&
           MatchesVersionFilter(Attr(p_pPackage, u"frombuild"), p_kInstalled.m_iBuild) &&
           MatchesVersionFilter(Attr(p_pPackage, u"fromupdateid"), p_kInstalled.m_iUpdateID);
}

std::unique_ptr<TQVUpdatePackage> BuildPackage(const xmlNode* p_pProduct, const xmlNode* p_pPackage,
                                               const WideString& p_wsUpdateServer) {
    auto oPackage = std::make_unique<TQVUpdatePackage>();
    oPackage->m_sProductName = Attr(p_pProduct, u"Name");
    oPackage->m_bQuietInstall = SameText(Attr(p_pProduct, u"silent"), u"yes");
    oPackage->m_sProductDescription = Attr(p_pProduct, u"Description");
    oPackage->m_iMajorVer = ToInt(Attr(p_pProduct, u"MajorVer"));
    oPackage->m_iMinorVer = ToInt(Attr(p_pProduct, u"MinorVer"));
    oPackage->m_iReleaseVer = ToInt(Attr(p_pProduct, u"Release"));
    oPackage->m_iBuildVer = ToInt(Attr(p_pProduct, u"Build"));
    oPackage->m_iUpdateID = ToInt(Attr(p_pProduct, u"UpdateID"));
    oPackage->m_dtUpdateDate = ToDate(Attr(p_pProduct, u"UpdateDate"));
    oPackage->m_bUpgradeMSI = NameIs(p_pProduct, u"PRODUCTMSI");
    for (const xmlNode* p = p_pPackage->children; p != nullptr; p = p->next) {
        if (NameIs(p, u"FIXES"))
            ReadFixes(p, *oPackage);
        else if (NameIs(p, u"FILES"))
            ReadFiles(p, p_wsUpdateServer, *oPackage);
    }
    oPackage->m_bFullInstall = !NameIs(p_pPackage, u"UPGRADE");
    return oPackage;
}

// A text on one line of the hand-over file.
std::string HandOverLine(const WideString& p_wsText) {
    std::string s = WideToAnsi(p_wsText);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s + "\r\n";
}

std::string FolderOf(const std::string& p_sPath) {
    const std::string s = std::filesystem::path(p_sPath).parent_path().string();
    return s.empty() ? std::string(".") : s;
}

}  // namespace

bool HasReleaseListHeader(const std::string& p_sBytes) {
    std::size_t iPos = 0;
    for (const std::string_view sLine : {kDeclaration, kListStart}) {
        if (p_sBytes.compare(iPos, sLine.size(), sLine) != 0) return false;
        iPos += sLine.size();
        if (p_sBytes.compare(iPos, 2, "\r\n") == 0)
            iPos += 2;
        else if (p_sBytes.compare(iPos, 1, "\n") == 0)
            iPos += 1;
        else if (iPos < p_sBytes.size())
            return false;
    }
    return true;
}

bool MatchesVersionFilter(const WideString& p_wsFilter, int p_iInstalled) {
    if (p_wsFilter == u"*") return true;
    return (p_wsFilter.empty() ? 0 : ToInt(p_wsFilter)) == p_iInstalled;
}

void TQVSoftwareUpdates::ReadUpdates(const std::string& p_sBytes, const WideString& p_wsProductName, int p_iMajor,
                                     int p_iMinor, int p_iRelease, int p_iBuild, int p_iUpdateID,
                                     const WideString& p_wsUpdateServer) {
    std::unique_ptr<xmlDoc, TDocFree> pDoc(xmlReadMemory(p_sBytes.data(), static_cast<int>(p_sBytes.size()), nullptr,
                                                         nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!pDoc) {
        const xmlError* pError = xmlGetLastError();
        WideString wsWhy = pError && pError->message ? TrimWide(Utf8ToWide(pError->message)) : WideString(u"unreadable");
        if (pError) wsWhy += u" (line " + IntToWide(pError->line) + u")";
        throw EConvertError(u"The release list \"" + m_sUpdateLocation + u"\" is not well-formed XML: " + wsWhy);
    }
    // The list is the document's only node.
    const xmlNode* pList = pDoc->children;
    if (pList == nullptr || pList->next != nullptr || !NameIs(pList, u"updates")) return;
    const TInstalled kInstalled{p_iMajor, p_iMinor, p_iRelease, p_iBuild, p_iUpdateID};
    for (const xmlNode* pProduct = pList->children; pProduct != nullptr; pProduct = pProduct->next) {
        if (!NameIs(pProduct, u"PRODUCT") && !NameIs(pProduct, u"PRODUCTMSI")) continue;
        for (const xmlNode* p = pProduct->children; p != nullptr; p = p->next) {
            if (p->type != XML_ELEMENT_NODE || !SameText(Attr(p, u"fromproductname"), p_wsProductName)) continue;
            if (!AppliesTo(p, kInstalled)) continue;
            m_oUpdateList.push_back(BuildPackage(pProduct, p, p_wsUpdateServer));
        }
    }
}

bool TQVSoftwareUpdates::FetchUpdates(const WideString& p_wsProductName, int p_iMajor, int p_iMinor, int p_iRelease,
                                      int p_iBuild, int p_iUpdateID, const WideString& p_wsUpdateServer) {
    std::string sFile = WideToUtf8(m_sUpdateLocation);
    const WideString wsScheme = FoldCase(m_sUpdateLocation.substr(0, 8));
    if (wsScheme.rfind(u"http://", 0) == 0 || wsScheme == u"https://") {
        // The list comes over https; plain http only from this computer.
        if (!IsAllowedDownloadURL(m_sUpdateLocation)) return false;
        try {
            sFile = PrivateTempFolder() + "software2.xml";
            FetchURLToFile(m_sUpdateLocation, Utf8ToWide(sFile));
        } catch (const std::exception&) {
            return false;
        }
    }
    std::ifstream oIn(sFile, std::ios::binary);
    if (!oIn) return false;
    const std::string sBytes((std::istreambuf_iterator<char>(oIn)), std::istreambuf_iterator<char>());
    if (!HasReleaseListHeader(sBytes)) return false;
    ReadUpdates(sBytes, p_wsProductName, p_iMajor, p_iMinor, p_iRelease, p_iBuild, p_iUpdateID, p_wsUpdateServer);
    return true;
}

std::vector<TQVInstalledProduct> InstalledProducts() {
    std::vector<TQVInstalledProduct> aProducts;
    for (const char16_t* wsName : {u"Kestrova", u"QVUpdate"}) {
        TQVInstalledProduct k{wsName, QV_VERSION_MAJOR, QV_VERSION_MINOR, QV_VERSION_RELEASE, QV_VERSION_BUILD, 0};
        k.m_iUpdateID = GetInstalledUpdateID(k.m_wsName, k.m_iMajor, k.m_iMinor, k.m_iRelease, k.m_iBuild);
        aProducts.push_back(k);
    }
    return aProducts;
}

bool LoadSoftwareUpdates(TQVSoftwareUpdates& p_oUpdates, const WideString& p_wsUpdateServer,
                         const WideString& p_wsLocation) {
    p_oUpdates.Clear();
    p_oUpdates.SetUpdateLocation(p_wsLocation);
    for (const TQVInstalledProduct& k : InstalledProducts())
        if (!p_oUpdates.FetchUpdates(k.m_wsName, k.m_iMajor, k.m_iMinor, k.m_iRelease, k.m_iBuild, k.m_iUpdateID,
                                     p_wsUpdateServer))
            return false;
    return true;
}

std::string BuildHandOverText(const std::vector<const TQVUpdatePackage*>& p_aPackages) {
    std::string s = std::string(kHandOverVersion) + "\r\n";
    int iFiles = 0;
    for (const TQVUpdatePackage* pPackage : p_aPackages) {
        for (const auto& oFile : pPackage->m_oFiles) {
            ++iFiles;
            s += HandOverLine(pPackage->m_sProductName);
            s += HandOverLine(pPackage->m_sProductDescription);
            for (const int i : {pPackage->m_iMajorVer, pPackage->m_iMinorVer, pPackage->m_iReleaseVer,
                                pPackage->m_iBuildVer})
                s += std::to_string(i) + "\r\n";
            s += HandOverLine(oFile->m_sName);
            s += HandOverLine(oFile->m_sDescription);
            s += HandOverLine(oFile->m_sURL);
            s += HandOverLine(oFile->m_sMD5);
            s += pPackage->m_bFullInstall ? "Y\r\n" : "N\r\n";
            s += std::to_string(oFile->m_iFileSize) + "\r\n";
            s += pPackage->m_bUpgradeMSI ? "UPGRADEMSI\r\n" : "LEGACYFILES\r\n";
            s += pPackage->m_bQuietInstall ? "/qb\r\n" : "/i\r\n";
            s += "\r\n";
        }
    }
    // An empty list would reach the updater as one record without a file.
    if (iFiles == 0) throw EQVKestrovaGeneral(u"The chosen packages hold no file to download, so there is nothing to update.");
    return s;
}

std::string WriteHandOverFile(const std::string& p_sFolder, const std::vector<const TQVUpdatePackage*>& p_aPackages) {
    const std::string sText = BuildHandOverText(p_aPackages);
    const std::string sPath = p_sFolder + "QVUPDATE.TXT";
    auto fail = [&](int p_iError) {
        throw EInOutError(u"Cannot create file \"" + Utf8ToWide(sPath) + u"\". " + Utf8ToWide(std::strerror(p_iError)));
    };
    // A private file of its own (mkostemp makes it 0600), renamed over the old one when
    // complete, so the updater never reads half a list or someone else's file.
    std::string sTemp = sPath + ".XXXXXX";
    const int iFd = ::mkostemp(sTemp.data(), O_CLOEXEC);
    if (iFd < 0) fail(errno);
    bool bOk = ::fchmod(iFd, 0600) == 0;
    for (std::size_t iDone = 0; bOk && iDone < sText.size();) {
        const ssize_t n = ::write(iFd, sText.data() + iDone, sText.size() - iDone);
        if (n < 0 && errno == EINTR) continue;
        bOk = n > 0;
        if (bOk) iDone += static_cast<std::size_t>(n);
    }
    const int iError = errno;
    bOk = bOk && ::fsync(iFd) == 0;
    bOk = ::close(iFd) == 0 && bOk;
    if (!bOk || ::rename(sTemp.c_str(), sPath.c_str()) != 0) {
        const int iLast = bOk ? errno : iError;
        ::unlink(sTemp.c_str());
        fail(iLast);
    }
    return sPath;
}

bool UpdaterNeedsElevation(const std::vector<const TQVUpdatePackage*>& p_aPackages, const std::string& p_sUpdaterPath) {
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    const bool bApps = oStore.OpenKeyReadOnly(u"Software\\Quorvane\\QVUpdate\\Apps");
    for (const TQVUpdatePackage* pPackage : p_aPackages) {
        const WideString wsValue = pPackage->m_sProductName + u"_InstallPath";
        std::string sFolder = bApps && oStore.ValueExists(wsValue) ? WideToUtf8(oStore.ReadString(wsValue)) : "";
        if (sFolder.empty()) sFolder = FolderOf(p_sUpdaterPath);
        if (::access(sFolder.c_str(), W_OK) != 0) return true;
    }
    return false;
}

bool RunUpdaterWithPackages(const std::vector<const TQVUpdatePackage*>& p_aPackages, const std::string& p_sUpdaterPath) {
    const std::string sHandOver = WriteHandOverFile(PrivateTempFolder(), p_aPackages);
    return StartProgram({p_sUpdaterPath, sHandOver}, FolderOf(p_sUpdaterPath),
                        UpdaterNeedsElevation(p_aPackages, p_sUpdaterPath));
}

WideString UpdaterStartFailedMessage(const WideString& p_wsPath) {
    return u"Unable to execute Quorvane Update, check whether file \"" + p_wsPath + u"\" exists.";
}

}  // namespace qv
