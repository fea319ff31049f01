// Region insertion and the piece walk of a display line.
#include "QVEditDisplay.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

namespace {
using R = TQVTextRegionStyle;

// Keeps a line's coloured regions sorted and cuts the line into pieces for painting. Add first
// removes the regions the new one covers, then splits one that encloses it, and last trims the
// neighbours while looking for the gap to insert into. GetFirstTextRegionWide sets the walk's
// position and GetNextTextRegion moves it on by one piece, a region or a gap. That position
// includes an index into the list, so the regions must stay unchanged during a walk.
bool Within(int p_iValue, int p_iFrom, int p_iTo) {
    return R::IdxToInt(p_iFrom) <= p_iValue && p_iValue <= R::IdxToInt(p_iTo);
}
}  // namespace

// Covered regions form one run because the list is sorted: iFirst is the first region starting at
// or after the new start, iLast the last one ending at or before the new end. With 0-4, 6-9 and
// 12-15 and a new 5-10, both become 1 and 6-9 is erased.
void TQVTextRegionStyleList::RemoveContainedRegions(const TQVTextRegionStyle& p_oNew, bool p_bAllowOverlap) {
    const int iCount = GetItemCount();
    int iFirst = -1;
    int iLast = -1;
    for (int i = 0; i <= iCount; ++i) {
        if (i == iCount) {
            if (iCount > 0 && R::IsIdxLessOrEqual(m_oItems.back()->m_iIndexEnd, p_oNew.m_iIndexEnd))
                iLast = iCount - 1;
            break;
        }
        const R& oCur = *m_oItems[static_cast<std::size_t>(i)];
        if (i == 0) {
            if (R::IsIdxLessOrEqual(p_oNew.m_iIndexStart, oCur.m_iIndexStart)) iFirst = 0;
            continue;
        }
        const R& oPrev = *m_oItems[static_cast<std::size_t>(i - 1)];
        if (R::IsIdxLess(oPrev.m_iIndexStart, p_oNew.m_iIndexStart) &&
            R::IsIdxLessOrEqual(p_oNew.m_iIndexStart, oCur.m_iIndexStart))
            iFirst = i;
        if (R::IsIdxLessOrEqual(oPrev.m_iIndexEnd, p_oNew.m_iIndexEnd) &&
            R::IsIdxLess(p_oNew.m_iIndexEnd, oCur.m_iIndexEnd)) {
            iLast = i - 1;
            break;
        }
    }
    // When nothing is covered, a bound stays -1 or the two cross: a new 3-7 over 0-4 and 6-9 gives
    // iFirst 1 and iLast 0.
    if (iFirst < 0 || iLast < 0 || iFirst > iLast) return;
    if (!p_bAllowOverlap)
        throw EQVInternalError(FormatWide(
            u"regions (%d to %d) are contained in the new highlight (%d-%d) but p_bAllowOverlap = false.",
            {iFirst, iLast, p_oNew.m_iIndexStart, p_oNew.m_iIndexEnd}));
    m_oItems.erase(m_oItems.begin() + iFirst, m_oItems.begin() + iLast + 1);
}

// The enclosing region itself becomes the right part, and a new region with its style the left:
// 0-9 around 3-5 turns into 0-2 and 6-9. An end of -1 thus stays with the right part. As regions
// do not overlap, at most one can qualify.
void TQVTextRegionStyleList::SplitContainingRegion(const TQVTextRegionStyle& p_oNew) {
    for (std::size_t i = 0; i < m_oItems.size(); ++i) {
        R& oExisting = *m_oItems[i];
        if (!(R::IsIdxLess(oExisting.m_iIndexStart, p_oNew.m_iIndexStart) &&
              R::IsIdxLess(p_oNew.m_iIndexEnd, oExisting.m_iIndexEnd)))
            continue;
        auto oLeft = std::make_unique<R>();
        oLeft->CopyStyle(oExisting);
        oLeft->m_iIndexStart = oExisting.m_iIndexStart;
        oLeft->m_iIndexEnd = p_oNew.m_iIndexStart - 1;
        oExisting.m_iIndexStart = p_oNew.m_iIndexEnd + 1;
        m_oItems.insert(m_oItems.begin() + static_cast<std::ptrdiff_t>(i), std::move(oLeft));
        return;
    }
}

int TQVTextRegionStyleList::Add(std::unique_ptr<TQVTextRegionStyle> p_oRegion, bool p_bAllowOverlap) {
    R& oNew = *p_oRegion;
    if (!R::IsIdxLessOrEqual(oNew.m_iIndexStart, oNew.m_iIndexEnd))
        throw EAssertionFailed(u"DBC In: IndexStart <= IndexEnd check failed!");
    // Both calls must precede the walk, which trims partial overlaps only; a region still
    // enclosing the new one would end in the exception about SplitContainingRegion.
    RemoveContainedRegions(oNew, p_bAllowOverlap);
    SplitContainingRegion(oNew);

    // Walk the gaps between the regions; the new one goes into the gap that holds its start,
    // trimming the neighbours it overlaps. Its own end is taken as stored (-1 stays -1), so
    // an end-of-line region never counts as reaching into the sentinel after the last one.
    R oBefore;
    oBefore.m_iIndexStart = -1;
    oBefore.m_iIndexEnd = -1;
    R oAfterAll;
    oAfterAll.m_iIndexStart = INT_MAX;
    oAfterAll.m_iIndexEnd = INT_MAX;
    R* pPrev = &oBefore;
    const int iCount = GetItemCount();
    for (int i = 0; i <= iCount; ++i) {
        R* pCur = i < iCount ? m_oItems[static_cast<std::size_t>(i)].get() : &oAfterAll;
        if (pPrev != &oBefore && Within(oNew.m_iIndexStart, pPrev->m_iIndexStart, pPrev->m_iIndexEnd)) {
            if (!p_bAllowOverlap)
                throw EQVInternalError(FormatWide(
                    u"beginning of new highlight region (%d) overlapped the existing region (%d-%d) with "
                    u"p_bAllowOverlap = false.",
                    {oNew.m_iIndexStart, pPrev->m_iIndexStart, pPrev->m_iIndexEnd}));
            // With 0-4 and 6-9, a new 3-7 cuts the first to 0-2 here and the second to 8-9 below,
            // then goes in at index 1.
            pPrev->m_iIndexEnd = oNew.m_iIndexStart - 1;
        }
        if (pCur != &oAfterAll && Within(oNew.m_iIndexEnd, pCur->m_iIndexStart, pCur->m_iIndexEnd)) {
            if (!p_bAllowOverlap)
                throw EQVInternalError(FormatWide(
                    u"end of new highlight region (%d) overlapped the existing region (%d-%d) with "
                    u"p_bAllowOverlap = false.",
                    {oNew.m_iIndexEnd, pCur->m_iIndexStart, pCur->m_iIndexEnd}));
            if (oNew.m_iIndexEnd == -1) throw EQVNotImplemented(u"overlap to end of line still needs to be implemented");
            if (oNew.m_iIndexStart <= pCur->m_iIndexStart) {
                pCur->m_iIndexStart = oNew.m_iIndexEnd + 1;
            } else if (R::IsIdxLess(oNew.m_iIndexEnd, pCur->m_iIndexEnd)) {
                throw EQVInternalError(FormatWide(
                    u"SplitContainingRegion should have split this region (%d-%d) to allow the insert of the new "
                    u"region (%d-%d)",
                    {pCur->m_iIndexStart, pCur->m_iIndexEnd, oNew.m_iIndexStart, oNew.m_iIndexEnd}));
            } else {
                // Both ends are equal here, so the existing region keeps its head: 2-8 with a new
                // 5-8 becomes 2-4, and the new region is inserted on the next pass.
                pCur->m_iIndexEnd = oNew.m_iIndexStart - 1;
            }
        }
        // The leading sentinel's end must stay -1; IdxToInt would make it INT_MAX, and no start
        // could then fall before the first region.
        const int iPrevEnd = pPrev == &oBefore ? -1 : R::IdxToInt(pPrev->m_iIndexEnd);
        if (oNew.m_iIndexStart > iPrevEnd && oNew.m_iIndexStart < pCur->m_iIndexStart) {
            m_oItems.insert(m_oItems.begin() + i, std::move(p_oRegion));
            return i;
        }
        pPrev = pCur;
    }
    throw EAssertionFailed(u"Unexpected condition - item not inserted!");
}

TQVTextPiece TQVTextRegionStyleList::GetFirstTextRegionWide(const WideString& p_wsText, int p_iStartPos) {
    m_wsFullLineText = p_wsText;
    // Index of the last character already handed out: start position 1 gives -1, so the walk
    // begins at index 0.
    m_iLastCharIndex = p_iStartPos - 2;
    const int iNext = p_iStartPos - 1;
    // This stands when no region holds the start or follows it; the rest of the line is then one
    // gap.
    m_iLastStyleIndex = GetItemCount() - 1;
    for (int i = 0; i < GetItemCount(); ++i) {
        const R& oRegion = *m_oItems[static_cast<std::size_t>(i)];
        if (oRegion.m_iIndexStart > iNext || Within(iNext, oRegion.m_iIndexStart, oRegion.m_iIndexEnd)) {
            m_iLastStyleIndex = i - 1;
            break;
        }
    }
    return GetNextTextRegion();
}

TQVTextPiece TQVTextRegionStyleList::GetNextTextRegion() {
    const int iNext = m_iLastCharIndex + 1;
    const int iLength = static_cast<int>(m_wsFullLineText.size());
    TQVTextPiece oPiece;
    // Pieces count from 1 and regions from 0, so a gap's end equals the next region's start. With
    // a region 3-5 in ten characters, a walk from 1 gives 1-3, 4-6 and 7-10. A walk that starts
    // inside a region gets only the rest of it.
    oPiece.m_iStart = iNext + 1;
    const int iCandidate = m_iLastStyleIndex + 1;
    if (iCandidate >= GetItemCount()) {
        oPiece.m_iEnd = iLength;
        m_iLastCharIndex = iLength - 1;
        return oPiece;
    }
    R* pCandidate = m_oItems[static_cast<std::size_t>(iCandidate)].get();
    if (pCandidate->m_iIndexStart > iNext) {
        oPiece.m_iEnd = pCandidate->m_iIndexStart;
        m_iLastCharIndex = pCandidate->m_iIndexStart - 1;
        return oPiece;
    }
    oPiece.m_pRegion = pCandidate;
    m_iLastStyleIndex = iCandidate;
    if (pCandidate->m_iIndexEnd == -1) {
        oPiece.m_iEnd = iLength;
        oPiece.m_bToEnd = true;
        m_iLastCharIndex = iLength;
    } else {
        oPiece.m_iEnd = pCandidate->m_iIndexEnd + 1;
        m_iLastCharIndex = pCandidate->m_iIndexEnd;
    }
    return oPiece;
}

}  // namespace qv
