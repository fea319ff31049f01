// The definition of a computed column: the expression as written, a simplified text in
// which spacing, brackets around names and parentheses around a single token are gone (so
// two spellings of one expression compare equal), and the functions the expression calls.
#pragma once
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

// Always holds: the simplified text and the function list are those computed from the
// definition text by the last SetColumnDefText (or copied together by Assign).
class TQVComputedColumnDefn {
public:
    TQVComputedColumnDefn() = default;
    virtual ~TQVComputedColumnDefn() = default;
    TQVComputedColumnDefn(const TQVComputedColumnDefn&) = delete;
    TQVComputedColumnDefn& operator=(const TQVComputedColumnDefn&) = delete;

    // Copies both texts and the list (a null source changes nothing).
    virtual void Assign(const TQVComputedColumnDefn* p_oComputedColumnDefn);

    const WideString& ColumnDefText() const { return m_wsColumnDefText; }
    // Stores the text, empties the function list, computes the simplified text and the
    // function list again.
    void SetColumnDefText(const WideString& p_wsColumnDefText);

    const WideString& SimpleColumnDefText() const { return m_wsSimpleColumnDefText; }
    // Called functions as first written, each once (case-insensitively), in order of first
    // appearance.
    const TQVStringList& FunctionCalls() const { return m_oFunctionCalls; }

private:
    WideString m_wsColumnDefText;
    WideString m_wsSimpleColumnDefText;
    TQVStringList m_oFunctionCalls;
};

}  // namespace qv
