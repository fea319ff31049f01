// The sections of the navigation bar: titled groups of icons with a caption and a key each,
// and their byte stream (an optional six-byte header, then counts and strings). The window
// that draws them lives in gui/; this unit knows nothing of painting beyond asking its bar
// to repaint after a change.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QVColors.h"
#include "QVException.h"
#include "QVText.h"

namespace qv {

namespace QVNavigationBar {
// The unit's own range error (InsertIcon with a bad index).
class ERangeError : public Exception {
public:
    using Exception::Exception;
};
// A stream that is not a navigation bar's sections.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
// A list index outside the list.
class EListError : public Exception {
public:
    using Exception::Exception;
};
}  // namespace QVNavigationBar

// What the sections need of the bar that shows them.
class TQVNavigationBarHost {
public:
    virtual ~TQVNavigationBarHost() = default;
    virtual void RepaintBar() = 0;
    // 1-based open section, and setting it without the slide.
    virtual int GetDisplayedSection() const = 0;
    virtual void SetDisplayedSectionDirect(int p_iSection) = 0;
};

// One icon: an image of the bar's image list, a caption and the key handed to OnIconClick.
class TQVNavigationBarItem {
public:
    TQVNavigationBarItem() = default;
    TQVNavigationBarItem(int p_iImageIndex, WideString p_wsCaption, WideString p_wsKey)
        : m_iImageIndex(p_iImageIndex), m_sCaption(std::move(p_wsCaption)), m_sKey(std::move(p_wsKey)) {}
    std::unique_ptr<TQVNavigationBarItem> Clone() const {
        return std::make_unique<TQVNavigationBarItem>(*this);
    }

    int ImageIndex() const { return m_iImageIndex; }
    void SetImageIndex(int p_iValue) { m_iImageIndex = p_iValue; }
    const WideString& Caption() const { return m_sCaption; }
    void SetCaption(WideString p_wsValue) { m_sCaption = std::move(p_wsValue); }
    const WideString& Key() const { return m_sKey; }
    void SetKey(WideString p_wsValue) { m_sKey = std::move(p_wsValue); }

private:
    int m_iImageIndex = 0;
    WideString m_sCaption;
    WideString m_sKey;
};

// A titled section owning its icons. TopIconIndex is the first icon shown (0-based).
class TQVNavigationBarSection {
public:
    explicit TQVNavigationBarSection(TQVNavigationBarHost* p_pOwner = nullptr) : m_oOwner(p_pOwner) {}
    // A copy of title, colour, owner and icons; TopIconIndex starts at 0.
    std::unique_ptr<TQVNavigationBarSection> Clone() const;
    void Assign(const TQVNavigationBarSection* p_pSource);

    const WideString& Title() const { return m_sTitle; }
    void SetTitle(WideString p_wsValue) { m_sTitle = std::move(p_wsValue); }
    TColor Color() const { return m_tColor; }
    void SetColor(TColor p_tValue) { m_tColor = p_tValue; }
    int TopIconIndex() const { return m_iTopIconIndex; }
    void SetTopIconIndex(int p_iValue);
    int Count() const { return static_cast<int>(m_oIcons.size()); }
    TQVNavigationBarHost* Owner() const { return m_oOwner; }
    void SetOwner(TQVNavigationBarHost* p_pOwner) { m_oOwner = p_pOwner; }

    void Clear();
    void AddIcon(std::unique_ptr<TQVNavigationBarItem> p_oIcon);
    // p_iIndex 1-based: 1 to Count+1 makes the icon number p_iIndex; 0 appends to an empty
    // section. Anything else raises ERangeError "InsertIcon: index out of range".
    void InsertIcon(int p_iIndex, std::unique_ptr<TQVNavigationBarItem> p_oIcon);
    // p_iIndex 1-based; above Count does nothing, below 1 raises EListError.
    void DeleteIcon(int p_iIndex);
    // 0-based; the icon lands before the one that was at p_iEndIndex.
    void MoveIcon(int p_iStartIndex, int p_iEndIndex);
    void MoveIconToSection(int p_iStartIndex, int p_iEndIndex, TQVNavigationBarSection& p_oNewSection);
    TQVNavigationBarItem& GetIcon(int p_iIndex) const;
    void SetIcon(int p_iIndex, std::unique_ptr<TQVNavigationBarItem> p_oValue);

private:
    void Repaint() const;

    WideString m_sTitle;
    TColor m_tColor = clBtnShadow;
    std::vector<std::unique_ptr<TQVNavigationBarItem>> m_oIcons;
    int m_iTopIconIndex = 0;
    TQVNavigationBarHost* m_oOwner;
};

// The bar's list of sections and their stream format.
class TQVNavigationBarSections {
public:
    explicit TQVNavigationBarSections(TQVNavigationBarHost* p_pOwner = nullptr) : m_oOwner(p_pOwner) {}
    std::unique_ptr<TQVNavigationBarSections> Clone() const;
    // Replaces this list with copies of the source's sections, owned by this list's bar.
    void Assign(const TQVNavigationBarSections& p_oSource);

    int Count() const { return static_cast<int>(m_oItems.size()); }
    TQVNavigationBarHost* Owner() const { return m_oOwner; }
    bool WideCharFormat() const { return m_bWideCharFormat; }
    void SetWideCharFormat(bool p_bValue) { m_bWideCharFormat = p_bValue; }

    void Clear();
    void Add(std::unique_ptr<TQVNavigationBarSection> p_oSection);
    void Delete(int p_iIndex);
    void MoveSection(int p_iStartIndex, int p_iEndIndex);
    // nullptr when the list is empty; a bad index of a non-empty list raises EListError.
    TQVNavigationBarSection* GetSection(int p_iIndex) const;
    void SetSection(int p_iIndex, std::unique_ptr<TQVNavigationBarSection> p_oValue);

    // The stream: "QVNB10" (8-bit strings) or "QVNB11" (UTF-16 strings), then the sections.
    void SaveToStream(std::string& p_sStream) const;
    // Reads a header and the sections from the start of p_sStream and returns the bytes
    // read. A stream that is not one (a bad header, counts or sizes the stream cannot hold)
    // raises EStreamError "Navigation Bar: Invalid stream format" and changes nothing.
    std::size_t LoadFromStream(std::string_view p_sStream);

    // The sections without a header, as the form data carries them, in the format
    // WideCharFormat selects. ReadSections refuses a bad stream as LoadFromStream does.
    void WriteSections(std::string& p_sStream) const;
    std::size_t ReadSections(std::string_view p_sStream);

private:
    TQVNavigationBarHost* m_oOwner;
    std::vector<std::unique_ptr<TQVNavigationBarSection>> m_oItems;
    bool m_bWideCharFormat = false;
};

}  // namespace qv
