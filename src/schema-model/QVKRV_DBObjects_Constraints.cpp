// Constraints, WITH options, key columns and full-text indexes.
#include "QVKRV_DBObjects_Constraints.h"

#include <algorithm>

#include "QVKRV_DBObjects_Lists.h"
#include "QVSQLScripter.h"

namespace qv {

using dbobjects_lists::CheckListIndex;

namespace {

// Joins a label and a decimal number, as in "Fill Factor = " with 80 giving "Fill Factor = 80"; it
// serves both the display texts and an error message.
WideString FormatInt(const char16_t* p_wsPrefix, long long p_iValue) {
    return WideString(p_wsPrefix) + IntToWide(p_iValue);
}

// Compares position by position, so the same columns in another order make a different key. Names
// match without regard to case, but sort orders must be identical: a column with no written order
// differs from the same column with ASC.
bool FieldListsEqual(const TQVSQLConstraintFieldList& p_oA, const TQVSQLConstraintFieldList& p_oB) {
    if (p_oA.size() != p_oB.size())
        return false;
    for (size_t l_i = 0; l_i < p_oA.size(); ++l_i)
        if (!p_oA[l_i]->Equals(p_oB[l_i].get(), true))
            return false;
    return true;
}

// Makes a deep copy, since each list owns its fields. The target is emptied before the source is
// read, so the two must be different lists; copying a list onto itself would leave it empty.
void CopyFieldList(const TQVSQLConstraintFieldList& p_oSource, TQVSQLConstraintFieldList& p_oTarget) {
    p_oTarget.clear();
    for (const auto& l_oField : p_oSource)
        p_oTarget.push_back(std::make_unique<TQVSQLConstraintField>(*l_oField));
}

// Option keywords as the definition text writes them; ONLINE is never written.
const char16_t* OptionKeyword(TQVSQLConstraintWithOption p_kOption) {
    switch (p_kOption) {
        case dbwoUnknown: return u"";
        case dbwoPadIndex: return u"PAD_INDEX";
        case dbwoIgnoreDupKey: return u"IGNORE_DUP_KEY";
        case dbwoDropExisting: return u"DROP_EXISTING";
        case dbwoStatisticsNoRecompute: return u"STATISTICS_NORECOMPUTE";
        case dbwoSortInTempDB: return u"SORT_IN_TEMPDB";
        case dbwoFillFactor: return u"FILLFACTOR";
        case dbwoAllowRowLocks: return u"ALLOW_ROW_LOCKS";
        case dbwoAllowPageLocks: return u"ALLOW_PAGE_LOCKS";
        case dbwoMaxDOP: return u"MAXDOP";
        case dbwoOnline: return u"";
    }
    return u"";
}

// The value an option takes when it is not written.
const char16_t* OptionDefault(TQVSQLConstraintWithOption p_kOption) {
    switch (p_kOption) {
        case dbwoUnknown: return u"";
        case dbwoPadIndex:
        case dbwoIgnoreDupKey:
        case dbwoDropExisting:
        case dbwoStatisticsNoRecompute:
        case dbwoSortInTempDB:
        case dbwoOnline: return u"OFF";
        case dbwoFillFactor:
        // Defaults are compared as text, not as numbers: a stored "0" counts as the default, while
        // "00" would not.
        case dbwoMaxDOP: return u"0";
        case dbwoAllowRowLocks:
        case dbwoAllowPageLocks: return u"ON";
    }
    return u"";
}

// Empty when the option is at its default; otherwise the value it has in effect.
WideString EffectiveOptionValue(const TQVSQLWithOptionList& p_oList, TQVSQLConstraintWithOption p_kOption) {
    // PAD_INDEX stored as "OFF" or not stored at all gives empty, and PAD_INDEX stored without a
    // value gives "ON". ALLOW_ROW_LOCKS stored as "ON" gives empty, and stored as "OFF" gives
    // "OFF".
    const WideString l_wsDefault = OptionDefault(p_kOption);
    const WideString l_wsStored = p_oList.GetOptionValueAsWideString(p_kOption);
    if (SameText(l_wsStored, l_wsDefault))
        return WideString();
    if (l_wsDefault == u"OFF") {
        // An absent option and one written without a value both read as an empty string above, so
        // only Contains can tell "never mentioned" from "switched on by its bare keyword".
        if (!p_oList.Contains(p_kOption))
            return WideString();
        // PAD_INDEX written without a value switches the option on.
        if (l_wsStored.empty() || SameText(l_wsStored, u"ON"))
            return u"ON";
        return l_wsStored;
    }
    // Reached by options whose default is not OFF. One that is absent ends here too and returns
    // its empty stored value, which callers read as "at its default".
    return l_wsStored;
}

}  // namespace

// Gives display wording, not T-SQL keywords; GetUnnamedSummaryTextWide starts its text with it.
WideString ConstraintTypeToString(TQVSQLConstraintType p_kConstraintType) {
    switch (p_kConstraintType) {
        case dbctNone: return u"?";
        case dbctPrimaryKey: return u"Primary Key";
        case dbctForeignKey: return u"Foreign Key";
        case dbctUnique: return u"Unique Constraint";
        case dbctIndex: return u"Index";
        case dbctXmlIndex: return u"?";
        case dbctCheck: return u"Check Constraint";
        case dbctDefault: return u"Default Constraint";
    }
    return u"?";
}

// Wording for people, which CascadeOptionsForDisplay puts together. The script keywords come from
// CascadeActionKeywords, so changing a text here does not alter generated SQL.
WideString CascadeActionToString(TQVSQLCascadeAction p_kAction) {
    switch (p_kAction) {
        case dbcaNoAction: return u"None";
        case dbcaCascade: return u"Cascade";
        case dbcaSetNull: return u"Set Null";
        case dbcaSetDefault: return u"Set Default";
    }
    return u"?";
}

// ---- TQVSQLConstraintField -----------------------------------------------------------------

void TQVSQLConstraintField::Assign(const TQVSQLConstraintField* p_oField) {
    // A null source leaves this field as it was.
    if (p_oField == nullptr)
        return;
    m_kSortOrder = p_oField->m_kSortOrder;
    m_wsName = p_oField->m_wsName;
}

bool TQVSQLConstraintField::Equals(const TQVSQLConstraintField* p_oField, bool p_bIgnoreCase) const {
    if (p_oField == nullptr)
        return false;
    // The case flag governs the name only; the sort order has to match exactly either way.
    const bool l_bNames = p_bIgnoreCase ? SameText(m_wsName, p_oField->m_wsName) : m_wsName == p_oField->m_wsName;
    return l_bNames && m_kSortOrder == p_oField->m_kSortOrder;
}

WideString TQVSQLConstraintField::ToSQLDefn(TSQLScripterBase* p_oSQLScripter) const {
    WideString l_wsResult;
    AppendSQLDefn(l_wsResult, p_oSQLScripter);
    return l_wsResult;
}

void TQVSQLConstraintField::AppendSQLDefn(WideString& p_wsOut, TSQLScripterBase* p_oSQLScripter) const {
    // The scripter is used without a null test, so callers must pass one. A column ID sorted
    // descending becomes the quoted ID followed by " DESC"; with dbsoNone nothing follows the
    // name.
    p_oSQLScripter->AppendQuotedObjectName(p_wsOut, m_wsName);
    if (m_kSortOrder != dbsoNone) {
        p_wsOut += u' ';
        p_wsOut += SortOrderToWideString(m_kSortOrder);
    }
}

WideString TQVSQLConstraintField::SortOrderToWideString(TQVSQLSortOrder p_kSortOrder) {
    switch (p_kSortOrder) {
        case dbsoNone: return WideString();
        case dbsoAscending: return u"ASC";
        case dbsoDescending: return u"DESC";
    }
    // An out-of-range value throws here, because returning an empty string would make it look like
    // dbsoNone and silently drop the order from the SQL.
    throw EQVNotImplemented(FormatInt(u"SortOrderToWideString: Invalid sort order enum value: ", p_kSortOrder));
}

// Reads ASC and DESC in any letter case. Other text, the empty string included, becomes dbsoNone
// when the flag is set and throws otherwise, so a caller for whom the order is optional has to set
// the flag.
TQVSQLSortOrder TQVSQLConstraintField::StringToSortOrder(const WideString& p_wsKeyword, bool p_bTreatInvalidAsNone) {
    if (SameText(p_wsKeyword, u"ASC"))
        return dbsoAscending;
    if (SameText(p_wsKeyword, u"DESC"))
        return dbsoDescending;
    if (p_bTreatInvalidAsNone)
        return dbsoNone;
    throw EQVInvalidParameterValue(u"SORT ORDER should be ASC or DESC, it was \"" + p_wsKeyword + u"\"");
}

// ---- TQVSQLWithOptionList ------------------------------------------------------------------

void TQVSQLWithOptionListItem::Assign(const TQVSQLWithOptionListItem* p_oItem) {
    if (p_oItem == nullptr)
        return;
    m_kOption = p_oItem->m_kOption;
    m_wsValue = p_oItem->m_wsValue;
}

// Returns a pointer into the list, or null when the option is absent. The items are held by
// unique_ptr, so the pointer survives later additions, but not ClearOption for the same option.
const TQVSQLWithOptionListItem* TQVSQLWithOptionList::Find(TQVSQLConstraintWithOption p_kOption) const {
    for (const auto& l_oItem : m_oList)
        if (l_oItem->Option() == p_kOption)
            return l_oItem.get();
    return nullptr;
}

// Replaces the value when the option is already present and appends it otherwise. This keeps one
// item per option, which Find depends on because it stops at the first match.
void TQVSQLWithOptionList::SetOption(TQVSQLConstraintWithOption p_kOption, const WideString& p_wsOptionValue) {
    for (auto& l_oItem : m_oList) {
        if (l_oItem->Option() == p_kOption) {
            l_oItem->SetValue(p_wsOptionValue);
            return;
        }
    }
    auto l_oItem = std::make_unique<TQVSQLWithOptionListItem>();
    l_oItem->SetOption(p_kOption);
    l_oItem->SetValue(p_wsOptionValue);
    m_oList.push_back(std::move(l_oItem));
}

void TQVSQLWithOptionList::SetOption(TQVSQLConstraintWithOption p_kOption, int p_iOptionValue) {
    // Numbers are stored as decimal text like every other value, and GetOptionValueAsInteger
    // parses them back.
    SetOption(p_kOption, IntToWide(p_iOptionValue));
}

void TQVSQLWithOptionList::ClearOption(TQVSQLConstraintWithOption p_kOption) {
    // Clearing an option that is absent does nothing.
    std::erase_if(m_oList, [&](const auto& l_oItem) { return l_oItem->Option() == p_kOption; });
}

bool TQVSQLWithOptionList::Contains(TQVSQLConstraintWithOption p_kOption) const {
    return Find(p_kOption) != nullptr;
}

WideString TQVSQLWithOptionList::GetOptionValueAsWideString(TQVSQLConstraintWithOption p_kOption) const {
    // Empty stands both for an absent option and for one written without a value; use Contains
    // where the difference matters.
    const TQVSQLWithOptionListItem* l_oItem = Find(p_kOption);
    return l_oItem ? l_oItem->Value() : WideString();
}

WideString TQVSQLWithOptionList::GetOptionValueAsWideString(const WideString& p_wsOptionName,
                                                            TQVSQLConstraintWithOption p_kOption) const {
    // Builds the option as a script shows it: FILLFACTOR holding "80" gives "FILLFACTOR = 80",
    // PAD_INDEX without a value gives just "PAD_INDEX", and an absent option gives an empty
    // string.
    const TQVSQLWithOptionListItem* l_oItem = Find(p_kOption);
    if (l_oItem == nullptr)
        return WideString();
    if (l_oItem->Value().empty())
        return p_wsOptionName;
    return p_wsOptionName + u" = " + l_oItem->Value();
}

int TQVSQLWithOptionList::GetOptionValueAsInteger(TQVSQLConstraintWithOption p_kOption) const {
    // Outer blanks are trimmed before parsing, but the error message quotes the text as stored.
    // Parsing into a wider type lets the range test reject 2147483648 instead of letting the cast
    // change it.
    const WideString l_wsValue = GetOptionValueAsWideString(p_kOption);
    long long l_iValue = 0;
    if (!TryWideToInt(TrimWide(l_wsValue), l_iValue) || l_iValue < INT32_MIN || l_iValue > INT32_MAX)
        throw EConvertError(u"'" + l_wsValue + u"' is not a valid integer value");
    return static_cast<int>(l_iValue);
}

// True only for an option that carries a value, the "NAME = value" form.
// WithOptionsDefinitionAsWideString puts the whole list in parentheses as soon as one option
// answers true.
bool TQVSQLWithOptionList::AreParensRequiredForOption(TQVSQLConstraintWithOption p_kOption) const {
    const TQVSQLWithOptionListItem* l_oItem = Find(p_kOption);
    return l_oItem != nullptr && !l_oItem->Value().empty();
}

// Merges rather than replaces: options found only in this list stay, and shared ones take the
// source's value. The TKeyParts constructors call it on a new, empty list, where the result is a
// plain copy.
void TQVSQLWithOptionList::Assign(const TQVSQLWithOptionList* p_oOptionList) {
    if (p_oOptionList == nullptr || p_oOptionList == this)
        return;
    for (const auto& l_oItem : p_oOptionList->m_oList)
        SetOption(l_oItem->Option(), l_oItem->Value());
}

const TQVSQLWithOptionListItem& TQVSQLWithOptionList::Item(int p_iIndex) const {
    // The range test must come before the cast, since a negative index would turn into a huge
    // unsigned one.
    CheckListIndex(p_iIndex, m_oList.size());
    return *m_oList[static_cast<size_t>(p_iIndex)];
}

// ---- TQVSQLConstraint ----------------------------------------------------------------------

TQVSQLConstraint::TQVSQLConstraint(const TQVSQLConstraint& p_oSource) : TQVSQLSimpleNamedObject(p_oSource) {
    // The base constructor copies what belongs to the named object; the rest goes through the same
    // helper that Assign uses.
    CopyConstraintFields(p_oSource);
}

TQVSQLConstraint::~TQVSQLConstraint() = default;

// Copies deeply, so the two sets of key parts share no field or name objects. A missing referenced
// object or XML index name stays null in the copy.
TQVSQLConstraint::TKeyParts::TKeyParts(const TKeyParts& p_oOther)
    : m_oReferenceObjectName(p_oOther.m_oReferenceObjectName ? p_oOther.m_oReferenceObjectName->CopyCreate() : nullptr),
      m_oXmlUsingIndexName(p_oOther.m_oXmlUsingIndexName ? p_oOther.m_oXmlUsingIndexName->CopyCreate() : nullptr) {
    CopyFieldList(p_oOther.m_oIncludeFieldList, m_oIncludeFieldList);
    m_oForeignFieldNamesWide.AddStrings(p_oOther.m_oForeignFieldNamesWide);
    m_oOptionList.Assign(&p_oOther.m_oOptionList);
}

// The include list and the two object names are taken over from the source. The referenced column
// names and the options are copied, so the source still holds those two afterwards.
TQVSQLConstraint::TKeyParts::TKeyParts(TKeyParts&& p_oOther)
    : m_oIncludeFieldList(std::move(p_oOther.m_oIncludeFieldList)),
      m_oReferenceObjectName(std::move(p_oOther.m_oReferenceObjectName)),
      m_oXmlUsingIndexName(std::move(p_oOther.m_oXmlUsingIndexName)) {
    m_oForeignFieldNamesWide.AddStrings(p_oOther.m_oForeignFieldNamesWide);
    m_oOptionList.Assign(&p_oOther.m_oOptionList);
}

// Both the copy constructor and Assign rely on this list of members. A member added to the class
// must be added here as well, or copies will silently lose it.
void TQVSQLConstraint::CopyConstraintFields(const TQVSQLConstraint& p_oSource) {
    m_kOnDeleteCascadeAction = p_oSource.m_kOnDeleteCascadeAction;
    m_kOnUpdateCascadeAction = p_oSource.m_kOnUpdateCascadeAction;
    m_bForReplication = p_oSource.m_bForReplication;
    m_bPrimaryXmlIndex = p_oSource.m_bPrimaryXmlIndex;
    m_bClustered = p_oSource.m_bClustered;
    m_bUnique = p_oSource.m_bUnique;
    m_bHash = p_oSource.m_bHash;
    m_bNoCheck = p_oSource.m_bNoCheck;
    m_bDisabled = p_oSource.m_bDisabled;
    m_kConstraintType = p_oSource.m_kConstraintType;
    CopyFieldList(p_oSource.m_oPrimaryFieldList, m_oPrimaryFieldList);
    m_oKeyParts = p_oSource.m_oKeyParts;
    m_oOnDevice = p_oSource.m_oOnDevice;
    m_oRareTexts = p_oSource.m_oRareTexts;
}

void TQVSQLConstraint::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    // This test is needed for more than speed: CopyFieldList empties its target before reading the
    // source, so assigning a constraint to itself would lose its key columns.
    if (p_oObj == this)
        return;
    TQVSQLSimpleNamedObject::Assign(p_oObj);
    // An object of another kind, or null, fails the cast; then only what the base Assign does
    // takes effect and the constraint fields keep their values.
    if (const auto* l_oConstraint = dynamic_cast<const TQVSQLConstraint*>(p_oObj))
        CopyConstraintFields(*l_oConstraint);
}

// Takes ownership of the field and ignores null, so code that walks the list can dereference each
// entry without testing it. The order of the calls becomes the key order.
void TQVSQLConstraint::AddPrimaryField(std::unique_ptr<TQVSQLConstraintField> p_oField) {
    if (p_oField)
        m_oPrimaryFieldList.push_back(std::move(p_oField));
}

void TQVSQLConstraint::AddIncludeField(std::unique_ptr<TQVSQLConstraintField> p_oField) {
    // Key parts are altered through m_oKeyParts.Change, here and in the option setters below,
    // while reads go through accessors such as OptionList and IncludeFieldList.
    if (p_oField)
        m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oIncludeFieldList.push_back(std::move(p_oField)); });
}

void TQVSQLConstraint::AddForeignFieldNameWide(const WideString& p_wsFieldName) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oForeignFieldNamesWide.Add(p_wsFieldName); });
}

WideString TQVSQLConstraint::GetPrimaryFieldNameWide(int p_iIdx) const {
    // Indexes count from zero and are checked before the cast to an unsigned type; the setter
    // below follows the same rule.
    CheckListIndex(p_iIdx, m_oPrimaryFieldList.size());
    return m_oPrimaryFieldList[static_cast<size_t>(p_iIdx)]->Name();
}

void TQVSQLConstraint::SetPrimaryFieldNameWide(int p_iIdx, const WideString& p_wsValue) {
    CheckListIndex(p_iIdx, m_oPrimaryFieldList.size());
    m_oPrimaryFieldList[static_cast<size_t>(p_iIdx)]->SetName(p_wsValue);
}

// Null compares as unequal. Order, names and sort directions all count, as FieldListsEqual defines
// them.
bool TQVSQLConstraint::PrimaryFieldsEqual(const TQVSQLConstraint* p_oConstraint) const {
    return p_oConstraint != nullptr && FieldListsEqual(m_oPrimaryFieldList, p_oConstraint->m_oPrimaryFieldList);
}

bool TQVSQLConstraint::IncludeFieldsEqual(const TQVSQLConstraint* p_oConstraint) const {
    return p_oConstraint != nullptr && FieldListsEqual(IncludeFieldList(), p_oConstraint->IncludeFieldList());
}

// For options that have an enumerator of their own. Setting one again replaces its value, whereas
// AddOtherWithOption keeps adding to a text.
void TQVSQLConstraint::SetWithOption(TQVSQLConstraintWithOption p_kWithOption, const WideString& p_wsOptionValue) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oOptionList.SetOption(p_kWithOption, p_wsOptionValue); });
}

// The pointer to member picks which text of TRareTexts is written, so one body can serve several
// setters.
void TQVSQLConstraint::SetRareText(TQVRareText TRareTexts::*p_pText, const WideString& p_ws) {
    m_oRareTexts.ChangeTo(p_ws, [&](TRareTexts& p_oTexts) { (p_oTexts.*p_pText).Set(p_ws); });
}

void TQVSQLConstraint::AddOtherWithOption(const WideString& p_wsOption) {
    m_oRareTexts.Change([&](TRareTexts& p_oTexts) {
        // Options without an enumerator pile up in one text: adding "A = 1" and then "B = 2"
        // leaves "A = 1, B = 2". Adding the same option twice keeps both. The joined string is
        // complete before Set runs, so the old text is not read after it changes.
        const WideString& l_wsOld = p_oTexts.m_oOtherWithOptions.Get();
        p_oTexts.m_oOtherWithOptions.Set(l_wsOld.empty() ? p_wsOption : l_wsOld + u", " + p_wsOption);
    });
}

void TQVSQLConstraint::ClearWithOption(TQVSQLConstraintWithOption p_oWithOption) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oOptionList.ClearOption(p_oWithOption); });
}

bool TQVSQLConstraint::HasFillFactor() const { return OptionList().Contains(dbwoFillFactor); }
// Converts the stored text and throws EConvertError when that is not a number, so ask
// HasFillFactor first. MaxDOP behaves the same way, with Contains(dbwoMaxDOP) as its test.
int TQVSQLConstraint::FillFactor() const { return OptionList().GetOptionValueAsInteger(dbwoFillFactor); }
void TQVSQLConstraint::SetFillFactor(int p_iValue) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oOptionList.SetOption(dbwoFillFactor, p_iValue); });
}
int TQVSQLConstraint::MaxDOP() const { return OptionList().GetOptionValueAsInteger(dbwoMaxDOP); }
void TQVSQLConstraint::SetMaxDOP(int p_iValue) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oOptionList.SetOption(dbwoMaxDOP, p_iValue); });
}
// Returns the text as stored, not the value in effect: an option written without a value gives an
// empty string here, although it counts as ON in GetEffectiveBoolWithOptions.
WideString TQVSQLConstraint::IgnoreDupKey() const { return OptionList().GetOptionValueAsWideString(dbwoIgnoreDupKey); }
void TQVSQLConstraint::SetIgnoreDupKey(const WideString& p_wsValue) {
    m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oOptionList.SetOption(dbwoIgnoreDupKey, p_wsValue); });
}

// Collects the options whose value differs from the default, so a set bit does not always mean
// "on": for the two lock options it means they were changed away from ON. With a bare PAD_INDEX
// and ALLOW_ROW_LOCKS = ON, only dbwoPadIndex is set. Fill factor and MAXDOP are numbers and are
// left out.
TQVSQLConstraintWithOptions TQVSQLConstraint::GetEffectiveBoolWithOptions() const {
    static const TQVSQLConstraintWithOption l_aOptions[] = {
        dbwoUnknown, dbwoPadIndex, dbwoIgnoreDupKey, dbwoDropExisting,
        dbwoStatisticsNoRecompute, dbwoSortInTempDB, dbwoAllowRowLocks, dbwoAllowPageLocks};
    TQVSQLConstraintWithOptions l_kResult;
    for (TQVSQLConstraintWithOption l_kOption : l_aOptions)
        if (!EffectiveOptionValue(OptionList(), l_kOption).empty())
            l_kResult.set(l_kOption);
    return l_kResult;
}

WideString TQVSQLConstraint::WithOptionsForDisplay() const {
    std::vector<WideString> l_oParts;
    // Presence alone is enough here, while GetEffectiveBoolWithOptions reports dbwoUnknown only
    // when it has a value.
    if (OptionList().Contains(dbwoUnknown))
        l_oParts.push_back(u"?unknown?");
    static const std::pair<TQVSQLConstraintWithOption, const char16_t*> l_aOnTexts[] = {
        {dbwoPadIndex, u"Pad Index"},
        {dbwoIgnoreDupKey, u"Ignore Dup Key"},
        {dbwoDropExisting, u"Drop Existing"},
        {dbwoStatisticsNoRecompute, u"Statistics No Recompute"},
        {dbwoSortInTempDB, u"Sort In Temp DB"},
    };
    // These options are off by default, so they are listed when on; the two lock options below are
    // on by default and are listed when off. Anything at its default stays out of the text.
    for (const auto& [l_kOption, l_wsText] : l_aOnTexts)
        if (SameText(EffectiveOptionValue(OptionList(), l_kOption), u"ON"))
            l_oParts.push_back(l_wsText);
    if (SameText(EffectiveOptionValue(OptionList(), dbwoAllowRowLocks), u"OFF"))
        l_oParts.push_back(u"Allow Row Locks (OFF)");
    if (SameText(EffectiveOptionValue(OptionList(), dbwoAllowPageLocks), u"OFF"))
        l_oParts.push_back(u"Allow Page Locks (OFF)");
    // Numbers are shown whenever they are stored, even at the default, so FILLFACTOR = 0 appears
    // as "Fill Factor = 0". The presence test comes first because the getter would otherwise have
    // to convert an empty string.
    if (HasFillFactor())
        l_oParts.push_back(FormatInt(u"Fill Factor = ", FillFactor()));
    if (OptionList().Contains(dbwoMaxDOP))
        l_oParts.push_back(FormatInt(u"Max DOP = ", MaxDOP()));
    WideString l_wsResult;
    // Parts are joined by a comma without a blank, as in "Pad Index,Fill Factor = 80".
    for (const WideString& l_wsPart : l_oParts) {
        if (!l_wsResult.empty())
            l_wsResult += u',';
        l_wsResult += l_wsPart;
    }
    return l_wsResult;
}

WideString TQVSQLConstraint::WithOptionsDefinitionAsWideString() const {
    // The fixed order makes the text independent of the order in which the options were set, so
    // two constraints with the same options yield the same text.
    static const TQVSQLConstraintWithOption l_aOrder[] = {
        dbwoPadIndex, dbwoIgnoreDupKey, dbwoDropExisting, dbwoStatisticsNoRecompute, dbwoSortInTempDB,
        dbwoFillFactor, dbwoMaxDOP, dbwoAllowRowLocks, dbwoAllowPageLocks};
    WideString l_wsResult;
    bool l_bParens = false;
    for (TQVSQLConstraintWithOption l_kOption : l_aOrder) {
        // Goes by presence, not by effective value: an option explicitly written at its default is
        // written back too.
        if (!OptionList().Contains(l_kOption))
            continue;
        if (!l_wsResult.empty())
            l_wsResult += u',';
        l_wsResult += OptionList().GetOptionValueAsWideString(OptionKeyword(l_kOption), l_kOption);
        // One option with a value is enough to need parentheses around them all: a bare PAD_INDEX
        // stays "PAD_INDEX", but together with a fill factor of 80 the result is
        // "(PAD_INDEX,FILLFACTOR = 80)". The word WITH is not part of the result.
        l_bParens = l_bParens || OptionList().AreParensRequiredForOption(l_kOption);
    }
    if (!OtherWithOptions().empty()) {
        if (!l_wsResult.empty())
            l_wsResult += u',';
        l_wsResult += OtherWithOptions();
        // The collected text is not parsed to see whether it holds values, so it always brings the
        // parentheses with it.
        l_bParens = true;
    }
    if (l_bParens)
        return u'(' + l_wsResult + u')';
    return l_wsResult;
}

// Names are joined unquoted, so the result is not ready-made SQL. With both flags set, ID without
// an order and Name descending give "ID ASC, Name DESC". The ASC default has no effect unless sort
// orders are included.
WideString TQVSQLConstraint::PrimaryFieldsToWideString(bool p_bIncludeSortOrder, bool p_bApplyAscDefault) const {
    WideString l_wsResult;
    for (const auto& l_oField : m_oPrimaryFieldList) {
        if (!l_wsResult.empty())
            l_wsResult += u", ";
        l_wsResult += l_oField->Name();
        if (!p_bIncludeSortOrder)
            continue;
        if (l_oField->SortOrder() != dbsoNone)
            l_wsResult += u' ' + l_oField->SortOrderAsWideString();
        else if (p_bApplyAscDefault)
            l_wsResult += u" ASC";
    }
    return l_wsResult;
}

WideString TQVSQLConstraint::IncludeFieldsToWideString(TSQLScripterBase* p_oSQLScripter, bool p_bIncludeSortOrder) const {
    WideString l_wsResult;
    for (const auto& l_oField : IncludeFieldList()) {
        if (!l_wsResult.empty())
            l_wsResult += u", ";
        // The scripter may be null here, in which case the names are left unquoted.
        l_wsResult += p_oSQLScripter ? p_oSQLScripter->QuotedObjectNameWide(l_oField->Name()) : l_oField->Name();
        if (p_bIncludeSortOrder && l_oField->SortOrder() != dbsoNone)
            l_wsResult += u' ' + l_oField->SortOrderAsWideString();
    }
    return l_wsResult;
}

WideString TQVSQLConstraint::GetUnnamedSummaryTextWide() const {
    WideString l_wsResult = ConstraintTypeToString(m_kConstraintType);
    // Several unnamed CHECKs can be told apart by the start of their condition: "([Qty]>(0))"
    // gives "Check Constraint([Qty]>(...". The dots are added even when the text is eight
    // characters or shorter, and an empty text is accepted.
    if (m_kConstraintType == dbctCheck)
        l_wsResult += DefTextAsWideString().substr(0, 8) + u"...";
    return l_wsResult;
}

WideString TQVSQLConstraint::CascadeOptionsForDisplay() const {
    const TQVSQLCascadeAction l_kDelete = m_kOnDeleteCascadeAction;
    const TQVSQLCascadeAction l_kUpdate = m_kOnUpdateCascadeAction;
    // Equal actions are merged into one phrase, such as "Cascade Delete & Update". Different ones
    // are named separately, as in "Cascade Delete & Set Null Update".
    if (l_kDelete == l_kUpdate) {
        if (l_kDelete == dbcaNoAction)
            return u"Cascade None";
        return CascadeActionToString(l_kDelete) + u" Delete & Update";
    }
    if (l_kDelete != dbcaNoAction && l_kUpdate != dbcaNoAction)
        return CascadeActionToString(l_kDelete) + u" Delete & " + CascadeActionToString(l_kUpdate) + u" Update";
    if (l_kDelete != dbcaNoAction)
        return CascadeActionToString(l_kDelete) + u" Delete";
    // Only the update action can be set at this point, because two equal actions, both absent
    // included, were dealt with at the top.
    return CascadeActionToString(l_kUpdate) + u" Update";
}

namespace {
// The keywords of a referential action as a script writes them; empty for no action.
const char16_t* CascadeActionKeywords(TQVSQLCascadeAction p_kAction) {
    switch (p_kAction) {
        case dbcaNoAction: return u"";
        case dbcaCascade: return u"CASCADE";
        case dbcaSetNull: return u"SET NULL";
        case dbcaSetDefault: return u"SET DEFAULT";
    }
    return u"";
}
}  // namespace

WideString TQVSQLConstraint::CascadeOptionsDefinitionAsWideString() const {
    // Every referential action is written back, not only CASCADE: a foreign key read with
    // ON DELETE SET NULL must not be re-created as NO ACTION.
    WideString l_wsResult;
    // No action is left unwritten, as it is what SQL Server assumes. Deleting with SET NULL and
    // updating with CASCADE gives "ON DELETE SET NULL ON UPDATE CASCADE"; with neither action the
    // result is empty.
    if (m_kOnDeleteCascadeAction != dbcaNoAction)
        l_wsResult = WideString(u"ON DELETE ") + CascadeActionKeywords(m_kOnDeleteCascadeAction);
    if (m_kOnUpdateCascadeAction != dbcaNoAction) {
        if (!l_wsResult.empty())
            l_wsResult += u' ';
        l_wsResult += WideString(u"ON UPDATE ") + CascadeActionKeywords(m_kOnUpdateCascadeAction);
    }
    return l_wsResult;
}

WideString TQVSQLConstraint::ReplicationOptionForDisplay() const {
    return m_bForReplication ? u"on" : u"off";
}

bool TQVSQLConstraint::Equals(const TQVSQLConstraint* p_oConstraint) const {
    if (p_oConstraint == nullptr)
        return false;
    const TQVSQLConstraint& l_o = *p_oConstraint;
    // The cheap flag and type tests come first, so most differing constraints are told apart
    // before any text or list is compared.
    if (m_bUnnamed != l_o.m_bUnnamed || m_bClustered != l_o.m_bClustered ||
        m_bPrimaryXmlIndex != l_o.m_bPrimaryXmlIndex || m_bUnique != l_o.m_bUnique || m_bHash != l_o.m_bHash ||
        m_kConstraintType != l_o.m_kConstraintType)
        return false;
    // These texts are compared exactly, letter case included, while the column names further down
    // are matched without regard to case.
    if (OnDeviceAsWideString() != l_o.OnDeviceAsWideString() || OnFileStreamDevice() != l_o.OnFileStreamDevice() ||
        DefTextAsWideString() != l_o.DefTextAsWideString() || XmlForOption() != l_o.XmlForOption() ||
        FilterText() != l_o.FilterText() ||
        m_bForReplication != l_o.m_bForReplication)
        return false;
    // The column a DEFAULT belongs to is compared for that type only; for other types it has no
    // influence on the result.
    if (m_kConstraintType == dbctDefault && DefaultFieldNameAsWideString() != l_o.DefaultFieldNameAsWideString())
        return false;
    // The count of referenced columns has to be tested here, because the loop below searches in
    // one direction only: without it, a list holding A would match one holding A and B.
    if (m_oPrimaryFieldList.size() != l_o.m_oPrimaryFieldList.size() ||
        IncludeFieldList().size() != l_o.IncludeFieldList().size() ||
        ForeignFieldNames().Count() != l_o.ForeignFieldNames().Count())
        return false;
    if (!PrimaryFieldsEqual(p_oConstraint) || !IncludeFieldsEqual(p_oConstraint))
        return false;
    for (int l_i = 0; l_i < ForeignFieldNames().Count(); ++l_i) {
        const WideString l_wsName = ForeignFieldNames().GetWideString(l_i);
        bool l_bFound = false;
        // Looks for the name anywhere in the other list and stops at the first match.
        for (int l_j = 0; l_j < l_o.ForeignFieldNames().Count() && !l_bFound; ++l_j)
            l_bFound = SameText(l_wsName, l_o.ForeignFieldNames().GetWideString(l_j));
        if (!l_bFound)
            return false;
    }
    return true;
}

// ---- index columns and indexes ---------------------------------------------------------------

std::unique_ptr<TQVSQLIndexColumn> TQVSQLIndexColumn::CopyCreateVirtual() const {
    // Virtual so that a copy made through a base pointer keeps its real type;
    // TQVSQLFullTextIndexColumn overrides it to copy itself whole.
    return std::unique_ptr<TQVSQLIndexColumn>(new TQVSQLIndexColumn(*this));
}

bool TQVSQLIndexColumn::Equals(const TQVSQLIndexColumn* p_oCol) const {
    // Column names must match in letter case here, unlike the key columns of a constraint.
    return p_oCol != nullptr && m_wsColumnName == p_oCol->m_wsColumnName;
}

std::unique_ptr<TQVSQLIndexColumn> TQVSQLFullTextIndexColumn::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLIndexColumn>(new TQVSQLFullTextIndexColumn(*this));
}

TQVSQLIndex::TQVSQLIndex(const TQVSQLIndex& p_oSource)
    : TQVSQLSimpleNamedObject(p_oSource), m_kIndexType(p_oSource.m_kIndexType), m_wsName(p_oSource.m_wsName) {
    // Each column is cloned, so the two indexes own separate objects in the same order. Entries
    // are dereferenced without a test, which holds because AddColumn refuses null.
    for (const auto& l_oColumn : p_oSource.m_oColumns)
        m_oColumns.push_back(l_oColumn->CopyCreate());
}

TQVSQLIndex::~TQVSQLIndex() = default;

void TQVSQLIndex::AddColumn(std::unique_ptr<TQVSQLIndexColumn> p_oColumn) {
    if (p_oColumn)
        m_oColumns.push_back(std::move(p_oColumn));
}

WideString TQVSQLIndex::GetUnnamedName() const {
    // A fixed text to show where the index has no name.
    return u"<< full-text index >>";
}

WideString TQVSQLIndex::GetUnnamedSummaryTextWide() const {
    return IndexTypeToString(m_kIndexType);
}

bool TQVSQLIndex::Equals(const TQVSQLIndex* p_oIndex) const {
    // The column counts must agree before the loop below, which uses one index for both sorted
    // lists.
    if (p_oIndex == nullptr || m_kIndexType != p_oIndex->m_kIndexType || m_wsName != p_oIndex->m_wsName ||
        m_bUnnamed != p_oIndex->m_bUnnamed || m_oColumns.size() != p_oIndex->m_oColumns.size())
        return false;
    // Columns compare in sorted name order: the order they were listed in does not matter.
    auto l_Sorted = [](const TQVSQLIndexColumnList& p_oColumns) {
        std::vector<const TQVSQLIndexColumn*> l_oSorted;
        for (const auto& l_oColumn : p_oColumns)
            l_oSorted.push_back(l_oColumn.get());
        // Sorts an array of plain pointers, so the index keeps its own column order. (Title, Body)
        // and (Body, Title) both become Body, Title and compare as equal.
        std::stable_sort(l_oSorted.begin(), l_oSorted.end(), [](const auto* p_oA, const auto* p_oB) {
            return CompareStr(p_oA->ColumnName(), p_oB->ColumnName()) < 0;
        });
        return l_oSorted;
    };
    const auto l_oMine = l_Sorted(m_oColumns);
    const auto l_oTheirs = l_Sorted(p_oIndex->m_oColumns);
    for (size_t l_i = 0; l_i < l_oMine.size(); ++l_i)
        if (!l_oMine[l_i]->Equals(l_oTheirs[l_i]))
            return false;
    return true;
}

WideString TQVSQLIndex::IndexTypeToString(TQVSQLIndexType p_kIndexType) {
    switch (p_kIndexType) {
        case dbitUnknown: return u"Unknown";
        case dbitPrimaryKey: return u"Primary Key";
        case dbitIndex: return u"Index";
        case dbitUniqueConstraint: return u"Unique Constraint";
        case dbitFullTextIndex: return u"Fulltext Index";
    }
    return u"???";
}

// The name object is created at once, though empty, because the copy constructor dereferences it
// without a test; it must never be left null.
TQVSQLFullTextIndex::TQVSQLFullTextIndex() : m_oIndexName(std::make_unique<TQVSQLObjectName>()) {
    m_bUnnamed = true;
    m_kIndexType = dbitFullTextIndex;
}

// The members are listed by hand, so a new one has to be added here and, if it matters for
// comparison, in Equals below.
TQVSQLFullTextIndex::TQVSQLFullTextIndex(const TQVSQLFullTextIndex& p_oSource)
    : TQVSQLIndex(p_oSource),
      m_oIndexName(p_oSource.m_oIndexName->CopyCreate()),
      m_wsCatalogFileGroup(p_oSource.m_wsCatalogFileGroup),
      m_wsCatalogFileGroupCatalog(p_oSource.m_wsCatalogFileGroupCatalog),
      m_wsChangeTrackingOption(p_oSource.m_wsChangeTrackingOption),
      m_wsStopListOption(p_oSource.m_wsStopListOption),
      m_bChangeTrackingOptionNoPop(p_oSource.m_bChangeTrackingOptionNoPop) {
}

TQVSQLFullTextIndex::~TQVSQLFullTextIndex() = default;

bool TQVSQLFullTextIndex::Equals(const TQVSQLIndex* p_oIndex) const {
    // Null and indexes of any other class fail the cast and count as different. The base
    // comparison then covers type, name and columns, and the option texts must match exactly.
    const auto* l_oOther = dynamic_cast<const TQVSQLFullTextIndex*>(p_oIndex);
    return l_oOther != nullptr && TQVSQLIndex::Equals(p_oIndex) &&
           m_wsCatalogFileGroup == l_oOther->m_wsCatalogFileGroup &&
           m_wsCatalogFileGroupCatalog == l_oOther->m_wsCatalogFileGroupCatalog &&
           m_wsChangeTrackingOption == l_oOther->m_wsChangeTrackingOption &&
           m_wsStopListOption == l_oOther->m_wsStopListOption &&
           m_bChangeTrackingOptionNoPop == l_oOther->m_bChangeTrackingOptionNoPop;
}

}  // namespace qv
