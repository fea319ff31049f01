// The text comparison window: the engine's rows side by side in a grid drawn by a delegate,
// an overview bar at the left painted from a cached image, buttons for the next and the
// previous difference, and two one-line views with the character-level difference of the
// selected row. Created once and reused; CompareTextFiles and CompareTexts replace what it
// shows.
#pragma once
#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <vector>

#include "QVLineCompare.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTextEdit;
class QToolButton;

namespace qv {

class TSaveFormPos;
class TfraFeedbackBar;

class TfrmTextCompare;

// The rows of one comparison as a table of four columns: source line number, source text,
// target line number, target text. Owns the result list (and so the texts).
class TQVLineResultModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetResults(std::unique_ptr<TQVLineResultList> p_oResults);
    const TQVCompareLineResult* Row(int p_iRow) const { return m_oResults ? m_oResults->Items(p_iRow) : nullptr; }
    void SetCaptions(const QString& p_sSource, const QString& p_sTarget);

    int rowCount(const QModelIndex& p_oParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& p_oParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& p_oIndex, int p_iRole) const override;
    QVariant headerData(int p_iSection, Qt::Orientation p_kOrientation, int p_iRole) const override;

private:
    std::unique_ptr<TQVLineResultList> m_oResults;
    QString m_sSourceCaption = QStringLiteral("Source File");
    QString m_sTargetCaption = QStringLiteral("Target File");
};

// Draws one cell by the row's status: colour sets, tabs expanded, the horizontal offset
// of the text columns, the separator line of paired rows, the arrows of moved rows and the
// frame of the selected row.
class TQVCompareCellDelegate : public QStyledItemDelegate {
public:
    TQVCompareCellDelegate(TfrmTextCompare& p_oForm, QObject* p_pParent)
        : QStyledItemDelegate(p_pParent), m_oForm(p_oForm) {}
    void paint(QPainter* p_pPainter, const QStyleOptionViewItem& p_oOption, const QModelIndex& p_oIndex) const override;

private:
    TfrmTextCompare& m_oForm;
};

// The grid: keys for the horizontal offset and the overview scale, wheel steps of 3 rows.
class TQVCompareGrid : public QTableView {
public:
    TQVCompareGrid(TfrmTextCompare& p_oForm, QWidget* p_pParent) : QTableView(p_pParent), m_oForm(p_oForm) {}

protected:
    void keyPressEvent(QKeyEvent* p_pEvent) override;
    void wheelEvent(QWheelEvent* p_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;
    void resizeEvent(QResizeEvent* p_pEvent) override;

private:
    TfrmTextCompare& m_oForm;
};

class TQVOverviewBar : public QWidget {
public:
    TQVOverviewBar(TfrmTextCompare& p_oForm, QWidget* p_pParent) : QWidget(p_pParent), m_oForm(p_oForm) {}

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;

private:
    TfrmTextCompare& m_oForm;
};

class TfrmTextCompare : public QWidget {
public:
    explicit TfrmTextCompare(QWidget* p_pParent = nullptr);
    ~TfrmTextCompare() override;

    // Compares the two files into the grid, selects the first row, goes to the first
    // difference and shows the line detail. Errors of the engine pass to the caller; the
    // grid then keeps what it showed. The caller shows the window. When ignoring trailing
    // whitespace leaves no difference between files that differ, the notice above the grid
    // says so and offers to compare them with trailing whitespace counted; taken, it holds for
    // the texts shown (the option is not changed, and the next comparison follows it).
    void CompareTextFiles(const WideString& p_sFile1, const WideString& p_sFile2, bool p_bIgnoreTrailingSpaces);
    // The same for two texts in memory, with the captions over the two text columns.
    void CompareTexts(const WideString& p_wsSource, const WideString& p_wsTarget, const QString& p_sSourceCaption,
                      const QString& p_sTargetCaption, bool p_bIgnoreTrailingSpaces);

    // ---- what the tests and the delegate ask ---------------------------------------------
    TQVCompareGrid& Grid() { return *m_pGrid; }
    QTextEdit& SourceDetail() { return *m_pSourceDetail; }
    QTextEdit& TargetDetail() { return *m_pTargetDetail; }
    QToolButton& NextButton() { return *m_pNext; }
    QToolButton& PreviousButton() { return *m_pPrevious; }
    // The notice on texts that differ only in ignored trailing whitespace, and its button.
    QLabel& TrailingWhitespaceNotice() { return *m_pTrailingNotice; }
    QPushButton& CompareWithTrailingWhitespaceButton() { return *m_pCountTrailing; }
    // Whether the texts shown are compared with trailing whitespace whatever the option says.
    bool CountsTrailingWhitespace() const { return m_bCountTrailingWhitespace; }
    TQVOverviewBar& Overview() { return *m_pOverview; }
    const TQVLineResultModel& Model() const { return m_oModel; }
    // Status of a data row (0 = first result row); clsOutOfRange outside.
    TQVCompareLineStatus GetGridRowStatus(int p_iDataIndex) const;
    int SelectedDataRow() const;
    void SelectDataRow(int p_iDataIndex);
    int TopDataRow() const;
    void SetTopDataRow(int p_iDataIndex);
    int VisibleRows() const;
    int HorizontalOffset() const;
    void GoToNextDifference(int p_iFromDataIndex);  // -1: from the header row
    void GoToPreviousDifference(int p_iFromDataIndex);
    int LinesPerPixel() const { return m_iLinesPerPixel; }
    int ZoomOffset() const { return m_iZoomOffset; }
    int OverviewRebuilds() const { return m_iOverviewRebuilds; }
    void FeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;

    // ---- grid and overview events ------------------------------------------------------
    void ScrollHorizontally(int p_iDelta);
    void ZoomOverview(int p_iDelta);  // +1 one more line per pixel, -1 one fewer, 0 reset
    void WheelRows(int p_iDelta);
    void FitGridColumns(bool p_bProportional);
    void PaintOverview(QPainter& p_oPainter);
    void OverviewClicked(int p_iY);

protected:
    void showEvent(QShowEvent* p_pEvent) override;
    void hideEvent(QHideEvent* p_pEvent) override;
    bool eventFilter(QObject* p_pObject, QEvent* p_pEvent) override;

private:
    void ResetForm();
    void ShowResults(std::unique_ptr<TQVLineResultList> p_oResults);
    void ShowLineDetail();
    void RebuildOverview(int p_iHeight, int p_iWidth);
    void SelectAndCentre(int p_iDataIndex, int p_iLowestTop);

    TQVLineResultModel m_oModel;
    TQVCompareGrid* m_pGrid = nullptr;
    QScrollBar* m_pHorizontal = nullptr;
    TQVOverviewBar* m_pOverview = nullptr;
    QTextEdit* m_pSourceDetail = nullptr;
    QTextEdit* m_pTargetDetail = nullptr;
    QToolButton* m_pNext = nullptr;
    QToolButton* m_pPrevious = nullptr;
    QLabel* m_pTrailingNotice = nullptr;
    QPushButton* m_pCountTrailing = nullptr;
    // The comparison of the shown files with trailing whitespace counted, kept for the
    // notice's button; and whether the user chose to count it in this window.
    std::unique_ptr<TQVLineResultList> m_oCountedResults;
    bool m_bCountTrailingWhitespace = false;

    // Overview state: the cached image, the first data row it shows, the scale.
    QImage m_oOverviewImage;
    int m_iOverviewOffset = 0;
    int m_iLinesPerPixel = 1;
    int m_iBaseLinesPerPixel = 1;
    int m_iZoomOffset = 0;
    bool m_bRebuildOverview = false;
    int m_iOverviewRebuilds = 0;
    std::vector<int> m_aiSavedWidths;
    // Keeps the window's place and size in the key store.
    TSaveFormPos* m_pSaveFormPos = nullptr;
    bool m_bPositionLoaded = false;
};

}  // namespace qv
