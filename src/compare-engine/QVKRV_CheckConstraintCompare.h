// Decides whether two CHECK-constraint definitions state the same condition although they are
// written differently (letter case of columns, brackets, blanks, redundant parentheses).
// Each text is scanned into a list of atoms (column-operator-value comparisons, AND/OR and
// parenthesised groups), simplified, and written back as one canonical text; two canonical
// texts are compared exactly. A condition of any other shape (IN lists, BETWEEN, LIKE, CASE,
// arithmetic) has no canonical form; such texts are compared token by token instead, names
// case-folded and blanks ignored, so the comparison always gives a result.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "QVText.h"

namespace qv {

enum TQVCKCompareOp : std::uint8_t {
    ckcoUnknown = 0,
    ckcoNone = 1,
    ckcoEqual = 2,
    ckcoNotEqual = 3,
    ckcoGreater = 4,
    ckcoGreaterOrEqual = 5,
    ckcoLess = 6,
    ckcoLessOrEqual = 7,
    ckcoIs = 8,
    ckcoIsNot = 9,
};

enum TQVCKBooleanOp : std::uint8_t {
    ckboUnknown = 0,
    ckboNone = 1,
    ckboAnd = 2,
    ckboOr = 3,
};

enum TQVStackObjectType : std::uint8_t {
    sotNone = 0,
    sotOpenParen = 1,
    sotExpression = 2,
};

// How a value token was written. A string literal and a quoted identifier are different
// things ('A' is text, "A" and [A] name a column under QUOTED_IDENTIFIER ON), so the
// canonical text keeps the distinction.
enum class TQVCKValueQuoting : std::uint8_t { None,
                                              Literal,
                                              Identifier };

// One element of an atom list. The list owns its atoms; a group owns the atoms of its list.
class TQVCKAtom {
public:
    virtual ~TQVCKAtom() = default;
    virtual WideString ClassName() const = 0;
};
using TQVCKAtomList = std::vector<std::unique_ptr<TQVCKAtom>>;

// column operator value, e.g. [QTY] > 0.
class TQVCKCompareAtom : public TQVCKAtom {
public:
    TQVCKCompareAtom() = default;
    std::unique_ptr<TQVCKCompareAtom> CopyCreate() const { return std::make_unique<TQVCKCompareAtom>(*this); }
    WideString ClassName() const override { return u"TQVCKCompareAtom"; }

    const WideString& FieldNameAsWideString() const { return m_wsFieldName; }
    void SetFieldNameAsWideString(const WideString& p_ws) { m_wsFieldName = p_ws; }
    TQVCKCompareOp CompareOp() const { return m_kCompareOp; }
    void SetCompareOp(TQVCKCompareOp p_k) { m_kCompareOp = p_k; }
    const WideString& ValueAsWideString() const { return m_wsValue; }
    void SetValueAsWideString(const WideString& p_ws) { m_wsValue = p_ws; }
    TQVCKValueQuoting ValueQuoting() const { return m_kValueQuoting; }
    void SetValueQuoting(TQVCKValueQuoting p_k) { m_kValueQuoting = p_k; }

private:
    WideString m_wsFieldName;
    TQVCKCompareOp m_kCompareOp = ckcoNone;
    WideString m_wsValue;
    TQVCKValueQuoting m_kValueQuoting = TQVCKValueQuoting::None;
};

// AND or OR between two operands.
class TQVCKBooleanAtom : public TQVCKAtom {
public:
    explicit TQVCKBooleanAtom(TQVCKBooleanOp p_k = ckboNone) : m_kBooleanOp(p_k) {}
    WideString ClassName() const override { return u"TQVCKBooleanAtom"; }
    TQVCKBooleanOp BooleanOp() const { return m_kBooleanOp; }
    void SetBooleanOp(TQVCKBooleanOp p_k) { m_kBooleanOp = p_k; }

private:
    TQVCKBooleanOp m_kBooleanOp;
};

// A parenthesised group, optionally preceded by NOT.
class TQVCKParenAtom : public TQVCKAtom {
public:
    WideString ClassName() const override { return u"TQVCKParenAtom"; }
    TQVCKAtomList& Atoms() { return m_oAtoms; }
    const TQVCKAtomList& Atoms() const { return m_oAtoms; }
    bool NotToken() const { return m_bNotToken; }
    void SetNotToken(bool p_b) { m_bNotToken = p_b; }

private:
    TQVCKAtomList m_oAtoms;
    bool m_bNotToken = false;
};

// Result of CompareCheckConstraintTexts: 1 different, 3 canonically (or token by token) equal,
// 4 equal after trimming. It never raises and never sets p_bError; 0 and 2 are not produced.
std::uint8_t CompareCheckConstraintTexts(const WideString& p_wsText1, const WideString& p_wsText2,
                                         bool& p_bError, WideString& p_wsErrorMessage);

// The canonical text of one definition. Parse failures set p_bError and p_wsErrorMessage;
// scanner inconsistencies raise EQVInternalError.
WideString CanonicalCheckText(const WideString& p_wsText, bool& p_bError, WideString& p_wsErrorMessage);

TQVCKCompareOp StringToCompareOp(const WideString& p_wsText);
WideString CompareOpToString(TQVCKCompareOp p_kOp);
WideString BooleanOpToString(TQVCKBooleanOp p_kOp);
WideString AtomListToString(const TQVCKAtomList& p_oList);

}  // namespace qv
