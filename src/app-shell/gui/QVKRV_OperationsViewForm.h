// TfrmOperationsView: the operations of one parsed side in a grid, sortable by up to five
// columns through the header, with the selected operation's SQL text in the editor control,
// its line range and its two flags. Shown without blocking; the sort settings outlive
// closing and reopening.
#pragma once
#include "QVDialog.h"

#include "QVKRV_OperationsList.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qv {

class TQVDisplayCheckBox;
class TQVEdit;
class TSaveFormPos;
class TfraFeedbackBar;

class TfrmOperationsView : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmOperationsView(QWidget* p_pParent = nullptr);

    // Copies the structure and lists its operations in script order.
    void SetDBStructure(const TDBStructure& p_oStructure);
    // Selects the first row whose operation has the same name (exactly or equivalent) and
    // shows it at the top; with null the current row. No match changes nothing.
    void FindOperation(const TScriptOperation* p_oOperation);
    // A header click on a column.
    void SortByColumn(int p_iColumn);

    const TOperationsList& List() const { return m_oList; }
    QTableWidget* Grid() const { return m_pGrid; }
    TQVEdit* Editor() const { return m_pEditor; }
    int CurrentRow() const;

    TfraFeedbackBar* fraFeedbackBar1 = nullptr;
    TSaveFormPos* sfpSaveFormPos = nullptr;

protected:
    void closeEvent(QCloseEvent* p_pEvent) override;
    void done(int p_iResult) override;

private:
    void FillGrid();
    void ShowOperationDetails(int p_iGridRow);
    void CopyText();
    void ReleaseStructure();

    TOperationsList m_oList;
    QTableWidget* m_pGrid = nullptr;
    TQVEdit* m_pEditor = nullptr;
    QLineEdit* m_pStartLine = nullptr;
    QLineEdit* m_pEndLine = nullptr;
    TQVDisplayCheckBox* m_pMatchingDrop = nullptr;
    TQVDisplayCheckBox* m_pUnicode = nullptr;
};

}  // namespace qv
