/*
 * Runs a change script on the target database batch by batch, records the outcome in a
 * change-script file and shows it in the comparison tree. ApplyChange drives this: it refuses a
 * change that nothing could keep, has ExecuteSQLOnTarget run the batches, then marks the node and
 * writes the file. The progress count is filled in as batches finish, so it survives an exception
 * and PartialRunText can tell what ran. Separately, TQVCancelOnEndingSignals turns signals into
 * Cancel calls through a pipe and a watching thread, sharing file-level atomics with the signal
 * handler.
 */
#include "QVKRV_ApplyScript.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <thread>

#include "QVException.h"
#include "QVKRV_BatchSplit.h"
#include "QVKRV_ErrorConstants.h"
#include "QVKRV_TreeNodeStates.h"

namespace qv {

namespace {

// Only the two outcomes of an applied change have a state image here. Any other status raises with
// its number in the message, so RaiseInternalError must not return.
int StateFor(TItemEqualStatus p_kStatus, const WideString& p_wsRoutine, const WideString& p_wsMessage) {
    if (p_kStatus == iesMadeEqual) return siMadeEqual;
    if (p_kStatus == iesMadeEqualOrFailed) return siMadeEqualOrFailed;
    RaiseInternalError(2, p_wsRoutine, p_wsMessage + IntToWide(static_cast<int>(p_kStatus)));
}

// A change that failed part way counts as settled too: it has been tried and no longer holds its
// parent open.
bool IsSettled(TItemEqualStatus p_kStatus) {
    return p_kStatus == iesEqual || p_kStatus == iesMadeEqual || p_kStatus == iesMadeEqualOrFailed;
}

// A node without data is open while any descendant with data is.
bool ChildNodesOpen(const TQVTreeNode* p_pNode) {
    for (int i = 0; i < p_pNode->Count(); ++i) {
        const TQVTreeNode* pChild = p_pNode->Item(i);
        // A child with data is judged by its own status alone; its descendants are looked at only
        // when it has no data.
        if (pChild->Data() ? !IsSettled(pChild->Data()->CompareStatus()) : ChildNodesOpen(pChild)) return true;
    }
    return false;
}

void UpdateDescendentNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    for (int i = 0; i < p_pNode->Count(); ++i) {
        TQVTreeNode* pChild = p_pNode->Item(i);
        pChild->SetStateIndex(StateFor(p_kStatus, u"MainForm.UpdateDescendentNodeStatus",
                                       u"Unsupported NewNodeStatus value of "));
        if (pChild->Data()) pChild->Data()->SetCompareStatus(p_kStatus);
        UpdateDescendentNodeStatus(pChild, p_kStatus);
    }
}

void UpdateAncestorNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    for (TQVTreeNode* pParent = p_pNode->Parent(); pParent; pParent = pParent->Parent()) {
        // The climb ends at the first ancestor with an open child. With siblings A made equal and
        // B still different, applying A leaves their parent and everything above it unchanged.
        if (ChildNodesOpen(pParent)) return;
        pParent->SetStateIndex(StateFor(p_kStatus, u"MainForm.UpdateAncestorNodeStatus",
                                        u"Unsupported NewNodeStatus value of "));
        if (pParent->Data()) pParent->Data()->SetCompareStatus(p_kStatus);
    }
}

}  // namespace

bool ExecuteSQLOnTarget(TQVScriptExecutor* p_pExecutor, const WideString& p_wsScript, TQVScriptProgressCount* p_pCount) {
    if (!p_pExecutor || !p_pExecutor->HasServer()) return false;
    // Without a login nothing runs, and the change is not reported as executed.
    if (!p_pExecutor->ObtainLogin()) return false;
    const std::vector<WideString> aBatches = SplitScriptIntoBatches(p_wsScript);
    TQVScriptProgressCount oCount;
    oCount.m_iBatches = static_cast<int>(aBatches.size());
    // Published before connecting: if Connect raises, the caller sees the number of batches with
    // no failure flagged, and PartialRunText then stays empty.
    if (p_pCount) *p_pCount = oCount;
    p_pExecutor->Connect();
    // Disconnects on return and on an exception alike. It is set up after Connect, so a connection
    // that failed to open is not closed.
    struct TDisconnect {
        TQVScriptExecutor* m_p;
        ~TDisconnect() { m_p->Disconnect(); }
    } oDisconnect{p_pExecutor};
    for (const WideString& wsBatch : aBatches) {
        try {
            p_pExecutor->ExecuteBatch(wsBatch);
        } catch (const EQVBatchOutcomeUnknown&) {
            // Caught ahead of the general handler, so that an uncertain batch is told apart from
            // one that plainly failed.
            oCount.m_bFailed = oCount.m_bOutcomeUnknown = true;
            if (p_pCount) *p_pCount = oCount;
            throw;
        } catch (...) {
            oCount.m_bFailed = true;
            if (p_pCount) *p_pCount = oCount;
            throw;
        }
        // Counted only after the batch returned, so on a failure m_iRan + 1 is the number of the
        // batch that raised.
        ++oCount.m_iRan;
        if (p_pCount) *p_pCount = oCount;
    }
    return true;
}

namespace {

constexpr int c_aCancellingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The write end of the live watcher's pipe, -1 when there is none. A signal handler gets no object
// to work on, so this is shared, and only one watcher may live at a time.
std::atomic<int> s_iCancelPipe{-1};
std::atomic<int> s_iReceived{0};

// Does only what is allowed inside a signal handler: it stores atomics and writes one byte. Cancel
// is left to the watching thread, and errno is put back for the code that was interrupted.
void OnCancellingSignal(int p_iSignal) {
    const int iSaved = errno;
    s_iReceived = p_iSignal;
    const char c = 1;
    if (const int iFd = s_iCancelPipe.load(); iFd >= 0) {
        [[maybe_unused]] const ssize_t w = ::write(iFd, &c, 1);
    }
    errno = iSaved;
}

}  // namespace

struct TQVCancelOnEndingSignals::TImpl {
    int m_aPipe[2] = {-1, -1};
    struct sigaction m_aOld[std::size(c_aCancellingSignals)] = {};
    bool m_aInstalled[std::size(c_aCancellingSignals)] = {};
    std::thread m_oWatch;
};

TQVCancelOnEndingSignals::TQVCancelOnEndingSignals(TQVScriptExecutor* p_pExecutor) : m_pImpl(std::make_unique<TImpl>()) {
    // Without an executor or a pipe the descriptors stay -1, and the destructor then has nothing
    // to undo.
    if (!p_pExecutor || ::pipe2(m_pImpl->m_aPipe, O_CLOEXEC) != 0) return;
    s_iReceived = 0;
    // Set before the handlers are installed below, so the first signal already finds the pipe.
    s_iCancelPipe = m_pImpl->m_aPipe[1];
    // The watch cancels on the first signal; a byte of 0 (from here) ends it.
    m_pImpl->m_oWatch = std::thread([p_pExecutor, iRead = m_pImpl->m_aPipe[0]] {
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(iRead, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == 0) return;
            // The loop goes on after this, so a further signal cancels again.
            p_pExecutor->Cancel();
        }
    });
    for (std::size_t i = 0; i < std::size(c_aCancellingSignals); ++i) {
        struct sigaction oAction {};
        oAction.sa_handler = OnCancellingSignal;
        sigemptyset(&oAction.sa_mask);
        ::sigaction(c_aCancellingSignals[i], nullptr, &m_pImpl->m_aOld[i]);
        // A signal the program ignores (started under nohup) stays ignored.
        if (m_pImpl->m_aOld[i].sa_handler == SIG_IGN && !(m_pImpl->m_aOld[i].sa_flags & SA_SIGINFO)) continue;
        m_pImpl->m_aInstalled[i] = ::sigaction(c_aCancellingSignals[i], &oAction, nullptr) == 0;
    }
}

// The order matters: the old handlers return first, then the zero byte ends the thread, and the
// pipe is closed only after the join, when nobody reads it. The executor must outlive this object,
// because the thread may call Cancel until then.
TQVCancelOnEndingSignals::~TQVCancelOnEndingSignals() {
    if (m_pImpl->m_aPipe[1] < 0) return;
    for (std::size_t i = 0; i < std::size(c_aCancellingSignals); ++i)
        if (m_pImpl->m_aInstalled[i]) ::sigaction(c_aCancellingSignals[i], &m_pImpl->m_aOld[i], nullptr);
    s_iCancelPipe = -1;
    const char c = 0;
    [[maybe_unused]] const ssize_t w = ::write(m_pImpl->m_aPipe[1], &c, 1);
    if (m_pImpl->m_oWatch.joinable()) m_pImpl->m_oWatch.join();
    ::close(m_pImpl->m_aPipe[0]);
    ::close(m_pImpl->m_aPipe[1]);
}

int TQVCancelOnEndingSignals::Received() { return s_iReceived; }

// With 5 batches of which 2 ran, iStopped is 3: batches 1 to 2 ran before batch 3, and 4 to 5 were
// not run. A single batch that plainly failed gives an empty text, as there is nothing partial to
// tell.
WideString PartialRunText(const TQVScriptProgressCount& p_oCount) {
    if (!p_oCount.m_bFailed) return WideString();
    const int iStopped = p_oCount.m_iRan + 1;
    const WideString wsOf = u" of " + IntToWide(p_oCount.m_iBatches);
    WideString ws = p_oCount.m_iBatches == 1 ? WideString()
                    : p_oCount.m_iRan == 0   ? u"No batch ran before batch 1" + wsOf + u"."
                    : p_oCount.m_iRan == 1
                        ? u"Batch 1" + wsOf + u" ran before batch 2 and is not undone."
                        : u"Batches 1 to " + IntToWide(p_oCount.m_iRan) + wsOf + u" ran before batch " + IntToWide(iStopped) +
                              u" and are not undone.";
    if (p_oCount.m_bOutcomeUnknown)
        ws += (ws.empty() ? u"" : u" ") + WideString(u"The outcome of batch " + IntToWide(iStopped) + u" is unknown: it may have run in part or whole.");
    if (iStopped < p_oCount.m_iBatches)
        ws += iStopped + 1 == p_oCount.m_iBatches ? u" Batch " + IntToWide(p_oCount.m_iBatches) + u" was not run."
                                                  : u" Batches " + IntToWide(iStopped + 1) + u" to " +
                                                        IntToWide(p_oCount.m_iBatches) + u" were not run.";
    return ws;
}

void UpdateNodeStatus(TQVTreeNode* p_pNode, TItemEqualStatus p_kStatus) {
    // An unsupported status raises here, before anything in the tree has changed.
    p_pNode->SetStateIndex(
        StateFor(p_kStatus, u"MainForm.UpdateNodeStatus", u"Unsupported ItemEqualStatus constant of "));
    if (TTreeViewCompareResultData* pData = p_pNode->Data()) {
        pData->SetCompareStatus(p_kStatus);
        pData->SetCompareResultTextAsWideString(
            p_kStatus == iesMadeEqual ? u"Source->Target transformation succeeded"
                                      : u"Source->Target transformation failed - unknown state");
    }
    UpdateDescendentNodeStatus(p_pNode, p_kStatus);
    // Comes last because the ancestors are judged by the statuses just set on this node and below
    // it.
    UpdateAncestorNodeStatus(p_pNode, p_kStatus);
}

WideString NothingAppliedReason(bool p_bUpdateDatabase, bool p_bHasServer, const WideString& p_wsNoFileReason) {
    // The first obstacle wins, in the order in which ApplyChange meets them; a missing login is
    // what remains.
    WideString wsWhy;
    if (!p_bUpdateDatabase)
        wsWhy = u"\"Update database directly if specified\" is off";
    else if (!p_bHasServer)
        wsWhy = u"the target is a script file, not a database";
    else
        wsWhy = u"no login was given for the target server";
    return u"The change was not applied: " + wsWhy + u", and " + p_wsNoFileReason +
           u".  To keep the change, choose "
           u"where change scripts go in Options \u203a Synchronization (for example \"Script to target script file "
           u"folder\")" +
           (p_bHasServer && !p_bUpdateDatabase ? u", or turn on \"Update database directly if specified\" there." : u".");
}

bool ApplyChange(TQVTreeNode* p_pNode, const WideString& p_wsScript, WideString& p_wsMessage,
                 const TQVApplySettings& p_oSettings, TQVChangeScriptFiles& p_oFiles,
                 WideString* p_pwsFileWritten, bool* p_pbExecuted, bool* p_pbNotApplied) {
    // The outputs are reset first, so that every early return leaves them defined.
    if (p_pbExecuted) *p_pbExecuted = false;
    if (p_pbNotApplied) *p_pbNotApplied = false;
    if (p_pwsFileWritten) *p_pwsFileWritten = c_wsNoFile;
    TQVTreeNode* pNode = p_pNode;
    // Only a node that reads made equal is refused; one marked made equal or failed can be applied
    // again.
    if (pNode && pNode->StateIndex() == siMadeEqual) {
        p_wsMessage = u"Change already applied!";
        return false;
    }
    const bool bHasServer = p_oSettings.m_pExecutor && p_oSettings.m_pExecutor->HasServer();
    auto notApplied = [&] {
        p_wsMessage = NothingAppliedReason(p_oSettings.m_bUpdateDatabase, bHasServer, p_oFiles.NoDestinationReason());
        if (p_pbNotApplied) *p_pbNotApplied = true;
        return false;
    };
    // A change is applied only when a database ran it or a change-script file keeps it:
    // with neither possible nothing is done and the node stays as it was.
    if (!(p_oSettings.m_bUpdateDatabase && bHasServer) && !p_oFiles.HasDestination()) return notApplied();

    bool bSuccess = true;
    bool bExecuted = false;
    TQVScriptProgressCount oCount;
    try {
        if (p_oSettings.m_bUpdateDatabase) bExecuted = ExecuteSQLOnTarget(p_oSettings.m_pExecutor, p_wsScript, &oCount);
    } catch (const std::exception& e) {
        bSuccess = false;
        const auto* pQV = dynamic_cast<const Exception*>(&e);
        p_wsMessage = u"Change failed - " + (pQV ? pQV->Message() : Utf8ToWide(e.what()));
        // A batch that failed after others ran: what ran stays, and the message and the
        // change-script file say which.
        if (const WideString wsRun = PartialRunText(oCount); !wsRun.empty()) p_wsMessage += u" " + wsRun;
    }
    if (p_pbExecuted) *p_pbExecuted = bExecuted;
    // A run without an exception may still have executed nothing, for instance when no login was
    // given; that change is recorded as not applied.
    const TQVChangeSection kSection = !bSuccess ? chsFailed : bExecuted ? chsSucceeded
                                                                        : chsNotApplied;
    if (bSuccess && !bExecuted) {
        // Only the file can keep this change: the node changes once it is written, and a
        // write that fails (raising) leaves it as it was.
        const WideString wsFile = p_oFiles.AppendChangeScript(p_wsScript, kSection);
        if (p_pwsFileWritten) *p_pwsFileWritten = wsFile;
        // Neither the database nor a file took the change, so it is reported like the refusal
        // above and the node is left alone.
        if (wsFile == c_wsNoFile) return notApplied();
        if (pNode) UpdateNodeStatus(pNode, iesMadeEqual);
        p_wsMessage = u"Change applied";
        return true;
    }
    // The database ran it (or failed part way): the node says so whatever the file's fate.
    if (pNode) UpdateNodeStatus(pNode, bSuccess ? iesMadeEqual : iesMadeEqualOrFailed);
    if (bSuccess) p_wsMessage = u"Change applied";
    const WideString wsRun = PartialRunText(oCount);
    // After a partial run the script is preceded by a comment saying which batches ran. That text
    // is built from fixed words and numbers, so it cannot end the comment early.
    const WideString wsFile = p_oFiles.AppendChangeScript(wsRun.empty() ? p_wsScript : u"/* " + wsRun + u" */\r\n" + p_wsScript, kSection);
    if (p_pwsFileWritten) *p_pwsFileWritten = wsFile;
    return bSuccess;
}

}  // namespace qv
