// Routines and parameters, triggers, defaults, rules with their bindings and user types.
#include <gtest/gtest.h>

#include <functional>

#include "QVKRV_DBObjects.h"
#include "QVSQLScripter.h"

namespace qv {
namespace {

// Checks that routines, triggers, defaults, rules and user types keep their definition when copied
// or assigned, and that names, quoting and equality come out as expected. The copy tests fill a
// source through its setters, call CopyCreate, free the source and only then read the copy, so a
// pointer still shared between the two would be read after its release. The small builder
// functions return owned objects, which a test hands over to a setter or lends to a comparison. No
// state passes from one test to another.
std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oName = TQVSQLObjectName::CreateObjectName(p_wsObject);
    l_oName->SetOwnerNameAsWideString(p_wsOwner);
    return l_oName;
}

TEST(RoutineTest, CopyOfAProcedureKeepsParametersAndProperties) {
    auto l_oProc = std::make_unique<TQVSQLStoredProc>();
    l_oProc->SetName(Name(u"dbo", u"GetOrder"));
    auto l_oParam = std::make_unique<TQVSQLParam>();
    l_oParam->SetNameAsWideString(u"@Id");
    l_oParam->SetFieldType(dbftInteger);
    l_oParam->SetParamAccessType(dbpatOutput);
    l_oParam->SetDefaultValue(Variant::Wide(u"0"));
    l_oProc->AddParam(std::move(l_oParam));
    auto l_oProp = std::make_unique<TQVSQLExtendedProperty>();
    l_oProp->SetNameAsEscaped(u"N'MS_Description'");
    l_oProc->AddProperty(std::move(l_oProp));
    l_oProc->SetRecompile(true);
    l_oProc->SetExecuteAsOption(eaoUser);
    l_oProc->SetExecuteAsUserValue(u"'app'");
    l_oProc->SetVerbatimTextAsWideString(u"CREATE PROCEDURE GetOrder ...");

    auto l_oCopy = l_oProc->CopyCreate();
    l_oProc.reset();
    ASSERT_EQ(l_oCopy->GetParamCount(), 1);
    // The parameter was stored as @Id and is asked for as @id. The pointer belongs to the copy,
    // and the ASSERT below ends the test before a null one could be dereferenced.
    const TQVSQLParam* l_oCopied = l_oCopy->GetParamByNameWide(u"@id");
    ASSERT_NE(l_oCopied, nullptr) << "parameter lookup ignores case";
    EXPECT_EQ(l_oCopied->ParamAccessType(), dbpatOutput);
    EXPECT_EQ(l_oCopied->DefaultValue().TextAsWide(), u"0");
    EXPECT_EQ(l_oCopy->PropertyList().size(), 1u);
    EXPECT_TRUE(l_oCopy->Recompile());
    EXPECT_EQ(l_oCopy->ExecuteAsOption(), eaoUser);
    EXPECT_EQ(l_oCopy->ExecuteAsUserValue(), u"'app'");
    EXPECT_EQ(l_oCopy->VerbatimTextAsWideString(), u"CREATE PROCEDURE GetOrder ...");
    EXPECT_EQ(l_oCopy->Name()->ObjectNameAsWideString(), u"GetOrder");
    EXPECT_EQ(l_oCopy->GetParamByNameWide(u"@other"), nullptr);
    // A parameter that was given no default reads as varNull, which tells it apart from one whose
    // default is the text 0, as above.
    EXPECT_EQ(TQVSQLParam().DefaultValue().VarType(), varNull);
    EXPECT_EQ(ParamAccessTypeToString(dbpatNone), u"Unknown");
    // A number without a text of its own gives a question mark, while dbpatNone has a real text,
    // Unknown.
    EXPECT_EQ(ParamAccessTypeToString(static_cast<TQVSQLParamAccessType>(5)), u"?");
}

TEST(RoutineTest, AssignTakesTheDefinitionAndKeepsTheName) {
    TQVSQLStoredProc l_oExisting;
    // The two names differ only in case, P here and p in the source, so the last check can tell
    // whether Assign left the name alone.
    l_oExisting.SetName(Name(u"", u"P"));
    l_oExisting.AddParam(std::make_unique<TQVSQLParam>());
    TQVSQLStoredProc l_oParsed;
    l_oParsed.SetName(Name(u"", u"p"));
    l_oParsed.SetTokenTextAsWideString(u"SELECT 2");
    l_oParsed.SetEncrypted(true);
    l_oParsed.SetForReplication(true);
    // Assign reads through a plain pointer and takes no ownership, so both procedures stay on the
    // stack. The source has no parameters, so the one added above has to go: 1 becomes 0.
    l_oExisting.Assign(&l_oParsed);
    EXPECT_EQ(l_oExisting.GetParamCount(), 0) << "the parameter list is replaced";
    EXPECT_EQ(l_oExisting.TokenTextAsWideString(), u"SELECT 2");
    EXPECT_TRUE(l_oExisting.Encrypted());
    EXPECT_TRUE(l_oExisting.ForReplication());
    EXPECT_EQ(l_oExisting.Name()->ObjectNameAsWideString(), u"P");
}

TEST(RoutineTest, FunctionCopyKeepsTableResult) {
    auto l_oFunction = std::make_unique<TQVSQLFunction>();
    auto l_oResult = std::make_unique<TQVSQLTableType>();
    auto l_oColumn = std::make_unique<TQVSQLField>();
    l_oColumn->SetNameAsWideString(u"x");
    // The table is there as soon as the type is constructed, so the column can be added without
    // setting a table first.
    l_oResult->Table()->AddField(std::move(l_oColumn));
    l_oFunction->SetReturnType(std::move(l_oResult));
    l_oFunction->SetSchemaBinding(true);
    auto l_oCopy = l_oFunction->CopyCreate();
    l_oFunction.reset();
    EXPECT_TRUE(l_oCopy->SchemaBinding());
    const auto* l_oTableType = dynamic_cast<const TQVSQLTableType*>(l_oCopy->ReturnType());
    ASSERT_NE(l_oTableType, nullptr) << "the return type is copied by its own class";
    EXPECT_EQ(l_oTableType->Table()->GetFieldCount(), 1);
}

TEST(TriggerTest, EventSetsAndCopy) {
    // The single tests show that chosen events are in the right set, and the counts catch an event
    // added to or dropped from a set elsewhere. A change to either set has to change its count
    // here too.
    EXPECT_TRUE(ServerLevelTriggerEvents.test(dbttDDLEventCreateLogin));
    EXPECT_TRUE(ServerLevelTriggerEvents.test(dbttDDLServerSecurityEvents));
    EXPECT_FALSE(ServerLevelTriggerEvents.test(dbttDDLEventCreateTable));
    EXPECT_EQ(ServerLevelTriggerEvents.count(), 17u);
    EXPECT_TRUE(DatabaseLevelTriggerEvents.test(dbttDDLEventAddRoleMember));
    EXPECT_TRUE(DatabaseLevelTriggerEvents.test(dbttDDLAssemblyEvents));
    EXPECT_FALSE(DatabaseLevelTriggerEvents.test(dbttDDLServerLevelEvents));
    EXPECT_EQ(DatabaseLevelTriggerEvents.count(), 93u);
    // Pins the numeric value of the enumerator, so inserting another one before it makes this
    // check fail.
    EXPECT_EQ(dbttUknown, 113);

    auto l_oTrigger = std::make_unique<TQVSQLTrigger>();
    l_oTrigger->SetTableName(Name(u"dbo", u"Orders"));
    TQVSQLTriggerTypes l_kTypes;
    // Two types are set together, so the comparison of the whole set below would notice a copy
    // that kept just one of them.
    l_kTypes.set(dbttInsert).set(dbttDelete);
    l_oTrigger->SetTriggerTypes(l_kTypes);
    l_oTrigger->SetTypesModifier(ttmInsteadOf);
    auto l_oCopy = l_oTrigger->CopyCreate();
    l_oTrigger.reset();
    EXPECT_EQ(l_oCopy->TableName()->ObjectNameAsWideString(), u"Orders");
    EXPECT_EQ(l_oCopy->TriggerTypes(), l_kTypes);
    EXPECT_EQ(l_oCopy->TypesModifier(), ttmInsteadOf);
}

TEST(DefaultTest, ValueQuoting) {
    // Each row gives the text as written in SQL, the text stored without quotes, whether it counts
    // as a string, and the text written back. The N prefix on the way out follows from the
    // characters and not from the input: N'Grüße' comes back as 'Grüße', while the Cyrillic letter
    // keeps its N. A doubled quote is stored once and doubled again, and the bare 0 is no string
    // and gets no quotes.
    struct {
        WideString m_wsWritten, m_wsStored;
        bool m_bString;
        WideString m_wsEscaped;
    } const l_aCases[] = {
        {u"'N/A'", u"N/A", true, u"'N/A'"},
        {u"N'Grüße'", u"Grüße", true, u"'Grüße'"},
        {u"N'\u0416'", u"\u0416", true, u"N'\u0416'"},
        {u"0", u"0", false, u"0"},
        {u"'O''Brien'", u"O'Brien", true, u"'O''Brien'"},
    };
    for (const auto& l_oCase : l_aCases) {
        TQVSQLDefault l_oDefault;
        l_oDefault.SetDefaultValueAsEscaped(l_oCase.m_wsWritten);
        // Both sides are turned into UTF-8 so that a failure prints readable text.
        EXPECT_EQ(WideToUtf8(l_oDefault.DefaultValueAsUnescaped()), WideToUtf8(l_oCase.m_wsStored));
        EXPECT_EQ(l_oDefault.ValueIsString(), l_oCase.m_bString) << WideToUtf8(l_oCase.m_wsWritten);
        EXPECT_EQ(WideToUtf8(l_oDefault.DefaultValueAsEscaped()), WideToUtf8(l_oCase.m_wsEscaped));
    }
}

TEST(DefaultTest, SortedTableRefsIgnoreCaseAndCopiesKeepBindings) {
    auto l_oDefault = std::make_unique<TQVSQLDefault>();
    // The order of adding is the reverse of the expected one. With case ignored, B and b are the
    // same table and the column decides, so x comes before y. Comparing by character code would
    // put B, and with it y, first.
    l_oDefault->AddTableRef(std::make_unique<TQVSQLTableColumnRef>(u"dbo", u"B", u"y"));
    l_oDefault->AddTableRef(std::make_unique<TQVSQLTableColumnRef>(u"dbo", u"b", u"x"));
    l_oDefault->AddUDDTRef(std::make_unique<TQVSQLUDDTRef>(u"Phone", true));
    auto l_oCopy = l_oDefault->CopyCreate();
    l_oDefault.reset();
    // Holds plain pointers, so it is used only while the copy is alive.
    std::vector<const TQVSQLTableColumnRef*> l_oSorted;
    l_oCopy->GetSortedTableRefs(l_oSorted);
    ASSERT_EQ(l_oSorted.size(), 2u);
    EXPECT_EQ(l_oSorted[0]->ColumnAsWideString(), u"x");
    EXPECT_EQ(l_oSorted[1]->ColumnAsWideString(), u"y");
    ASSERT_EQ(l_oCopy->UDDTRefs().size(), 1u);
    EXPECT_TRUE(l_oCopy->UDDTRefs()[0]->FutureOnly());
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    EXPECT_EQ(l_oSorted[0]->AsQuotedFullNameText(&l_oScripter), u"[dbo].[b].[x]");
    // An empty owner is left out together with its dot, giving [T].[c].
    EXPECT_EQ(TQVSQLTableColumnRef(u"", u"T", u"c").AsQuotedFullNameText(&l_oScripter), u"[T].[c]");
}

std::unique_ptr<TQVSQLRuleBinding> ColumnBinding(const WideString& p_wsTable, const WideString& p_wsColumn) {
    auto l_oBinding = std::make_unique<TQVSQLRuleBinding>(rbtColumn);
    l_oBinding->SetTableName(Name(u"", p_wsTable));
    l_oBinding->SetColumnNameAsWideString(p_wsColumn);
    return l_oBinding;
}

std::unique_ptr<TQVSQLRuleBinding> TypeBinding(const WideString& p_wsType) {
    auto l_oBinding = std::make_unique<TQVSQLRuleBinding>(rbtUDDT);
    l_oBinding->SetUDDTName(Name(u"", p_wsType));
    return l_oBinding;
}

TEST(RuleBindingTest, EqualityAndWrongKindAccess) {
    auto l_oColumn = ColumnBinding(u"Orders", u"Qty");
    // Only this side gets an owner. The bindings still have to compare equal, so a missing owner
    // on one side does not make them differ.
    l_oColumn->TableName()->SetOwnerNameAsWideString(u"dbo");
    EXPECT_TRUE(l_oColumn->Equals(ColumnBinding(u"orders", u"QTY").get()));
    // Both bindings carry the name Orders, so it is the kind alone that makes them unequal.
    EXPECT_FALSE(l_oColumn->Equals(TypeBinding(u"Orders").get()));
    EXPECT_TRUE(TypeBinding(u"Phone")->Equals(TypeBinding(u"PHONE").get()));

    // Each call asks a binding for a part that its kind does not have. The number in the message
    // is the kind's ordinal: 1 for a user type, 2 for a column and 0 for a binding constructed
    // without a kind. Renumbering the kinds would change these texts.
    struct {
        std::function<void()> m_fnCall;
        WideString m_wsMessage;
    } const l_aCases[] = {
        {[] { TypeBinding(u"Phone")->TableName(); }, u"Cannot obtain table name for binding type of ord 1"},
        {[] { TypeBinding(u"Phone")->ColumnNameAsWideString(); }, u"Cannot obtain column name for binding type of ord 1"},
        {[] { ColumnBinding(u"T", u"c")->UDDTName(); }, u"Cannot obtain UDDT name for binding type of ord 2"},
        {[] { ColumnBinding(u"T", u"c")->SetUDDTName(nullptr); }, u"Cannot set UDDT name for binding type of ord 2"},
        {[] { TypeBinding(u"P")->SetTableName(nullptr); }, u"Cannot set table name for binding type of ord 1"},
        {[] { TQVSQLRuleBinding().SetColumnNameAsWideString(u"c"); }, u"Cannot set column name for binding type of ord 0"},
    };
    for (const auto& l_oCase : l_aCases) {
        // The error is caught by hand because its message is compared as well as its class.
        // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
        try {
            l_oCase.m_fnCall();
            ADD_FAILURE() << "no error for " << WideToUtf8(l_oCase.m_wsMessage);
        } catch (const EQVInvalidForBindingType& l_oError) {
            EXPECT_EQ(WideToUtf8(l_oError.Message()), WideToUtf8(l_oCase.m_wsMessage));
        }
    }
    // Two bindings without a kind cannot be compared: Equals raises an internal error instead of
    // answering true or false.
    try {
        TQVSQLRuleBinding().Equals(std::make_unique<TQVSQLRuleBinding>().get());
        FAIL() << "no error";
    } catch (const EQVInternalError& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"Unexpected call to SQLRuleBinding.Equals for non-UDDT, non-Column binding with ord 0.");
    }
}

TEST(RuleTest, FindBindingAndCopy) {
    auto l_oRule = std::make_unique<TQVSQLRule>();
    l_oRule->SetDefTextAsWideString(u"@x > 0");
    l_oRule->AddBinding(ColumnBinding(u"T", u"c"));
    l_oRule->AddBinding(TypeBinding(u"Phone"));
    auto l_oCopy = l_oRule->CopyCreate();
    l_oRule.reset();
    EXPECT_EQ(l_oCopy->DefTextAsWideString(), u"@x > 0");
    ASSERT_EQ(l_oCopy->Bindings().size(), 2u);
    // The binding searched for is a separate object with different case, so the match is made by
    // content. The result has to be the copy's own second binding, not the object passed in.
    EXPECT_EQ(l_oCopy->FindBinding(TypeBinding(u"phone").get()), l_oCopy->Bindings()[1].get());
    EXPECT_EQ(l_oCopy->FindBinding(ColumnBinding(u"T", u"d").get()), nullptr);
}

TEST(UDDTTest, CopyKeepsTheTable) {
    auto l_oType = std::make_unique<TQVSQLUDDT>();
    l_oType->SetSubType(ustTable);
    l_oType->SetTable(std::make_unique<TQVSQLTable>());
    // The type owns the table by now, so the column is added through the pointer that Table
    // returns.
    l_oType->Table()->AddField(std::make_unique<TQVSQLField>());
    l_oType->SetExternalClassName(u"C");
    auto l_oCopy = l_oType->CopyCreate();
    l_oType.reset();
    ASSERT_NE(l_oCopy->Table(), nullptr);
    EXPECT_EQ(l_oCopy->Table()->GetFieldCount(), 1);
    EXPECT_EQ(l_oCopy->SubType(), ustTable);
    EXPECT_EQ(l_oCopy->ExternalClassName(), u"C");
    // A type without a table is copied without one: the copy gives null and not an empty table.
    EXPECT_EQ(TQVSQLUDDT().CopyCreate()->Table(), nullptr);
}

}  // namespace
}  // namespace qv
