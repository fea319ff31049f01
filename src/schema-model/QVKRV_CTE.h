// One common table expression of a view: its name and its column names in order.
#pragma once
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

class TQVSQLCTE {
public:
    TQVSQLCTE() = default;
    virtual ~TQVSQLCTE() = default;
    TQVSQLCTE(const TQVSQLCTE&) = delete;
    TQVSQLCTE& operator=(const TQVSQLCTE&) = delete;

    // The column list is cleared and refilled from the source, the name copied (a null
    // source changes nothing).
    void Assign(const TQVSQLCTE* p_oSource);

    const WideString& Name() const { return m_wsName; }
    void SetName(const WideString& p_wsName) { m_wsName = p_wsName; }
    const TQVStringList& Columns() const { return m_oColumns; }
    TQVStringList& Columns() { return m_oColumns; }

private:
    WideString m_wsName;
    TQVStringList m_oColumns;
};

}  // namespace qv
