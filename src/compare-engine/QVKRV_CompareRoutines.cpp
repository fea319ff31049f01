/*
 * Compares pairs of routines, triggers, defaults, rules, schemas, roles, XML schema collections
 * and user types, and returns a status with difference lines for each pair. Object 1 is the source
 * side and must exist; object 2 may be null. Routines take the longest path: parameters are paired
 * by name and compared one by one, then the return type, text, options, module settings and
 * extended properties refine the status. The other comparers test their definitions directly and
 * add no leaves. When both objects exist, the extended-property check comes after the definition
 * checks, because it changes nothing but an equal status.
 */
#include "QVKRV_CompareRoutines.h"

#include "QVFormat.h"
#include "QVKRV_CompareObjects.h"
#include "QVKRV_XmlSchemaText.h"
#include "QVKR_VariantCompare.h"
#include "QVStd.h"

namespace qv {

namespace {

const WideString& Src() { return SourceCaption(); }
const WideString& Tgt() { return TargetCaption(); }

// Both arguments must be of the same class, because object 2 is cast without a check once object 1
// has shown its class. CompareStoredProc and CompareFunction ensure this through their parameter
// types. For any other routine class encryption alone decides.
bool RoutineOptionsEqual(const TQVSQLProcBase* p_oObj1, const TQVSQLProcBase* p_oObj2) {
    if (p_oObj1->Encrypted() != p_oObj2->Encrypted()) return false;
    if (auto* p1 = dynamic_cast<const TQVSQLStoredProc*>(p_oObj1)) {
        auto* p2 = static_cast<const TQVSQLStoredProc*>(p_oObj2);
        return p1->Recompile() == p2->Recompile() && p1->ForReplication() == p2->ForReplication();
    }
    if (auto* f1 = dynamic_cast<const TQVSQLFunction*>(p_oObj1)) {
        auto* f2 = static_cast<const TQVSQLFunction*>(p_oObj2);
        return f1->SchemaBinding() == f2->SchemaBinding() && f1->ExecuteAsCaller() == f2->ExecuteAsCaller() &&
               f1->ReturnsNullOnNullInput() == f2->ReturnsNullOnNullInput();
    }
    return true;
}

bool ReturnTypesEqual(const TQVSQLFunction* p_oFunc1, const TQVSQLFunction* p_oFunc2) {
    // A missing second function counts as a different return type. Without this a function that
    // has no parameters would still look equal to nothing at this point of CompareProcOrFunc.
    if (p_oFunc2 == nullptr) return false;
    const TQVSQLType* t1 = p_oFunc1->ReturnType();
    const TQVSQLType* t2 = p_oFunc2->ReturnType();
    // Two functions without a return type agree; a return type on one side alone is a difference.
    // The check also keeps Equals from being called through a null pointer.
    if (t1 == nullptr || t2 == nullptr) return t1 == t2;
    return t1->Equals(t2);
}

bool ObjectNamesSameText(const TQVSQLBaseObject* p_oObj1, const TQVSQLBaseObject* p_oObj2) {
    const TQVSQLObjectName* n1 = p_oObj1->Name();
    const TQVSQLObjectName* n2 = p_oObj2->Name();
    // Two unnamed objects count as having the same name, an unnamed and a named one do not. When
    // both names exist, case is ignored and the comparers look for a case difference separately.
    if (n1 == nullptr || n2 == nullptr) return n1 == n2;
    return SameText(n1->ObjectNameAsWideString(), n2->ObjectNameAsWideString());
}

// The pattern of schemas, roles and XML schema collections: the definitions decide, then a
// name that differs only in case makes the pair equivalent.
TItemEqualStatus CompareSimpleDefinition(const TQVSQLBaseObject* p_oObj1, const TQVSQLBaseObject* p_oObj2,
                                         bool p_bDefinitionsEqual, const char16_t* p_wsDiffers, WideString& p_wsText) {
    TItemEqualStatus kStatus = iesEqual;
    if (!p_bDefinitionsEqual) {
        kStatus = iesDifferent;
        // This replaces the caller's text, as the clear() in the other branch does, so lines
        // collected before the call are lost. The property check has to follow, or its line would
        // be overwritten too.
        p_wsText = p_wsDiffers;
    } else {
        p_wsText.clear();
        if (p_oObj1->NameEquivNotEqual(p_oObj2)) kStatus = iesEquivalent;
    }
    CompareExtendedProperties(p_oObj1, p_oObj2, p_wsText, kStatus);
    return kStatus;
}

}  // namespace

// The checks run one after another and each that finds a difference overwrites both status and
// text, so the last one to fire is what the leaf shows. A parameter whose access type and data
// type both differ is reported by its data type. Changing the order of the checks changes the
// results.
TItemEqualStatus CompareParam(const TQVSQLParam* p_oParam1, const TQVSQLParam* p_oParam2, WideString& p_wsText,
                              const TSourceTargetName& /*p_oNames*/) {
    const TQVSQLParam* p1 = p_oParam1;
    const TQVSQLParam* p2 = p_oParam2;
    TItemEqualStatus kStatus = iesEqual;
    p_wsText.clear();
    // This comparison is exact, whereas CompareProcOrFunc pairs parameters ignoring case. For such
    // a pair a difference here can therefore be one of case only.
    if (p1->NameAsWideString() != p2->NameAsWideString()) {
        kStatus = iesCaseDiffers;
        p_wsText = FormatWide(u"Param name is \"%s\" in %s and \"%s\" in %s",
                              {p1->NameAsWideString(), Src(), p2->NameAsWideString(), Tgt()});
    }
    // Pairing by name makes a change of position visible: with @a, @b on one side and @b, @a on
    // the other, each parameter finds its partner and both pairs get iesIndexDiffers.
    if (p1->Index() != p2->Index()) {
        kStatus = iesIndexDiffers;
        p_wsText = FormatWide(u"Param index is %d in %s and %d in %s", {p1->Index(), Src(), p2->Index(), Tgt()});
    }
    if (p1->ParamAccessType() != p2->ParamAccessType()) {
        kStatus = iesDifferent;
        p_wsText = FormatWide(u"Param types differ - %s has \"%s\" type and  %s has \"%s\" type",
                              {Src(), ParamAccessTypeToString(p1->ParamAccessType()), Tgt(),
                               ParamAccessTypeToString(p2->ParamAccessType())});
    }
    if (!VariantsEqual(p1->DefaultValue(), p2->DefaultValue())) {
        // A different default is rated as iesTypeEquivalent, which CompareProcOrFunc accepts as
        // equivalent, so on its own it does not make the parameters differ.
        kStatus = iesTypeEquivalent;
        p_wsText = FormatWide(u"Param defaults differ - %s has \"%s\" default and  %s has \"%s\" default",
                              {Src(), VariantToStr(p1->DefaultValue()), Tgt(), VariantToStr(p2->DefaultValue())});
    }
    // The text names the type of the first parameter as the type in both scripts. That holds
    // because the type check below replaces the text whenever the types are not the same.
    if (p1->Size() != p2->Size() || p1->Scale() != p2->Scale() || p1->Precision() != p2->Precision() ||
        p1->MaxSize() != p2->MaxSize()) {
        kStatus = iesSizeDiffers;
        // The type name is text of the script: it is put in front, never used as a format.
        p_wsText = u"Param type in both scripts is " + SQLVarTypeToDisplayString(p1->FieldType()) + u".  " +
                   FormatWide(u"Param size in %s is \"%s\" and \"%s\" in %s.",
                              {Src(), p1->GetSizeDescrip(), p2->GetSizeDescrip(), Tgt()});
    }
    if (p1->FieldType() != p2->FieldType()) {
        // Types that are each other's unicode counterpart get the milder status. CompareProcOrFunc
        // keeps its unicode flag for it, while iesTypeDiffers clears that flag as well.
        kStatus = TQVSQLType::IsUnicodeTypeEquivalent(p1->FieldType(), p2->FieldType()) ? iesUnicodeDiffers : iesTypeDiffers;
        p_wsText = FormatWide(u"Param type in %s is \"%s\", param type in %s is \"%s\".",
                              {Src(), SQLVarTypeToDisplayString(p1->FieldType()), Tgt(),
                               SQLVarTypeToDisplayString(p2->FieldType())});
    }
    // The property line is appended to whatever text the checks left, and the status changes if
    // none of them found a difference.
    CompareExtendedProperties(p1, p2, p_wsText, kStatus);
    return kStatus;
}

// The status is built in stages: parameters first, then the return type of a function, then text
// and options, then module settings and properties. A null object 2 needs no separate path. A
// procedure without parameters starts as iesEqual in that case and becomes iesTextDiffers, since
// the text flags stay false.
TItemEqualStatus CompareProcOrFunc(const TQVSQLProcBase* p_oObj1, const TQVSQLProcBase* p_oObj2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& p_wsCompareText, const TSourceTargetName& p_oNames) {
    // These three flags form a ladder: whatever clears bAllEquivalent also clears bAllEqual, and
    // whatever clears bAllUnicodeEquivalent clears both others. The choice of kStatus below
    // depends on testing them in this order.
    bool bAllEqual = true;
    bool bAllEquivalent = true;
    bool bAllUnicodeEquivalent = true;
    bool bNamesCaseOnly = false;
    bool bTextExact = false;
    bool bTextSameIgnoringCase = false;
    bool bOptionsEqual = true;
    if (p_oObj2 != nullptr) {
        bNamesCaseOnly = p_oObj1->NameEquivNotEqual(p_oObj2);
        bTextExact = p_oObj1->TokenTextAsWideString() == p_oObj2->TokenTextAsWideString();
        bTextSameIgnoringCase =
            bTextExact || SameUpperCase(p_oObj1->TokenTextAsWideString(), p_oObj2->TokenTextAsWideString());
        bOptionsEqual = RoutineOptionsEqual(p_oObj1, p_oObj2);
    }

    // The two vectors run in parallel, so the index Take returns for a name is also the index of
    // its parameter in oParams2. The name pointers refer to strings held by object 2.
    std::vector<const TQVSQLParam*> oParams2;
    std::vector<const WideString*> aNames2;
    if (p_oObj2 != nullptr)
        for (const auto& oParam : p_oObj2->Params()) {
            oParams2.push_back(oParam.get());
            aNames2.push_back(&oParam->NameAsWideString());
        }
    TQVNamePairing oPairing(std::move(aNames2));
    std::vector<const TQVSQLParam*> oUnmatched;
    bool bParamPropertiesDiffer = false;
    for (const auto& oParam : p_oObj1->Params()) {
        const TQVSQLParam* p1 = oParam.get();
        const int iPaired = oPairing.Take(p1->NameAsWideString());
        if (iPaired < 0) {
            // Parameters without a partner are set aside so that their leaves come last: first the
            // pairs in the order of object 1, then those found in object 2 alone, then these.
            oUnmatched.push_back(p1);
            continue;
        }
        const TQVSQLParam* p2 = oParams2[static_cast<std::size_t>(iPaired)];
        WideString wsText;
        TItemEqualStatus s = CompareParam(p1, p2, wsText, p_oNames);
        AddLeafResult(p_oCompareResults, ntParameter, 0, LeafName(p1), s, wsText,
                      const_cast<TQVSQLParam*>(p1), const_cast<TQVSQLParam*>(p2));
        // A parameter that differs only in its properties leaves the routine as it is: only
        // the property calls change it.
        if (s == iesOnlyExtPropDiffer) {
            bParamPropertiesDiffer = true;
            continue;
        }
        if (s != iesEqual) {
            bAllEqual = false;
            // Statuses in this list leave the routine equivalent. A parameter with
            // iesUnicodeDiffers clears two flags and leads to iesSubItemsUnicodeEquiv; one with
            // iesSizeDiffers clears all three.
            if (s != iesTypeEquivalent && s != iesCaseDiffers && s != iesEqualNotNull && s != iesEqualButNull) {
                bAllEquivalent = false;
                if (s != iesUnicodeDiffers) bAllUnicodeEquivalent = false;
            }
        }
    }
    const bool bUnpaired2 = AddUntakenLeaves(oPairing, oParams2, p_oCompareResults, ntParameter,
                                             OnlyInObject2Status(p_bTreatAsMissingInDB1));
    for (const TQVSQLParam* p1 : oUnmatched)
        AddLeafResult(p_oCompareResults, ntParameter, 0, LeafName(p1),
                      OnlyInObject1Status(p_bTreatAsMissingInDB1), WideString(), const_cast<TQVSQLParam*>(p1), nullptr);
    // One parameter without a partner on either side is enough to rule out every form of equality,
    // however well the others match.
    if (bUnpaired2 || !oUnmatched.empty()) {
        bAllEqual = false;
        bAllEquivalent = false;
        bAllUnicodeEquivalent = false;
    }

    auto* pFunc1 = dynamic_cast<const TQVSQLFunction*>(p_oObj1);
    // The return type matters as long as the parameters still agree in some way; otherwise all
    // flags are false already. Object 2 may be null here, which ReturnTypesEqual accepts.
    if (pFunc1 != nullptr && (bAllEqual || bAllEquivalent || bAllUnicodeEquivalent) &&
        !ReturnTypesEqual(pFunc1, static_cast<const TQVSQLFunction*>(p_oObj2))) {
        bAllEqual = false;
        bAllEquivalent = false;
        bAllUnicodeEquivalent = false;
    }

    TItemEqualStatus kStatus = bAllEqual               ? iesEqual
                               : bAllEquivalent        ? iesSubItemsEquivalent
                               : bAllUnicodeEquivalent ? iesSubItemsUnicodeEquiv
                               : pFunc1 != nullptr     ? iesDifferent
                                                       : iesSomeSubItemsDiffer;
    // Equivalent parameters become iesEquivalent before the text is looked at, so the next block
    // can refine them. For real parameter differences the text is used the other way round: if it
    // matches, the status says that the parameters or the return type are what differs.
    if (kStatus == iesSubItemsEquivalent)
        kStatus = iesEquivalent;
    else if (kStatus != iesEqual && bTextExact)
        kStatus = iesTextExact;
    else if (kStatus != iesEqual && bTextSameIgnoringCase)
        kStatus = iesTextEquivalent;

    // Reached with parameters that agree. Equal parameters with another text give iesTextDiffers,
    // and with a text that differs in case iesTextCaseDiffers; merely equivalent parameters give
    // iesDifferent in both situations. With the exact same text, unlike options or a name
    // differing in case turn iesEqual into iesEquivalent.
    if (kStatus == iesEquivalent || kStatus == iesEqual) {
        if (!bTextSameIgnoringCase)
            kStatus = kStatus == iesEquivalent ? iesDifferent : iesTextDiffers;
        else if (!bTextExact)
            kStatus = kStatus == iesEquivalent ? iesDifferent : iesTextCaseDiffers;
        else if (!bOptionsEqual || bNamesCaseOnly)
            kStatus = iesEquivalent;
    }
    // The settings come before the properties so that a difference in ANSI_NULLS can still raise
    // an equal status to iesDifferent; the property check then leaves it there and adds its line.
    CompareModuleSettings(p_oObj1, p_oObj2, p_wsCompareText, kStatus);
    CompareExtendedProperties(p_oObj1, p_oObj2, p_wsCompareText, kStatus);
    // Parameter properties count when nothing else was found. If the routine's own property list
    // differs, the status is iesOnlyExtPropDiffer by now and this line is not added.
    if (bParamPropertiesDiffer && kStatus == iesEqual) {
        AddCompareTextLine(p_wsCompareText, u"Extended property list of a parameter differs");
        kStatus = iesOnlyExtPropDiffer;
    }
    return kStatus;
}

// The typed signature guarantees that both sides are procedures, which the unchecked cast in
// RoutineOptionsEqual relies on. CompareFunction does the same for functions.
TItemEqualStatus CompareStoredProc(const TQVSQLStoredProc* p_oObj1, const TQVSQLStoredProc* p_oObj2,
                                   bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                   WideString& p_wsCompareText, const TSourceTargetName& p_oNames) {
    return CompareProcOrFunc(p_oObj1, p_oObj2, p_bTreatAsMissingInDB1, p_oCompareResults, p_wsCompareText, p_oNames);
}

TItemEqualStatus CompareFunction(const TQVSQLFunction* p_oObj1, const TQVSQLFunction* p_oObj2,
                                 bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                 WideString& p_wsCompareText, const TSourceTargetName& p_oNames) {
    return CompareProcOrFunc(p_oObj1, p_oObj2, p_bTreatAsMissingInDB1, p_oCompareResults, p_wsCompareText, p_oNames);
}

// Table, text, options, settings, state and order are checked in turn. Up to the text the first
// difference decides; the state and order checks run in any case and may each add a line.
TItemEqualStatus CompareTrigger(const TQVSQLTrigger* p_oObj1, const TQVSQLTrigger* p_oObj2,
                                TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                                const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) return iesMissing;
    const TQVSQLTrigger* t1 = p_oObj1;
    const TQVSQLTrigger* t2 = p_oObj2;
    TItemEqualStatus kStatus = iesEqual;
    // Two triggers ON DATABASE or ON ALL SERVER have no table on either side: that is the
    // same target, not a different one.
    const bool bNoTables = t1->TableName() == nullptr && t2->TableName() == nullptr;
    // Any result other than ncrNotEqual lets the comparison go on, so table names that differ only
    // in case are accepted. A different table sets the status without adding a line.
    if (!bNoTables && CompareObjectNames(t1->TableName(), t2->TableName()) == ncrNotEqual) {
        kStatus = iesDifferent;
    } else if (TrimWide(t1->VerbatimTextAsWideString()) != TrimWide(t2->VerbatimTextAsWideString())) {
        // The trimmed full texts differ at this point. The token texts then tell whether that
        // matters: if they are equal too, the trigger types and their modifier are compared, and
        // if those agree the status stays iesEqual.
        if (t1->TokenTextAsWideString() != t2->TokenTextAsWideString()) {
            if (!SameUpperCase(t1->TokenTextAsWideString(), t2->TokenTextAsWideString())) {
                kStatus = iesDifferent;
                AddCompareTextLine(p_wsCompareText, u"Trigger body is different");
            } else {
                kStatus = iesTextCaseDiffers;
            }
        } else if (t1->TriggerTypes() != t2->TriggerTypes()) {
            kStatus = iesDifferent;
            AddCompareTextLine(p_wsCompareText, u"Trigger types are different");
        } else if (t1->TypesModifier() != t2->TypesModifier()) {
            kStatus = iesDifferent;
            AddCompareTextLine(p_wsCompareText, u"Trigger types modifiers are different");
        }
    }
    // These differences weaken an equal status and nothing else; a trigger whose text differs in
    // case keeps iesTextCaseDiffers even if its encryption differs as well.
    if (kStatus == iesEqual && (t1->NameEquivNotEqual(t2) || t1->Encrypted() != t2->Encrypted() ||
                                t1->TriggerOptions() != t2->TriggerOptions()))
        kStatus = iesEquivalent;
    CompareModuleSettings(t1, t2, p_wsCompareText, kStatus);
    // Its state and its order are the server's, kept with the trigger: a difference there is
    // a change the script makes.
    auto MakeDifferent = [&] {
        // Besides iesDifferent, these three are the statuses possible here, because the property
        // check that could set iesOnlyExtPropDiffer has not run yet. Moving that check up would
        // leave its status untouched by a changed state or order.
        if (kStatus == iesEqual || kStatus == iesEquivalent || kStatus == iesTextCaseDiffers) kStatus = iesDifferent;
    };
    if (t1->Disabled() != t2->Disabled()) {
        MakeDifferent();
        AddCompareTextLine(p_wsCompareText, WideString(u"Trigger is ") + (t1->Disabled() ? u"disabled" : u"enabled") +
                                                u" in " + Src() + u" and " + (t2->Disabled() ? u"disabled" : u"enabled") +
                                                u" in " + Tgt());
    }
    if (t1->Orders() != t2->Orders()) {
        MakeDifferent();
        // Each entry holds a type and an order and is written the other way round: a type "INSERT"
        // with the order "First" gives "First on INSERT", and several entries are joined with
        // commas. An empty list reads "none", so the message does not show empty quotes.
        auto Orders = [](const TQVSQLTrigger* p_o) {
            WideString ws;
            for (const auto& [wsType, wsOrder] : p_o->Orders())
                ws += (ws.empty() ? u"" : u", ") + wsOrder + u" on " + wsType;
            return ws.empty() ? WideString(u"none") : ws;
        };
        AddCompareTextLine(p_wsCompareText, u"Trigger order is \"" + Orders(t1) + u"\" in " + Src() + u" and \"" +
                                                Orders(t2) + u"\" in " + Tgt());
    }
    CompareExtendedProperties(t1, t2, p_wsCompareText, kStatus);
    return kStatus;
}

// The name and the value are decisive and end the comparison when they differ. The references to
// columns and user types are examined once both agree.
TItemEqualStatus CompareDefault(const TQVSQLDefault* p_oObj1, const TQVSQLDefault* p_oObj2,
                                TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                                const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"Default missing from the second script";
        return iesDifferent;
    }
    const TQVSQLDefault* d1 = p_oObj1;
    const TQVSQLDefault* d2 = p_oObj2;
    TItemEqualStatus kStatus = iesEqual;
    // Names are compared here ignoring case, so a pure case difference gets past this test and is
    // picked up at the end as iesEquivalent.
    if (!ObjectNamesSameText(d1, d2)) {
        kStatus = iesDifferent;
        p_wsCompareText = u"Default names differ";
    } else if (d1->DefaultValueAsEscaped() != d2->DefaultValueAsEscaped()) {
        kStatus = iesDifferent;
        p_wsCompareText = u"Default values differ";
    } else {
        if (d1->TableRefs().size() != d2->TableRefs().size()) {
            kStatus = iesDifferent;
            p_wsCompareText = u"Table references differ (more in one script than the other)";
        } else {
            std::vector<const TQVSQLTableColumnRef*> oRefs1, oRefs2;
            // Both lists are sorted first, so the order in which the scripts bind the default to
            // columns does not matter. The loop then compares position by position and stops at
            // the first mismatch.
            d1->GetSortedTableRefs(oRefs1);
            d2->GetSortedTableRefs(oRefs2);
            for (std::size_t i = 0; i < oRefs1.size() && i < oRefs2.size(); ++i)
                if (oRefs1[i]->TableAsWideString() != oRefs2[i]->TableAsWideString() ||
                    oRefs1[i]->ColumnAsWideString() != oRefs2[i]->ColumnAsWideString()) {
                    kStatus = iesDifferent;
                    p_wsCompareText = u"Table references differ";
                    break;
                }
        }
        // This runs even when the table references differ. A difference found here replaces the
        // text of that one, while the status is iesDifferent either way.
        if (d1->UDDTRefs().size() != d2->UDDTRefs().size()) {
            kStatus = iesDifferent;
            p_wsCompareText = u"UDT references differ (more in one script than the other)";
        } else {
            // Unlike the table references these are compared in the order the objects hold them,
            // and the names must match exactly, including case.
            for (std::size_t i = 0; i < d1->UDDTRefs().size(); ++i)
                if (d1->UDDTRefs()[i]->NameAsWideString() != d2->UDDTRefs()[i]->NameAsWideString()) {
                    kStatus = iesDifferent;
                    p_wsCompareText = u"UDT references differ";
                    break;
                }
        }
        // The case of the name is looked at last, and just for a default that is equal in
        // everything before, so it cannot soften iesDifferent.
        if (kStatus == iesEqual && d1->NameEquivNotEqual(d2)) {
            kStatus = iesEquivalent;
            p_wsCompareText = u"Default name differs by case only";
        }
    }
    CompareExtendedProperties(d1, d2, p_wsCompareText, kStatus);
    return kStatus;
}

// The definition decides first, then the bindings. A name that differs other than by case is not
// examined here; CompareWide has compared the operations' names before it calls the comparer.
TItemEqualStatus CompareRule(const TQVSQLRule* p_oObj1, const TQVSQLRule* p_oObj2,
                             TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                             const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"Rule missing from the second script";
        return iesDifferent;
    }
    const TQVSQLRule* r1 = p_oObj1;
    const TQVSQLRule* r2 = p_oObj2;
    TItemEqualStatus kStatus = iesEqual;
    // Case is ignored in the whole definition text, so rules that differ by case alone count as
    // equal here.
    if (!SameText(r1->DefTextAsWideString(), r2->DefTextAsWideString())) {
        kStatus = iesDifferent;
        p_wsCompareText = u"Rule definitions differ";
    } else {
        p_wsCompareText.clear();
        if (r1->Bindings().size() != r2->Bindings().size()) {
            kStatus = iesDifferent;
            p_wsCompareText = FormatWide(u"Bindings differ (source: %d, target: %d).",
                                         {static_cast<int>(r1->Bindings().size()), static_cast<int>(r2->Bindings().size())});
        } else {
            // The counts agree at this point, so the search goes one way: each binding of rule 1
            // is looked up in rule 2, whatever its position there.
            for (const auto& oBinding : r1->Bindings())
                if (r2->FindBinding(oBinding.get()) == nullptr) {
                    kStatus = iesDifferent;
                    p_wsCompareText = u"Bindings differ.";
                    break;
                }
        }
        if (kStatus == iesEqual && r1->NameEquivNotEqual(r2)) kStatus = iesEquivalent;
    }
    CompareExtendedProperties(r1, r2, p_wsCompareText, kStatus);
    return kStatus;
}

TItemEqualStatus CompareSchema(const TQVSQLSchema* p_oObj1, const TQVSQLSchema* p_oObj2,
                               TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                               const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"Schema missing from the second script";
        return iesDifferent;
    }
    // The authorization is the whole definition of a schema for this purpose and is compared
    // ignoring case. If it agrees, a name that differs in case still makes the pair iesEquivalent.
    return CompareSimpleDefinition(p_oObj1, p_oObj2, SameText(p_oObj1->Authorization(), p_oObj2->Authorization()),
                                   u"Schema definitions differ", p_wsCompareText);
}

TItemEqualStatus CompareRole(const TQVSQLRole* p_oObj1, const TQVSQLRole* p_oObj2,
                             TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                             const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"Role missing from the second script";
        return iesDifferent;
    }
    // Roles follow the same rule as schemas: an authorization of "dbo" against "DBO" is no
    // difference, another owner gives iesDifferent.
    return CompareSimpleDefinition(p_oObj1, p_oObj2, SameText(p_oObj1->Authorization(), p_oObj2->Authorization()),
                                   u"Role definitions differ", p_wsCompareText);
}

TItemEqualStatus CompareXmlSchemaCollection(const TQVSQLXmlSchemaCollection* p_oObj1,
                                            const TQVSQLXmlSchemaCollection* p_oObj2,
                                            TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                                            const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"XML Schema Collection missing from the second script";
        return iesDifferent;
    }
    // The plain string comparison comes first, so the two documents are compared as XML only when
    // their texts are not identical.
    if (p_oObj1->XmlText() != p_oObj2->XmlText() && XmlSchemaTextsEquivalent(p_oObj1->XmlText(), p_oObj2->XmlText())) {
        // The server keeps the parsed schema, not the text: documents equal as XML are the
        // same collection, whatever their layout.
        TItemEqualStatus kStatus = iesEquivalent;
        p_wsCompareText = u"Schema definitions differ only in their XML layout";
        CompareExtendedProperties(p_oObj1, p_oObj2, p_wsCompareText, kStatus);
        return kStatus;
    }
    // Two cases arrive here: identical texts, which go on to the check of the name's case, and
    // texts that differ as XML too, which get iesDifferent.
    return CompareSimpleDefinition(p_oObj1, p_oObj2, p_oObj1->XmlText() == p_oObj2->XmlText(),
                                   u"Schema definitions differ", p_wsCompareText);
}

namespace {

// Table types have no base type text: two of them are the same type only when their kind,
// their columns and the number of their constraints agree (two table types of different
// columns compared equal).
bool SameTypeBody(const TQVSQLUDDT& p_o1, const TQVSQLUDDT& p_o2) {
    // Unlike kinds are accepted as long as neither is a table type, since the base types were
    // compared by the caller already. A table type against any other kind is a difference.
    if (p_o1.SubType() != p_o2.SubType()) return p_o1.SubType() != ustTable && p_o2.SubType() != ustTable;
    const TQVSQLTable* p1 = p_o1.Table();
    const TQVSQLTable* p2 = p_o2.Table();
    // Neither side having a table means there is nothing further to compare, and a table on one
    // side alone is a difference. When both exist, Equals is asked in both directions, so the
    // answer does not depend on which side comes first.
    if (p1 == nullptr || p2 == nullptr) return p1 == p2;
    // MEMORY_OPTIMIZED = ON makes another type: the server takes it only at CREATE TYPE.
    return p1->GetFieldCount() == p2->GetFieldCount() && p1->Equals(p2) && p2->Equals(p1) &&
           p1->GetConstraintCount() == p2->GetConstraintCount() && SameText(p1->TableOptions(), p2->TableOptions());
}

}  // namespace

// The checks form a chain in which the first difference found sets status and text, ordered from
// the decisive ones (name, type) to those that leave the types equivalent (nullability, case of
// the name).
TItemEqualStatus CompareUDT(const TQVSQLUDDT* p_oObj1, const TQVSQLUDDT* p_oObj2,
                            TCompareResultList& /*p_oCompareResults*/, WideString& p_wsCompareText,
                            const TSourceTargetName& /*p_oNames*/) {
    if (p_oObj2 == nullptr) {
        p_wsCompareText = u"UDT missing from the second script";
        return iesDifferent;
    }
    TItemEqualStatus kStatus = iesEqual;
    if (!ObjectNamesSameText(p_oObj1, p_oObj2)) {
        kStatus = iesDifferent;
        p_wsCompareText = u"UDT names differ";
    } else if (p_oObj1->TypeDef() != p_oObj2->TypeDef() || !SameTypeBody(*p_oObj1, *p_oObj2)) {
        kStatus = iesDifferent;
        p_wsCompareText = u"UDTs types differ";
    } else if (p_oObj1->NullDef() != p_oObj2->NullDef()) {
        // Nullability alone does not make the types different: the same base type declared NULL on
        // one side and NOT NULL on the other ends as iesEquivalent. The name's case is not looked
        // at then, as it could not change the status.
        kStatus = iesEquivalent;
        p_wsCompareText = u"UDTs null types differ";
    } else if (p_oObj1->NameEquivNotEqual(p_oObj2)) {
        kStatus = iesEquivalent;
        p_wsCompareText = u"Names equivalent, not equal.";
    }
    // The line for differing properties is added behind the text set above, but an equivalent or
    // different status stays as it is.
    CompareExtendedProperties(p_oObj1, p_oObj2, p_wsCompareText, kStatus);
    return kStatus;
}

}  // namespace qv
