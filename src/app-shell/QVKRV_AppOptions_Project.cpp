// Projects, the process-wide settings objects and the logging configuration file: see
// QVKRV_AppOptions.h.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QVKRV_AppOptions.h"
#include "QVStd.h"
#include "QVWideStd.h"

namespace qv {

namespace {

// Both the selection a new project starts with and the one in force while the all-objects flag is
// on. It is built from two end kinds, so it depends on the order in which TScriptGenObject
// declares them.
const TScriptGenObjectSet c_kEveryKind = TScriptGenObjectSet::Range(sgoDefaults, sgoExtendedProps);
// The kinds whose absence makes a comparison partial; functions and extended properties are
// not among them.
const TScriptGenObjectSet c_kFullComparisonKinds{sgoDefaults, sgoProcs, sgoRules, sgoTables,
                                                 sgoTriggers, sgoUDTs, sgoViews};

void CopyList(const TQVStringList& p_oSource, TQVStringList& p_oTarget) {
    // Clearing the target would empty the source too if both were the same list.
    if (&p_oSource == &p_oTarget) return;
    p_oTarget.Clear();
    for (int i = 0; i < p_oSource.Count(); ++i) p_oTarget.Add(p_oSource.WideStrings(i));
}

// Order counts: the same patterns in another order make two lists differ.
bool SameList(const TQVStringList& p_oA, const TQVStringList& p_oB) {
    if (p_oA.Count() != p_oB.Count()) return false;
    for (int i = 0; i < p_oA.Count(); ++i)
        if (p_oA.WideStrings(i) != p_oB.WideStrings(i)) return false;
    return true;
}

WideString WithTrailingSlash(WideString p_wsFolder) {
    if (p_wsFolder.empty() || p_wsFolder.back() != u'/') p_wsFolder += u'/';
    return p_wsFolder;
}

std::string EnvText(const char* p_sName) {
    const char* value = std::getenv(p_sName);
    return value ? std::string(value) : std::string();
}

// Copies a file to a place where none exists yet. The target is created exclusively and a
// link in its place is not followed, so an existing file is never replaced.
bool CopyFileExclusive(const std::string& p_sSource, const std::string& p_sTarget) {
    std::ifstream in(p_sSource, std::ios::binary);
    if (!in) return false;
    int fd = ::open(p_sTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char buffer[65536];
    bool ok = true;
    // A short last read puts the stream in a failed state but still reports its bytes: for 100000
    // bytes the reads give 65536 and then 34464, and the loop ends only after those are written.
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        std::streamsize n = in.gcount();
        for (std::streamsize done = 0; done < n;) {
            ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                ok = false;
                break;
            }
            done += w;
        }
    }
    // close can be the first call to report a failed write, so its result decides the success too.
    if (::close(fd) != 0) ok = false;
    // A partial file must not stay: EnsureLogConfigFile would find it at the next start and not
    // copy again.
    if (!ok) ::unlink(p_sTarget.c_str());
    return ok;
}

}  // namespace

// ---- TProjectOptions ---------------------------------------------------------------------------

TProjectOptions::TProjectOptions() : m_kScriptGenObjects(c_kEveryKind) {}

void TProjectOptions::Assign(const TProjectOptions& p_oProjectOptions) {
    m_bScriptGenAllObjects = p_oProjectOptions.m_bScriptGenAllObjects;
    m_kScriptGenObjects = p_oProjectOptions.m_kScriptGenObjects;
    CopyList(p_oProjectOptions.m_oIncludeObjects, m_oIncludeObjects);
    CopyList(p_oProjectOptions.m_oExcludeObjects, m_oExcludeObjects);
    m_bDoNotPreserveDataOnTransform = p_oProjectOptions.m_bDoNotPreserveDataOnTransform;
}

// Compares the stored selections, not the effective ones: with the all-objects flag on in both,
// differing selections still make the options unequal.
bool TProjectOptions::Equals(const TProjectOptions& p_oProjectOptions) const {
    return m_bScriptGenAllObjects == p_oProjectOptions.m_bScriptGenAllObjects &&
           m_bDoNotPreserveDataOnTransform == p_oProjectOptions.m_bDoNotPreserveDataOnTransform &&
           m_kScriptGenObjects == p_oProjectOptions.m_kScriptGenObjects &&
           SameList(m_oIncludeObjects, p_oProjectOptions.m_oIncludeObjects) &&
           SameList(m_oExcludeObjects, p_oProjectOptions.m_oExcludeObjects);
}

TScriptGenObjectSet TProjectOptions::EffectiveScriptGenObjects() const {
    // The flag overrides the stored selection without changing it, so turning the flag off brings
    // the earlier choice back.
    return m_bScriptGenAllObjects ? c_kEveryKind : m_kScriptGenObjects;
}

// Include patterns narrow (all must match), exclude patterns widen what is left out (any
// one suffices): "Sales*" with "*Order" takes SalesOrder but neither Sales nor PurchaseOrder.
bool TProjectOptions::IsObjectIncluded(WideStringView p_wsText) const {
    // With no include patterns this loop rejects nothing, so an empty list admits every name.
    for (int i = 0; i < m_oIncludeObjects.Count(); ++i)
        if (!WildcardMatchWide(m_oIncludeObjects.WideStrings(i), p_wsText)) return false;
    for (int i = 0; i < m_oExcludeObjects.Count(); ++i)
        if (WildcardMatchWide(m_oExcludeObjects.WideStrings(i), p_wsText)) return false;
    return true;
}

namespace {

std::vector<WideString> Texts(const TQVStringList& p_oList) {
    std::vector<WideString> aResult;
    aResult.reserve(static_cast<std::size_t>(p_oList.Count()));
    for (int i = 0; i < p_oList.Count(); ++i) aResult.push_back(p_oList.WideStrings(i));
    return aResult;
}

}  // namespace

TQVObjectRules TProjectOptions::ObjectRules() const {
    return TQVObjectRules{Texts(m_oIncludeObjects), Texts(m_oExcludeObjects)};
}

bool TProjectOptions::IsObjectIncluded(WideStringView p_wsSchema, WideStringView p_wsName) const {
    // Without patterns every object passes, and the two lists need not be copied for the call.
    if (m_oIncludeObjects.Count() == 0 && m_oExcludeObjects.Count() == 0) return true;
    return ObjectRules().IsObjectIncluded(p_wsSchema, p_wsName);
}

bool TProjectOptions::IsObjectTypeScripted(TScriptGenObject p_kScriptGenObject) const {
    return m_kScriptGenObjects.Contains(p_kScriptGenObject);
}

bool TProjectOptions::IsPartialComparison() const {
    // Judged by the effective selection: leaving out sgoViews makes the comparison partial, but
    // not while the all-objects flag is on.
    return !EffectiveScriptGenObjects().ContainsAll(c_kFullComparisonKinds);
}

// ---- TKVProject --------------------------------------------------------------------------------

void TKVProject::Assign(const TKVProject& p_oProject) {
    m_sSourceDBRef = p_oProject.m_sSourceDBRef;
    m_sTargetDBRef = p_oProject.m_sTargetDBRef;
    m_oOptions.Assign(p_oProject.m_oOptions);
}

bool TKVProject::Equals(const TKVProject& p_oProject) const {
    return m_sSourceDBRef == p_oProject.m_sSourceDBRef &&
           m_sTargetDBRef == p_oProject.m_sTargetDBRef && m_oOptions.Equals(p_oProject.m_oOptions);
}

// ---- the process-wide context ------------------------------------------------------------------

TAppContext::TAppContext()
    : m_oOptions(std::make_unique<TAppOptions>()), m_oCurrentProject(std::make_unique<TKVProject>()) {}

// Only the current project is replaced. The saved states stay, so IsProjectModified measures the
// new project against the old snapshot until SaveProjectState runs. References to the former
// project are no longer valid.
void TAppContext::NewCurrentProject() { m_oCurrentProject = std::make_unique<TKVProject>(); }

void TAppContext::SaveProjectState() {
    if (!m_oSavedProjectState) m_oSavedProjectState = std::make_unique<TKVProject>();
    // The snapshot is a copy, so later edits to the current project do not reach it.
    m_oSavedProjectState->Assign(*m_oCurrentProject);
}

void TAppContext::SaveCompareProjectState() {
    if (!m_oCompareProjectState) m_oCompareProjectState = std::make_unique<TKVProject>();
    m_oCompareProjectState->Assign(*m_oCurrentProject);
}

void TAppContext::ClearCompareProjectState() { m_oCompareProjectState.reset(); }

bool TAppContext::IsProjectModified() const {
    // A project whose state was never saved counts as modified, even when untouched.
    if (!m_oSavedProjectState) return true;
    return !m_oCurrentProject->Equals(*m_oSavedProjectState);
}

namespace {
// Built at first use. Handing out the slot rather than the context lets ResetAppContext put
// another context in its place.
std::unique_ptr<TAppContext>& ContextSlot() {
    static std::unique_ptr<TAppContext> s_oContext = std::make_unique<TAppContext>();
    return s_oContext;
}
}  // namespace

TAppContext& AppContext() { return *ContextSlot(); }

// The new context is complete before the old one is destroyed. References obtained from AppContext
// earlier dangle afterwards.
void ResetAppContext() { ContextSlot() = std::make_unique<TAppContext>(); }

// ---- logging configuration -----------------------------------------------------------------------

WideString GetSpecialFolderPath(TSpecialFolder p_kFolder) {
    switch (p_kFolder) {
        case sfLocalAppData: {
            // Relative values are ignored, as the base-directory rules say.
            std::string data = EnvText("XDG_DATA_HOME");
            if (!data.empty() && data[0] == '/') return Utf8ToWide(data);
            std::string home = EnvText("HOME");
            // HOME has to be an absolute path as well; otherwise the folder is reported as empty.
            if (home.empty() || home[0] != '/') return u"";
            return Utf8ToWide(home + "/.local/share");
        }
    }
    return u"";
}

WideString GetLogConfigFileName() {
    const WideString folder =
        WithTrailingSlash(GetSpecialFolderPath(sfLocalAppData)) + u"Quorvane/Kestrova/";
    // Asking for the name also creates the folder, so that EnsureLogConfigFile can create the file
    // in it.
    CreateFolderPath(folder);
    return folder + u"QVKSVA.l4d";
}

WideString GetDefaultLogConfigFileName() {
    // A data folder set in the context wins; otherwise the file is looked for beside the running
    // executable.
    if (!AppContext().DataFolder().empty()) return WithTrailingSlash(AppContext().DataFolder()) + u"QVKSVA.l4d";
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    const WideString folder = error ? WideString() : Utf8ToWide(exe.parent_path().string());
    return WithTrailingSlash(folder) + u"QVKSVA.l4d";
}

void EnsureLogConfigFile() {
    try {
        const std::string target = WideToUtf8(GetLogConfigFileName());
        std::error_code error;
        // The link itself is tested, not what it points to: a dangling link counts as present and
        // is left alone.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) return;
        // The result is not needed: a missing default file simply means that no copy is made.
        CopyFileExclusive(WideToUtf8(GetDefaultLogConfigFileName()), target);
    } catch (const std::exception&) {
        // The configuration is a convenience: without it logging runs on its defaults.
    }
}

}  // namespace qv
