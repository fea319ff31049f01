// TQVLedProgressBar: a progress bar of separate lit segments, without a percentage text.
// TotalParts and PartsComplete may be any size (bytes, for instance); the bar shows their
// ratio in its fixed number of segments.
#pragma once
#include <QWidget>
#include <cstdint>

namespace qv {

class TQVLedProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TQVLedProgressBar(QWidget* p_pParent = nullptr);

    std::int64_t TotalParts() const { return m_iTotalParts; }
    void SetTotalParts(std::int64_t p_iValue);
    std::int64_t PartsComplete() const { return m_iPartsComplete; }
    void SetPartsComplete(std::int64_t p_iValue);
    // The segments lit for the current values.
    int LitSegments() const;
    static constexpr int kSegments = 20;

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;

private:
    std::int64_t m_iTotalParts = kSegments;
    std::int64_t m_iPartsComplete = 0;
};

}  // namespace qv
