// Sections, icons and their stream. Every integer in the stream is 32-bit little-endian
// signed; a string is its character count followed by one byte (Windows-1252) or two bytes
// (UTF-16LE) per character.
#include "QVNavigationBarSections.h"

#include <algorithm>

namespace qv {

using QVNavigationBar::EListError;
using QVNavigationBar::EStreamError;

namespace {

// Both headers must be exactly kHeaderSize characters long, since LoadFromStream compares that
// many bytes and then skips them.
constexpr std::string_view kHeader8Bit = "QVNB10";
constexpr std::string_view kHeaderWide = "QVNB11";
constexpr std::size_t kHeaderSize = 6;
// The smallest a section (title count, colour, icon count) and an icon (image index,
// caption count, key count) can take in the stream: what a count is checked against.
constexpr std::size_t kMinSectionBytes = 12;
// Three 4-byte integers: empty strings still take their counts, so no icon is shorter in either
// string format.
constexpr std::size_t kMinIconBytes = 12;

const char16_t* const kInvalidStream = u"Navigation Bar: Invalid stream format";

// Callers pass the index counted from 0, so DeleteIcon, which counts from 1, subtracts one first.
// It never returns, which lets the callers go on as if the index were good.
[[noreturn]] void ListIndexError(int p_iIndex) {
    throw EListError(u"List index out of bounds (" + IntToWide(p_iIndex) + u")");
}

void WriteInt32(std::string& p_sOut, std::int32_t p_iValue) {
    // Shifting the unsigned value writes the two's complement bytes of a negative number: -2
    // becomes FE FF FF FF.
    auto u = static_cast<std::uint32_t>(p_iValue);
    for (int i = 0; i < 4; ++i) p_sOut.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The count is in characters, not bytes: a wide "AB" is 02 00 00 00 41 00 42 00, its 8-bit form 02
// 00 00 00 41 42.
void WriteString(std::string& p_sOut, const WideString& p_wsText, bool p_bWide) {
    if (p_bWide) {
        WriteInt32(p_sOut, static_cast<std::int32_t>(p_wsText.size()));
        for (char16_t c : p_wsText) {
            p_sOut.push_back(static_cast<char>(c & 0xFF));
            p_sOut.push_back(static_cast<char>(c >> 8));
        }
        return;
    }
    // Converted before the count is written, because the count must match the bytes that follow
    // it.
    std::string sAnsi = WideToAnsi(p_wsText);
    WriteInt32(p_sOut, static_cast<std::int32_t>(sAnsi.size()));
    p_sOut += sAnsi;
}

// Reads from a byte block, refusing anything the block does not hold.
class TStreamReader {
public:
    // Only a view is kept, so the caller's bytes must outlive the reader.
    explicit TStreamReader(std::string_view p_sData) : m_sData(p_sData) {}

    std::size_t Position() const { return m_iPos; }
    std::size_t Remaining() const { return m_sData.size() - m_iPos; }

    // Need runs before any byte is touched, so a short block throws with the position unmoved. The
    // bytes go through unsigned char because a negative char would sign-extend and spoil the
    // higher bits.
    std::int32_t ReadInt32() {
        Need(4);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_sData[m_iPos + i])) << (8 * i);
        m_iPos += 4;
        return static_cast<std::int32_t>(u);
    }
    // A count of things each at least p_iMinBytes long, which the rest of the block must hold.
    std::size_t ReadCount(std::size_t p_iMinBytes) {
        std::int32_t iCount = ReadInt32();
        // The sign is tested before the cast, which would turn -1 into a huge size. Dividing the
        // remaining bytes avoids the overflow that multiplying the count could bring: with 30
        // bytes left and a minimum of 12, a count of 2 passes and 3 throws. A forged count is thus
        // refused before anything is allocated for it.
        if (iCount < 0 || static_cast<std::size_t>(iCount) > Remaining() / p_iMinBytes)
            throw EStreamError(kInvalidStream);
        return static_cast<std::size_t>(iCount);
    }
    WideString ReadString(bool p_bWide) {
        std::size_t iLength = ReadCount(p_bWide ? 2 : 1);
        // ReadCount has already proved that these bytes are present, so substr cannot cut the text
        // short and no further Need is called.
        std::string_view sBytes = m_sData.substr(m_iPos, iLength * (p_bWide ? 2 : 1));
        m_iPos += sBytes.size();
        if (!p_bWide) return AnsiToWide(sBytes);
        WideString wsText(iLength, u'\0');
        for (std::size_t i = 0; i < iLength; ++i)
            wsText[i] = static_cast<char16_t>(static_cast<unsigned char>(sBytes[2 * i]) |
                                              (static_cast<unsigned char>(sBytes[2 * i + 1]) << 8));
        return wsText;
    }

private:
    void Need(std::size_t p_iBytes) const {
        if (Remaining() < p_iBytes) throw EStreamError(kInvalidStream);
    }

    std::string_view m_sData;
    std::size_t m_iPos = 0;
};

}  // namespace

// ---- TQVNavigationBarSection ----------------------------------------------------------

std::unique_ptr<TQVNavigationBarSection> TQVNavigationBarSection::Clone() const {
    // The owner is given here because Assign does not copy it.
    auto oCopy = std::make_unique<TQVNavigationBarSection>(m_oOwner);
    oCopy->Assign(this);
    return oCopy;
}

void TQVNavigationBarSection::Assign(const TQVNavigationBarSection* p_pSource) {
    // Assigning a section to itself must stop here, or the clear below would destroy the icons
    // about to be copied.
    if (p_pSource == nullptr || p_pSource == this) return;
    m_oIcons.clear();
    // Each icon is cloned, so the two sections share none. The owner and TopIconIndex of this
    // section stay as they were, and no repaint is asked for.
    for (const auto& oIcon : p_pSource->m_oIcons) m_oIcons.push_back(oIcon->Clone());
    m_sTitle = p_pSource->m_sTitle;
    m_tColor = p_pSource->m_tColor;
}

void TQVNavigationBarSection::SetTopIconIndex(int p_iValue) {
    if (p_iValue == m_iTopIconIndex) return;
    m_iTopIconIndex = p_iValue;
    Repaint();
}

// A section may have no owner, for example while it is built outside a bar; its changes then go
// unannounced.
void TQVNavigationBarSection::Repaint() const {
    if (m_oOwner != nullptr) m_oOwner->RepaintBar();
}

void TQVNavigationBarSection::Clear() { m_oIcons.clear(); }

void TQVNavigationBarSection::AddIcon(std::unique_ptr<TQVNavigationBarItem> p_oIcon) {
    m_oIcons.push_back(std::move(p_oIcon));
    Repaint();
}

void TQVNavigationBarSection::InsertIcon(int p_iIndex, std::unique_ptr<TQVNavigationBarItem> p_oIcon) {
    // Only an empty section accepts 0. Index 1 on an empty section takes the next branch and has
    // the same result.
    if (p_iIndex == 0 && m_oIcons.empty()) {
        m_oIcons.push_back(std::move(p_oIcon));
    } else if (p_iIndex >= 1 && p_iIndex <= Count() + 1) {
        // Count() + 1 gives the end iterator, so it appends: with 3 icons, 4 inserts at begin() +
        // 3, while 1 puts the icon first.
        m_oIcons.insert(m_oIcons.begin() + (p_iIndex - 1), std::move(p_oIcon));
    } else {
        throw QVNavigationBar::ERangeError(u"InsertIcon: index out of range");
    }
    Repaint();
}

void TQVNavigationBarSection::DeleteIcon(int p_iIndex) {
    if (p_iIndex < 1) ListIndexError(p_iIndex - 1);
    if (p_iIndex > Count()) return;
    m_oIcons.erase(m_oIcons.begin() + (p_iIndex - 1));
    Repaint();
}

namespace {
// Removes the item at p_iStart and puts it before the item that was at p_iEnd.
template <typename T>
void MoveItem(std::vector<std::unique_ptr<T>>& p_oList, int p_iStart, int p_iEnd) {
    const int iCount = static_cast<int>(p_oList.size());
    if (p_iStart < 0 || p_iStart >= iCount) ListIndexError(p_iStart);
    // Taking the item out shifts everything behind it down by one, so a move towards the end needs
    // a target one lower. In A B C D, moving 0 to 2 gives target 1 and B A C D; moving 3 to 1
    // keeps target 1 and gives A D B C. An end equal to the item count moves the item last, and an
    // end of p_iStart or p_iStart + 1 leaves the order unchanged.
    int iTarget = p_iEnd <= p_iStart ? p_iEnd : p_iEnd - 1;
    // Both indexes are checked before the item is taken out, so a refused move leaves the list
    // whole.
    if (iTarget < 0 || iTarget >= iCount) ListIndexError(p_iEnd);
    auto oItem = std::move(p_oList[p_iStart]);
    p_oList.erase(p_oList.begin() + p_iStart);
    p_oList.insert(p_oList.begin() + iTarget, std::move(oItem));
}
}  // namespace

// Unlike AddIcon and InsertIcon, this asks for no repaint; the caller has to see to it.
void TQVNavigationBarSection::MoveIcon(int p_iStartIndex, int p_iEndIndex) {
    MoveItem(m_oIcons, p_iStartIndex, p_iEndIndex);
}

void TQVNavigationBarSection::MoveIconToSection(int p_iStartIndex, int p_iEndIndex,
                                                TQVNavigationBarSection& p_oNewSection) {
    // The two indexes count differently: p_iStartIndex from 0, p_iEndIndex from 1, as InsertIcon
    // expects.
    if (p_iStartIndex < 0 || p_iStartIndex >= Count()) ListIndexError(p_iStartIndex);
    auto oIcon = std::move(m_oIcons[p_iStartIndex]);
    m_oIcons.erase(m_oIcons.begin() + p_iStartIndex);
    // With 3 icons in the new section, 2 makes the moved icon its second, while 4 or more falls to
    // AddIcon and appends. Either way the new section asks its own owner to repaint.
    if (p_oNewSection.Count() >= p_iEndIndex)
        p_oNewSection.InsertIcon(p_iEndIndex, std::move(oIcon));
    else
        p_oNewSection.AddIcon(std::move(oIcon));
}

// The section keeps ownership; the reference dies with the icon, for instance on DeleteIcon,
// SetIcon or Clear.
TQVNavigationBarItem& TQVNavigationBarSection::GetIcon(int p_iIndex) const {
    if (p_iIndex < 0 || p_iIndex >= Count()) ListIndexError(p_iIndex);
    return *m_oIcons[p_iIndex];
}

void TQVNavigationBarSection::SetIcon(int p_iIndex, std::unique_ptr<TQVNavigationBarItem> p_oValue) {
    if (p_iIndex < 0 || p_iIndex >= Count()) ListIndexError(p_iIndex);
    if (m_oIcons[p_iIndex] == p_oValue) return;
    m_oIcons[p_iIndex] = std::move(p_oValue);
    Repaint();
}

// ---- TQVNavigationBarSections ---------------------------------------------------------

std::unique_ptr<TQVNavigationBarSections> TQVNavigationBarSections::Clone() const {
    auto oCopy = std::make_unique<TQVNavigationBarSections>(m_oOwner);
    oCopy->Assign(*this);
    return oCopy;
}

void TQVNavigationBarSections::Assign(const TQVNavigationBarSections& p_oSource) {
    if (&p_oSource == this) return;
    m_oItems.clear();
    for (const auto& oSection : p_oSource.m_oItems) {
        // Built with this list's owner, since the section's Assign leaves owners alone; the copies
        // then repaint this bar and not the source's.
        auto oCopy = std::make_unique<TQVNavigationBarSection>(m_oOwner);
        oCopy->Assign(oSection.get());
        m_oItems.push_back(std::move(oCopy));
    }
}

void TQVNavigationBarSections::Clear() { m_oItems.clear(); }

void TQVNavigationBarSections::Add(std::unique_ptr<TQVNavigationBarSection> p_oSection) {
    // The section's own owner is not touched. Its later icon changes reach the bar only if it was
    // created with that owner or given it through SetOwner.
    m_oItems.push_back(std::move(p_oSection));
    if (m_oOwner != nullptr) m_oOwner->RepaintBar();
}

void TQVNavigationBarSections::Delete(int p_iIndex) {
    if (p_iIndex < 0 || p_iIndex >= Count()) ListIndexError(p_iIndex);
    m_oItems.erase(m_oItems.begin() + p_iIndex);
    if (m_oOwner == nullptr) return;
    m_oOwner->RepaintBar();
    // The open section is counted from 1, so it may equal Count() but not exceed it. With 3
    // sections and the third open, deleting one leaves Count() at 2 and the second is opened;
    // deleting the only section sets 0.
    if (m_oOwner->GetDisplayedSection() > Count()) {
        m_oOwner->SetDisplayedSectionDirect(Count());
        m_oOwner->RepaintBar();
    }
}

// Follows the index rule of MoveItem. The bar is not told, so neither its open section number nor
// its picture is updated here.
void TQVNavigationBarSections::MoveSection(int p_iStartIndex, int p_iEndIndex) {
    MoveItem(m_oItems, p_iStartIndex, p_iEndIndex);
}

TQVNavigationBarSection* TQVNavigationBarSections::GetSection(int p_iIndex) const {
    // An empty list answers nullptr whatever the index, so callers must test for it. Otherwise the
    // pointer stays owned by the list and dies when its section is deleted or replaced.
    if (m_oItems.empty()) return nullptr;
    if (p_iIndex < 0 || p_iIndex >= Count()) ListIndexError(p_iIndex);
    return m_oItems[p_iIndex].get();
}

void TQVNavigationBarSections::SetSection(int p_iIndex, std::unique_ptr<TQVNavigationBarSection> p_oValue) {
    if (p_iIndex < 0 || p_iIndex >= Count()) ListIndexError(p_iIndex);
    if (m_oItems[p_iIndex] == p_oValue) return;
    m_oItems[p_iIndex] = std::move(p_oValue);
    if (m_oOwner != nullptr) m_oOwner->RepaintBar();
}

void TQVNavigationBarSections::SaveToStream(std::string& p_sStream) const {
    // The output is appended to, so whatever p_sStream already holds stays in front.
    p_sStream += m_bWideCharFormat ? kHeaderWide : kHeader8Bit;
    WriteSections(p_sStream);
}

std::size_t TQVNavigationBarSections::LoadFromStream(std::string_view p_sStream) {
    // substr shortens itself on a stream of fewer than six bytes, which then matches neither
    // header and ends in EStreamError.
    std::string_view sHeader = p_sStream.substr(0, kHeaderSize);
    bool bWide;
    if (sHeader == kHeader8Bit)
        bWide = false;
    else if (sHeader == kHeaderWide)
        bWide = true;
    else
        throw EStreamError(kInvalidStream);
    const bool bWasWide = m_bWideCharFormat;
    // ReadSections decodes strings by this flag, so it has to be set before the call. After a good
    // load it stays, and a later save uses the format that was read; after any exception the old
    // value comes back.
    m_bWideCharFormat = bWide;
    try {
        return kHeaderSize + ReadSections(p_sStream.substr(kHeaderSize));
    } catch (...) {
        m_bWideCharFormat = bWasWide;
        throw;
    }
}

// The field order here must match ReadSections exactly, as nothing in the stream marks the fields.
// TopIconIndex is not stored.
void TQVNavigationBarSections::WriteSections(std::string& p_sStream) const {
    WriteInt32(p_sStream, Count());
    for (const auto& oSection : m_oItems) {
        WriteString(p_sStream, oSection->Title(), m_bWideCharFormat);
        WriteInt32(p_sStream, static_cast<std::int32_t>(oSection->Color()));
        WriteInt32(p_sStream, oSection->Count());
        for (int i = 0; i < oSection->Count(); ++i) {
            const TQVNavigationBarItem& oIcon = oSection->GetIcon(i);
            WriteInt32(p_sStream, oIcon.ImageIndex());
            WriteString(p_sStream, oIcon.Caption(), m_bWideCharFormat);
            WriteString(p_sStream, oIcon.Key(), m_bWideCharFormat);
        }
    }
}

std::size_t TQVNavigationBarSections::ReadSections(std::string_view p_sStream) {
    // Everything is read into a list of its own first, so a stream that turns out bad
    // half-way leaves the sections as they were.
    TStreamReader oReader(p_sStream);
    std::vector<std::unique_ptr<TQVNavigationBarSection>> oRead;
    const std::size_t iSections = oReader.ReadCount(kMinSectionBytes);
    for (std::size_t s = 0; s < iSections; ++s) {
        auto oSection = std::make_unique<TQVNavigationBarSection>(m_oOwner);
        oSection->SetTitle(oReader.ReadString(m_bWideCharFormat));
        oSection->SetColor(static_cast<TColor>(oReader.ReadInt32()));
        const std::size_t iIcons = oReader.ReadCount(kMinIconBytes);
        for (std::size_t i = 0; i < iIcons; ++i) {
            auto oIcon = std::make_unique<TQVNavigationBarItem>();
            oIcon->SetImageIndex(oReader.ReadInt32());
            oIcon->SetCaption(oReader.ReadString(m_bWideCharFormat));
            oIcon->SetKey(oReader.ReadString(m_bWideCharFormat));
            // With an owner set, AddIcon asks the bar to repaint for each icon read, at a time
            // when m_oItems still holds the old sections.
            oSection->AddIcon(std::move(oIcon));
        }
        oRead.push_back(std::move(oSection));
    }
    // The old sections are destroyed here, so pointers from GetSection and references from GetIcon
    // taken earlier become invalid.
    m_oItems = std::move(oRead);
    if (m_oOwner != nullptr) m_oOwner->RepaintBar();
    // Bytes after the last section are no error; the returned count lets the caller go on reading
    // behind them.
    return oReader.Position();
}

}  // namespace qv
