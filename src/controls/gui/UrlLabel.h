// TUrlLabel: a hyperlink label, underlined and blue, with a hand cursor. A click opens its
// URL (or its caption when the URL is empty) in the desktop's browser or mail program; its
// pop-up menu's "Copy" puts the URL on the clipboard.
#pragma once
#include <QLabel>
#include <functional>
#include <string>

namespace qv {

class TUrlLabel : public QLabel {
    Q_OBJECT
public:
    // Hands an address to the desktop; true when it was accepted.
    using TOpener = std::function<bool(const std::string&)>;

    explicit TUrlLabel(QWidget* p_pParent = nullptr);

    QString URL() const { return m_sURL; }
    void SetURL(const QString& p_sValue) { m_sURL = p_sValue; }
    // The desktop's opener by default; tests put their own.
    void SetOpener(TOpener p_fOpener) { m_fOpener = std::move(p_fOpener); }
    void CopyURL() const;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;
    void contextMenuEvent(QContextMenuEvent* p_pEvent) override;

private:
    QString m_sURL;
    TOpener m_fOpener;
};

}  // namespace qv
