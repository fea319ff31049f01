// The working-defaults dialog: one grid row per new NOT NULL (or identity) column of a
// rebuilt table, in which the user types the value the copied rows receive. It is the window
// of the run's working-defaults grid (QVKRV_WorkingDefaultsGrid.h): OK converts every value by
// its column's type and closes only when all of them converted; Cancel abandons.
#pragma once
#include "QVDialog.h"

#include "QVKRV_ShellServices.h"

class QTableWidget;

namespace qv {

class TQVWorkingDefaults;
class TSaveFormPos;
class TfraFeedbackBar;

// Always holds: while it exists it is the window of the grid it was made for; the grid's
// rows are what the dialog shows when it opens and what OK writes back.
class TfrmDefaultsForFields : public TQVDialog {
    Q_OBJECT
public:
    explicit TfrmDefaultsForFields(TQVWorkingDefaults& p_oGrid, QWidget* p_pParent = nullptr);
    ~TfrmDefaultsForFields() override;

    // Shows the grid's rows modally (on the window thread, also when asked from another
    // thread) until every value converts or the user cancels.
    TModalResult Execute();
    void btnOKClick();

    QTableWidget* Grid() const { return m_pGrid; }
    TfraFeedbackBar* fraFeedbackBar1 = nullptr;

protected:
    void showEvent(QShowEvent* p_pEvent) override;

private:
    TModalResult ExecuteOnWindowThread();
    void FillFromRows();
    void FitGridToRows();
    void CopyValuesToRows();

    TQVWorkingDefaults& m_oRows;
    QTableWidget* m_pGrid = nullptr;
    TSaveFormPos* m_pSaveFormPos = nullptr;
};

}  // namespace qv
