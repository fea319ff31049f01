// Colours, priorities, tab expansion and line detail of the text comparison window.
#include "QVKRV_TextCompareDisplay.h"

#include "QVFormat.h"
#include "QVLineSimilarity.h"

namespace qv {

int ValueOfStatus(TQVCompareLineStatus p_kStatus) {
    switch (p_kStatus) {
        case clsNone: return 0;
        case clsNotEqual: return 41;
        case clsEqual: return 11;
        case clsOnlyInSource: return 31;
        case clsOnlyInTarget: return 32;
        case clsMovedOnlyTarget: return 24;
        case clsMovedOnlySource: return 22;
        case clsMovedDownOnlyTarget: return 23;
        case clsMovedDownOnlySource: return 21;
        case clsOutOfRange: return 1;
    }
    throw EQVTextCompareEnumValue(FormatWide(u"ValueOfStatus(TQVCompareLineStatus(%d)) could not be computed.",
                                             {static_cast<int>(p_kStatus)}));
}

TQVCompareLineStatus DominantStatus(TQVCompareLineStatus p_kA, TQVCompareLineStatus p_kB) {
    return ValueOfStatus(p_kB) > ValueOfStatus(p_kA) ? p_kB : p_kA;
}

WideString ExpandTabs(WideStringView p_wsText) {
    WideString ws;
    ws.reserve(p_wsText.size());
    for (char16_t c : p_wsText) {
        if (c != u'\t') {
            ws.push_back(c);
            continue;
        }
        const int n = static_cast<int>(ws.size());
        ws.append(static_cast<std::size_t>(8 - (n - 1) % 8), u' ');  // C++ keeps the sign: -1 for n = 0
    }
    return ws;
}

namespace {

QColor Rgb(unsigned p_iRgb) { return QColor((p_iRgb >> 16) & 0xFF, (p_iRgb >> 8) & 0xFF, p_iRgb & 0xFF); }

}  // namespace

// The colour sets of the grid, converted from #RRGGBB once.
const TQVCellColours& CellColours(TQVCellKind p_kKind) {
    static const TQVCellColours s_aSets[] = {
        {QColor(), Rgb(0xF3F3F3), Rgb(0xFFFFFF)},       // plain
        {Rgb(0xFF0000), Rgb(0xF8E9E9), Rgb(0xFFF5F5)},  // unequal
        {Rgb(0x0000A0), Rgb(0xE4E4F8), Rgb(0xEBEBFF)},  // source-only
        {Rgb(0x00A000), Rgb(0xE4F8E4), Rgb(0xEBFFEB)},  // target-only
        {Rgb(0xA0A000), Rgb(0xF0F0C8), Rgb(0xFFFFD7)},  // moved
        {QColor(), Rgb(0xD7D7D7), Rgb(0xD7D7D7)},       // absent
        {Rgb(0x0000A0), Rgb(0xDFDFE9), Rgb(0xEBEBF5)},  // source number
        {Rgb(0x00A000), Rgb(0xDFE9DF), Rgb(0xEBF5EB)},  // target number
        {Rgb(0xA0A000), Rgb(0xC8C8A0), Rgb(0xD7D7AF)},  // moved number
        {Rgb(0xA0A0A0), Rgb(0xC8C8C8), Rgb(0xC8C8C8)},  // absent moved number
        {Rgb(0xFF0000), Rgb(0xC8C8C8), Rgb(0xC8C8C8)},  // absent number
    };
    return s_aSets[static_cast<int>(p_kKind)];
}

TQVCellKind CellKindOf(TQVCompareLineStatus p_kStatus, bool p_bSource, bool p_bNumber) {
    using K = TQVCellKind;
    switch (p_kStatus) {
        case clsEqual:
            if (p_bNumber) return p_bSource ? K::SourceNumber : K::TargetNumber;
            return K::Plain;
        case clsOnlyInSource:
            if (p_bNumber) return p_bSource ? K::SourceNumber : K::AbsentNumber;
            return p_bSource ? K::SourceOnly : K::Absent;
        case clsOnlyInTarget:
            if (p_bNumber) return p_bSource ? K::AbsentNumber : K::TargetNumber;
            return p_bSource ? K::Absent : K::TargetOnly;
        case clsMovedOnlySource:
        case clsMovedDownOnlySource:
            if (p_bNumber) return p_bSource ? K::MovedNumber : K::AbsentMovedNumber;
            return p_bSource ? K::Moved : K::Absent;
        case clsMovedOnlyTarget:
        case clsMovedDownOnlyTarget:
            if (p_bNumber) return p_bSource ? K::AbsentMovedNumber : K::MovedNumber;
            return p_bSource ? K::Absent : K::Moved;
        case clsNone:
        case clsNotEqual:
        case clsOutOfRange:
            break;
    }
    if (p_bNumber) return p_bSource ? K::SourceNumber : K::TargetNumber;
    return K::Unequal;
}

void OverviewColours(TQVCompareLineStatus p_kStatus, QColor& p_kLeft, QColor& p_kRight) {
    static const QColor kWhite = Rgb(0xFFFFFF), kUnequal = Rgb(0xFF8080), kEqual = Rgb(0xF0F0F0),
                        kSource = Rgb(0x8080FF), kTarget = Rgb(0x80FF80), kMoved = Rgb(0xFFFF80);
    p_kLeft = p_kRight = kWhite;
    switch (p_kStatus) {
        case clsNotEqual: p_kLeft = p_kRight = kUnequal; return;
        case clsEqual: p_kLeft = p_kRight = kEqual; return;
        case clsOnlyInSource: p_kLeft = kSource; return;
        case clsOnlyInTarget: p_kRight = kTarget; return;
        case clsMovedOnlyTarget:
        case clsMovedDownOnlyTarget: p_kRight = kMoved; return;
        case clsMovedOnlySource:
        case clsMovedDownOnlySource: p_kLeft = kMoved; return;
        case clsNone:
        case clsOutOfRange: return;
    }
}

TQVLineDetail MakeLineDetail(const TQVCompareLineResult& p_oRow) {
    TQVLineDetail o;
    o.m_wsSource = p_oRow.SourceTextAsWideString();
    o.m_wsTarget = p_oRow.TargetTextAsWideString();
    // Rows shown as moved down by the rearrangement are moved rows as well.
    const TQVCompareLineStatus k = p_oRow.Status();
    if (k == clsMovedOnlySource || k == clsMovedDownOnlySource) o.m_wsTarget = o.m_wsSource;
    if (k == clsMovedOnlyTarget || k == clsMovedDownOnlyTarget) o.m_wsSource = o.m_wsTarget;
    ComputeCommonPrefixSuffix(o.m_wsSource, o.m_wsTarget, o.m_iPrefix, o.m_iSuffix);
    return o;
}

QColor DetailMiddleColour() { return Rgb(0xFF0000); }
QColor DetailSuffixColour() { return Rgb(0x0000FF); }
QColor DetailMarkColour() { return Rgb(0x808080); }

}  // namespace qv
