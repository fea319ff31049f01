// Data types, columns, tables and views, and the printing of default values.
#include <gtest/gtest.h>

#include <vector>

#include "QVKRV_DBObjects.h"
#include "QVSQLScripter.h"
#include "QVSQLUtil_Names.h"

namespace qv {
namespace {

// Builds tables, views, columns and constraints in memory and checks how they are looked up,
// compared, copied and turned into text. The builder functions return owned parts, which the tests
// mostly move into a table or view and then reach through the plain pointers it gives out. Lookups
// by name have to stay right after removals and renames, and copies have to stand on their own
// once the source is changed or freed. Where an error is expected, the test often catches it to
// compare the message too.
std::unique_ptr<TQVSQLField> Column(const WideString& p_wsName, TQVSQLVarType p_kType = dbftInteger, int p_iSize = 0) {
    auto l_oField = std::make_unique<TQVSQLField>();
    l_oField->SetNameAsWideString(p_wsName);
    l_oField->SetFieldType(p_kType);
    l_oField->SetSize(p_iSize);
    return l_oField;
}

std::unique_ptr<TQVSQLConstraint> Constraint(const WideString& p_wsName, TQVSQLConstraintType p_kType) {
    auto l_oConstraint = std::make_unique<TQVSQLConstraint>();
    l_oConstraint->SetNameAsWideString(p_wsName);
    l_oConstraint->SetConstraintType(p_kType);
    return l_oConstraint;
}

std::unique_ptr<TQVSQLTable> Table(const WideString& p_wsName) {
    auto l_oTable = std::make_unique<TQVSQLTable>();
    l_oTable->SetName(TQVSQLObjectName::CreateObjectName(p_wsName));
    return l_oTable;
}

TEST(VarTypeTest, KeywordsAndDisplayNames) {
    // Keywords are matched whatever their case, but only without an owner: int alone is a built-in
    // type, while dbo.int is taken for a user type. A word that is not in the keyword list, such
    // as sysname or date here, is no error and gives dbftUnknownOrUDDT.
    struct {
        WideString m_wsOwner, m_wsKeyword;
        TQVSQLVarType m_kType;
    } const l_aCases[] = {
        {u"", u"int", dbftInteger},
        {u"", u"INT", dbftInteger},
        {u"", u"Integer", dbftInteger},
        {u"", u"decimal", dbftDecimal},
        {u"", u"sysname", dbftUnknownOrUDDT},
        {u"dbo", u"int", dbftUnknownOrUDDT},
        {u"", u"cursor varying", dbftCursorVarying},
        {u"", u"datetime2", dbftDateTime2},
        {u"", u"date", dbftUnknownOrUDDT},
        // Folded as the comparison of names folds: a long s is an s; longer than any keyword.
        {u"", u"\u017Fmallint", dbftSmallInt},
        {u"", u"uniqueidentifiers", dbftUnknownOrUDDT},
    };
    for (const auto& l_oCase : l_aCases)
        EXPECT_EQ(StringToSQLVarType(l_oCase.m_wsOwner, l_oCase.m_wsKeyword), l_oCase.m_kType)
            << WideToUtf8(l_oCase.m_wsKeyword);
    EXPECT_EQ(SQLVarTypeToDisplayString(dbftInlineTable), u"Table (Inline)");
    // A number that has no type name gives a question mark instead of an error, and the null type
    // below does the same.
    EXPECT_EQ(SQLVarTypeToDisplayString(static_cast<TQVSQLVarType>(31)), u"?");
    EXPECT_EQ(NullTypeToString(dbntNotNull), u"NOT NULL");
    EXPECT_EQ(NullTypeToString(static_cast<TQVSQLNullType>(3)), u"?");
    // The pair has to agree in being of variable length: NVarChar goes with VarChar, but NChar
    // does not.
    EXPECT_TRUE(TQVSQLType::IsUnicodeTypeEquivalent(dbftUnicodeVarChar, dbftVarchar));
    EXPECT_FALSE(TQVSQLType::IsUnicodeTypeEquivalent(dbftUnicodeChar, dbftVarchar));
}

TEST(TypeTest, TypeTextsAndSizes) {
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    // Each row gives a type with its measures, then the text of the type and the description of
    // its size. The two treat a scale of 0 differently: precision 10 and scale 0 print as
    // Decimal(10,0) but are described as 10, whereas scale 2 shows in both. The MAX flag stands in
    // for the length, which is 0 in that row. Xml has a type text but no size description.
    struct {
        TQVSQLVarType m_kType;
        int m_iSize, m_iPrecision, m_iScale;
        bool m_bMax;
        WideString m_wsText, m_wsSize;
    } const l_aCases[] = {
        {dbftVarchar, 50, 0, 0, false, u"VarChar(50)", u"50"},
        {dbftVarchar, 0, 0, 0, true, u"VarChar(MAX)", u"MAX"},
        {dbftDecimal, 0, 10, 0, false, u"Decimal(10,0)", u"10"},
        {dbftNumeric, 0, 10, 2, false, u"Numeric(10,2)", u"10,2"},
        {dbftInteger, 0, 0, 0, false, u"Integer", u"system specified"},
        {dbftXml, 0, 0, 0, false, u"Xml", u"<unknown type>"},
    };
    for (const auto& l_oCase : l_aCases) {
        TQVSQLType l_oType;
        l_oType.SetFieldType(l_oCase.m_kType);
        l_oType.SetSize(l_oCase.m_iSize);
        l_oType.SetPrecision(l_oCase.m_iPrecision);
        l_oType.SetScale(l_oCase.m_iScale);
        l_oType.SetMaxSize(l_oCase.m_bMax);
        EXPECT_EQ(WideToUtf8(l_oType.GetFieldTypeTextWide(nullptr)), WideToUtf8(l_oCase.m_wsText));
        EXPECT_EQ(WideToUtf8(l_oType.GetSizeDescrip()), WideToUtf8(l_oCase.m_wsSize));
    }
    TQVSQLType l_oUser;
    // A user type is kept as owner and name. Without a scripter the two are joined as they are,
    // with one each part is put in brackets, and FieldTypeWideString leaves the owner out.
    l_oUser.SetFieldTypeWideString(u"dbo", u"Phone");
    EXPECT_EQ(l_oUser.GetFieldTypeTextWide(nullptr), u"dbo.Phone");
    EXPECT_EQ(l_oUser.GetFieldTypeTextWide(&l_oScripter), u"[dbo].[Phone]");
    EXPECT_EQ(l_oUser.FieldTypeWideString(), u"Phone");
    EXPECT_EQ(TQVSQLType().FieldTypeWideString(), u"Unknown or UDDT");

    // A computed column has no type text to give, and asking for one raises an error even when no
    // scripter is passed. A caller that lists columns has to test Computed first.
    TQVSQLField l_oComputed;
    l_oComputed.SetComputed(true);
    try {
        l_oComputed.GetFieldTypeTextWide(nullptr);
        FAIL() << "no error";
    } catch (const EQVInternalError& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"GetFieldTypeTextParts called for computed column");
    }
}

TEST(DefaultValueTextTest, PrintingOfValues) {
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    // The value is SQL text already, with its own quotes, prefix or parentheses, so it is printed
    // unchanged. Quoting it here would turn 'O''Brien' into a different literal. Empty text prints
    // as nothing.
    EXPECT_EQ(DefaultValueToSQLText(&l_oScripter, Variant::Wide(u"'abc'")), u"'abc'");
    EXPECT_EQ(DefaultValueToSQLText(&l_oScripter, Variant::Wide(u"'O''Brien'")), u"'O''Brien'")
        << "quotes are not doubled again";
    EXPECT_EQ(DefaultValueToSQLText(&l_oScripter, Variant::Wide(u"N'abc'")), u"N'abc'");
    EXPECT_EQ(DefaultValueToSQLText(&l_oScripter, Variant::Wide(u"(getdate())")), u"(getdate())");
    EXPECT_EQ(DefaultValueToSQLText(&l_oScripter, Variant::Wide(u"")), u"");
    // Here the value is bare text, so the quotes are added: x becomes 'x'.
    EXPECT_EQ(VariantToQuotedText(Variant::Wide(u"x")), u"'x'");
    // The limit is 30 characters. A text of exactly 30 stays whole, and one of 31 keeps its first
    // 28 followed by two dots, which makes 30 again.
    EXPECT_EQ(AbbreviateTextForMessage(WideString(30, u'a')), WideString(30, u'a'));
    EXPECT_EQ(AbbreviateTextForMessage(WideString(31, u'a')), WideString(28, u'a') + u"..");
}

TEST(TableTest, ColumnNumberingAndRemoval) {
    auto l_oTable = Table(u"T");
    l_oTable->AddField(Column(u"a"));
    l_oTable->AddField(Column(u"b"));
    l_oTable->AddField(Column(u"c"));
    // Index counts from 1 while GetField counts from 0, so the third column has index 3 and sits
    // at position 2.
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"C")->Index(), 3);
    // Columns behind the removed one move up, so c goes from 3 to 2. The number for the next
    // column is not lowered, which is why d gets 4 although it is only the third column left.
    l_oTable->RemoveField(u"B");
    EXPECT_EQ(l_oTable->GetFieldCount(), 2);
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"c")->Index(), 2);
    l_oTable->AddField(Column(u"d"));
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"d")->Index(), 4) << "a number is never given twice";
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"b"), nullptr);
    try {
        // Removing a column that is not there raises an error and leaves the list as it was,
        // unlike RemoveConstraint, which accepts an unknown name without complaint.
        l_oTable->RemoveField(u"zz");
        FAIL() << "no error";
    } catch (const EQVInternalError& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"Unable to remove field from table structure because field name not found in table");
    }
    EXPECT_EQ(l_oTable->GetFieldCount(), 3);
    // With three columns the valid positions are 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(l_oTable->GetField(3), EQVIndexOutOfBounds);
}

TEST(TableTest, ConstraintsAddedOnceByNameIgnoringCase) {
    auto l_oTable = Table(u"T");
    TQVSQLConstraint* l_oFirst = l_oTable->AddConstraint(Constraint(u"PK_T", dbctPrimaryKey));
    ASSERT_NE(l_oFirst, nullptr);
    // A refused constraint is reported (null) and freed; the sanitizer checks the latter.
    EXPECT_EQ(l_oTable->AddConstraint(Constraint(u"pk_t", dbctUnique)), nullptr);
    EXPECT_EQ(l_oTable->GetConstraintCount(), 1);
    // The constraint already in the table wins: its type is still primary key and not the unique
    // one that was refused.
    EXPECT_EQ(l_oTable->GetConstraint(0)->ConstraintType(), dbctPrimaryKey);
    l_oTable->AddConstraint(Constraint(u"CK_T", dbctCheck));
    EXPECT_EQ(l_oTable->GetConstraintByNameWide(u"CK_T"), l_oTable->GetConstraint(1));
    EXPECT_EQ(l_oTable->GetConstraintByNameWide(u"ck_t"), nullptr) << "lookup by name is exact";
    // Removal ignores case, as adding does, so ck_T removes CK_T. The lookup just above is the
    // exception and wants the exact spelling.
    l_oTable->RemoveConstraint(u"ck_T");
    EXPECT_EQ(l_oTable->GetConstraintCount(), 1) << "the last one is removed by name";
    l_oTable->RemoveConstraint(u"missing");
    EXPECT_EQ(l_oTable->GetConstraintCount(), 1);
}

// A table of thousands of columns or constraints was read in quadratic time: each lookup by
// name walked the list. Long lists are looked up through an index of their names, which must
// give what the walk gave: the first equal name ignoring case, after removals and renames too.
TEST(TableTest, LongListsAreLookedUpByNameAsAWalkWould) {
    auto l_oTable = Table(u"T");
    for (int i = 0; i < 200; ++i) {
        l_oTable->AddField(Column(u"c" + IntToWide(i)));
        ASSERT_NE(l_oTable->AddConstraint(Constraint(u"K" + IntToWide(i), dbctCheck)), nullptr);
    }
    // Names start at c0 and numbers at 1, so c150 has number 151.
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"C150")->Index(), 151);
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"c200"), nullptr);
    EXPECT_EQ(l_oTable->AddConstraint(Constraint(u"k199", dbctUnique)), nullptr) << "a name given twice";
    EXPECT_EQ(l_oTable->GetConstraintCount(), 200);

    // A removal moves the ones after it; a rename is found by its new name only.
    l_oTable->RemoveField(u"c10");
    l_oTable->AddField(Column(u"c10"));
    // c11 was the twelfth column and is now the eleventh. The new c10 went to the end, which is
    // position 199 of 200.
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"c11")->Index(), 11);
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"C10"), l_oTable->GetField(199));
    // The rename is made on the column itself, without a call to the table, so the table's lookup
    // cannot rely on being told. An index filled by the lookups above would still hold c20 and
    // miss the new name.
    l_oTable->GetFieldByNameWide(u"c20")->SetNameAsWideString(u"renamed");
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"c20"), nullptr);
    // This column began at position 20 and moved to 19 when c10 was taken out.
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"RENAMED"), l_oTable->GetField(19));
    // Once K5 is gone its name is free again, so the next line has to be accepted. A name left
    // behind in the index would refuse it.
    l_oTable->RemoveConstraint(u"k5");
    EXPECT_NE(l_oTable->AddConstraint(Constraint(u"K5", dbctCheck)), nullptr);
    // The first constraint was K0. After the rename the new name is the one that is taken, and K0
    // can be added again.
    l_oTable->GetConstraint(0)->SetNameAsWideString(u"Late");
    EXPECT_EQ(l_oTable->AddConstraint(Constraint(u"LATE", dbctCheck)), nullptr) << "a renamed constraint keeps its place";
    EXPECT_NE(l_oTable->AddConstraint(Constraint(u"K0", dbctCheck)), nullptr);

    // Two columns of one name: the first is the one found, as before.
    l_oTable->AddField(Column(u"twice"));
    // Keeps the pointer to the first of the two, to compare by identity: the names are equal
    // without case, so comparing names could not tell them apart.
    TQVSQLField* l_oFirst = l_oTable->GetField(l_oTable->GetFieldCount() - 1);
    l_oTable->AddField(Column(u"TWICE"));
    EXPECT_EQ(l_oTable->GetFieldByNameWide(u"Twice"), l_oFirst);
    // A copy looks up in its own lists.
    auto l_oCopy = l_oTable->CopyCreate();
    auto* l_pCopy = dynamic_cast<TQVSQLTable*>(l_oCopy.get());
    ASSERT_NE(l_pCopy, nullptr);
    // c150 stands at position 149 since the removal of c10, and the copy keeps that order. Both
    // pointers come from the copy, so a lookup that reached into the source's columns would fail
    // here.
    EXPECT_EQ(l_pCopy->GetFieldByNameWide(u"c150"), l_pCopy->GetField(149));
}

TEST(TableTest, AddDefaultConstraintMovesItOntoTheColumn) {
    auto l_oTable = Table(u"Orders");
    l_oTable->AddField(Column(u"Qty"));
    // Set beforehand so that the check below can see the flag being cleared when a named default
    // arrives.
    l_oTable->GetField(0)->SetUnnamedDefault(true);
    auto l_oDefault = Constraint(u"DF_Qty", dbctDefault);
    l_oDefault->SetDefaultFieldNameAsWideString(u"qty");
    l_oDefault->SetDefaultFieldValueAsWideString(u"(1)");
    // The constraint is only lent: its name and value go onto the column, it is not added to the
    // constraint list, and the test goes on using it below. The column is found ignoring case, qty
    // for Qty.
    l_oTable->AddDefaultConstraint(l_oDefault.get());
    const TQVSQLField* l_oField = l_oTable->GetField(0);
    EXPECT_EQ(l_oField->DefaultNameAsWideString(), u"DF_Qty");
    EXPECT_EQ(l_oField->DefaultValue().TextAsWide(), u"(1)");
    EXPECT_FALSE(l_oField->UnnamedDefault());
    EXPECT_EQ(l_oTable->GetConstraintCount(), 0);

    l_oDefault->SetDefaultFieldNameAsWideString(u"Missing");
    try {
        l_oTable->AddDefaultConstraint(l_oDefault.get());
        FAIL() << "no error";
    } catch (const EQVInternalError& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"Unable to find field \"Missing\" in table \"Orders\"");
    }
    // The column name is still Missing here, yet the error is about the type. The type is
    // therefore checked before the column is searched for.
    l_oDefault->SetConstraintType(dbctCheck);
    try {
        l_oTable->AddDefaultConstraint(l_oDefault.get());
        FAIL() << "no error";
    } catch (const EQVInternalError& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"Unable to add default constraint to table structure because it was the wrong type");
    }
}

TEST(TableTest, EqualityLooksAtBothSides) {
    auto l_oWide = Table(u"T");
    l_oWide->AddField(Column(u"a"));
    l_oWide->AddField(Column(u"b"));
    auto l_oNarrow = Table(u"T");
    // The single column of the narrow table also exists in the wide one, so comparing only the
    // columns of one side would call them equal in one of the two directions.
    l_oNarrow->AddField(Column(u"A"));
    // A column only one table has makes them differ, whichever side it is on.
    EXPECT_FALSE(l_oWide->Equals(l_oNarrow.get()));
    EXPECT_FALSE(l_oNarrow->Equals(l_oWide.get()));
    l_oNarrow->AddField(Column(u"B"));
    EXPECT_TRUE(l_oWide->Equals(l_oNarrow.get())) << "column names ignore case";
    // The names still match at this point, so the size, 4 against 0, is what makes the tables
    // differ.
    l_oNarrow->GetField(1)->SetSize(4);
    EXPECT_FALSE(l_oWide->Equals(l_oNarrow.get()));
}

TEST(TableTest, FunctionDepsOfComputedColumns) {
    auto l_oTable = Table(u"T");
    auto l_oComputed = Column(u"Total");
    l_oComputed->SetComputed(true);
    // The names to be found are the two followed by an opening parenthesis. The bracketed names
    // are columns and have to stay out of the list, and so does the ordinary column added below.
    l_oComputed->SetComputedTextAsWideString(u"isnull([a],0) + dbo_f([b])");
    l_oTable->AddField(std::move(l_oComputed));
    l_oTable->AddField(Column(u"a"));
    TQVStringList l_oFunctions;
    l_oTable->GetFunctionDeps(l_oFunctions);
    ASSERT_EQ(l_oFunctions.Count(), 2);
    // The functions are listed in the order in which they occur in the expression.
    EXPECT_EQ(l_oFunctions.GetWideString(0), u"isnull");
    EXPECT_EQ(l_oFunctions.GetWideString(1), u"dbo_f");
    // The simple form drops brackets and blanks but keeps the parentheses of the calls.
    EXPECT_EQ(l_oTable->GetField(0)->ComputedSimpleTextAsWideString(), u"isnull(a,0)+dbo_f(b)");
}

// Builds a property that describes the table dbo.Orders. The setters take SQL literals, so each
// text is passed with its quotes and N prefix, and the value has to be passed in that form too.
// The level names are fixed, so properties built here differ only in their value.
std::unique_ptr<TQVSQLExtendedProperty> Description(const WideString& p_wsValue) {
    auto l_oProp = std::make_unique<TQVSQLExtendedProperty>();
    l_oProp->SetNameAsEscaped(u"N'MS_Description'");
    l_oProp->SetValueAsEscaped(p_wsValue);
    l_oProp->SetLevel0TypeAsEscaped(u"N'SCHEMA'");
    l_oProp->SetLevel0NameAsEscaped(u"N'dbo'");
    l_oProp->SetLevel1TypeAsEscaped(u"N'TABLE'");
    l_oProp->SetLevel1NameAsEscaped(u"N'Orders'");
    return l_oProp;
}

// A table with a primary key, a foreign key ON DELETE SET NULL, a CHECK, a computed column
// and extended properties survives a deep copy whose source is freed.
TEST(TableTest, DeepCopyOfAFullTableComparesEqual) {
    auto l_oSource = Table(u"Orders");
    l_oSource->Name()->SetOwnerNameAsWideString(u"dbo");
    l_oSource->AddProperty(Description(u"N'Orders'"));
    auto l_oId = Column(u"Id");
    l_oId->SetIdentity(true);
    // Seed and increment differ from the usual 1, so a copy that fell back to 1 for either of them
    // would be noticed.
    l_oId->SetIdentitySeed(u"1000");
    l_oId->SetIdentityIncrement(u"5");
    l_oId->SetNullType(dbntNotNull);
    l_oId->AddProperty(Description(u"N'Key'"));
    l_oSource->AddField(std::move(l_oId));
    auto l_oName = Column(u"Name", dbftUnicodeVarChar, 40);
    l_oName->SetCollateTypeAsWideString(u"Latin1_General_CI_AS");
    l_oName->SetDefaultValue(Variant::Wide(u"('x')"));
    l_oSource->AddField(std::move(l_oName));
    l_oSource->AddField(Column(u"CustomerId"));
    auto l_oTotal = Column(u"Total");
    l_oTotal->SetComputed(true);
    l_oTotal->SetComputedTextAsWideString(u"([Id]*(2))");
    l_oSource->AddField(std::move(l_oTotal));

    // A constraint is filled before it is moved into the table, because the local pointer is empty
    // afterwards.
    auto l_oPK = Constraint(u"PK_Orders", dbctPrimaryKey);
    l_oPK->SetClustered(true);
    l_oPK->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"Id", dbsoAscending));
    l_oSource->AddConstraint(std::move(l_oPK));
    auto l_oFK = Constraint(u"FK_Orders_Customers", dbctForeignKey);
    l_oFK->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"CustomerId", dbsoNone));
    l_oFK->AddForeignFieldNameWide(u"Id");
    l_oFK->SetReferenceObjectName(TQVSQLObjectName::CreateObjectName(u"Customers"));
    l_oFK->SetOnDeleteCascadeAction(dbcaSetNull);
    l_oSource->AddConstraint(std::move(l_oFK));
    auto l_oCheck = Constraint(u"CK_Orders_Id", dbctCheck);
    l_oCheck->SetDefTextAsWideString(u"([Id]>(0))");
    l_oSource->AddConstraint(std::move(l_oCheck));
    l_oSource->AddIndex(std::make_unique<TQVSQLFullTextIndex>());

    // Two copies are taken because the source is about to be freed and something must remain to
    // compare with. Two copies that had both lost the same part would still compare equal, so the
    // checks further down also read single values against literals.
    std::unique_ptr<TQVSQLTable> l_oCopy = l_oSource->CopyCreate();
    auto l_oReference = l_oSource->CopyCreate();
    l_oSource.reset();

    EXPECT_TRUE(l_oCopy->Equals(l_oReference.get()));
    // Asked in both directions, since a part that only one side has may show in just one of them.
    EXPECT_TRUE(l_oReference->Equals(l_oCopy.get()));
    EXPECT_TRUE(l_oCopy->IsPropertyListEqual(l_oReference.get()));
    EXPECT_TRUE(l_oCopy->Name()->Equals(l_oReference->Name()));
    ASSERT_EQ(l_oCopy->GetConstraintCount(), 3);
    for (int l_i = 0; l_i < 3; ++l_i)
        EXPECT_TRUE(l_oCopy->GetConstraint(l_i)->Equals(l_oReference->GetConstraint(l_i))) << l_i;
    const TQVSQLConstraint* l_oCopiedFK = l_oCopy->GetConstraintByNameWide(u"FK_Orders_Customers");
    ASSERT_NE(l_oCopiedFK, nullptr);
    // Only the delete action was set, so the text has no ON UPDATE part.
    EXPECT_EQ(l_oCopiedFK->CascadeOptionsDefinitionAsWideString(), u"ON DELETE SET NULL");
    EXPECT_EQ(l_oCopiedFK->GetReferenceObjectName()->ObjectNameAsWideString(), u"Customers");

    const TQVSQLField* l_oCopiedId = l_oCopy->GetFieldByNameWide(u"id");
    EXPECT_TRUE(l_oCopiedId->Identity());
    EXPECT_EQ(l_oCopiedId->IdentitySeed(), u"1000");
    EXPECT_EQ(l_oCopiedId->IdentityIncrement(), u"5");
    // The column's property has its own list, apart from the table's, which was compared above.
    EXPECT_TRUE(l_oCopiedId->IsPropertyListEqual(l_oReference->GetField(0)));
    EXPECT_EQ(l_oCopy->GetFieldByNameWide(u"Name")->CollateTypeAsWideString(), u"Latin1_General_CI_AS");
    EXPECT_EQ(l_oCopy->GetFieldByNameWide(u"Name")->DefaultValue().TextAsWide(), u"('x')");
    // The simple form of ([Id]*(2)) loses the brackets and also the parentheses around the lone
    // number.
    EXPECT_EQ(l_oCopy->GetFieldByNameWide(u"Total")->ComputedSimpleTextAsWideString(), u"(Id*2)");
    ASSERT_EQ(l_oCopy->GetIndexCount(), 1);
    EXPECT_TRUE(l_oCopy->GetIndex(0)->Equals(l_oReference->GetIndex(0)));
    // The source had four columns, so the next one is number 5. The copy has to take over the
    // count as well as the columns, or it would start numbering again.
    l_oCopy->AddField(Column(u"Later"));
    EXPECT_EQ(l_oCopy->GetFieldByNameWide(u"Later")->Index(), 5) << "the numbering goes on";
}

// The texts and lists few tables have are kept apart from the table: each reads back as set,
// copies with the table, and emptying one leaves the others. Assign takes the source's texts
// and statements in place of its own, and adds copies of its indexes to those already there.
TEST(TableTest, RarePartsAreSetCopiedAndCleared) {
    auto l_oSource = Table(u"Orders");
    l_oSource->SetDeviceAsWideString(u"PRIMARY");
    l_oSource->SetTextImageDeviceAsWideString(u"TEXTS");
    l_oSource->SetPartitionColumn(u"OrderDate");
    l_oSource->SetTableOptions(u"MEMORY_OPTIMIZED = ON");
    l_oSource->SetUnreadClause(u"an unread clause");
    l_oSource->AddStatement(u"CREATE STATISTICS s ON dbo.Orders (Id)", false);
    l_oSource->AddIndex(std::make_unique<TQVSQLFullTextIndex>());

    const auto l_oCopy = l_oSource->CopyCreate();
    // The source is changed after the copy was made. The copy still has to read TEXTS and
    // OrderDate below, which shows that it does not share these texts, and the other texts of the
    // source have to stay.
    l_oSource->SetTextImageDeviceAsWideString(u"");
    l_oSource->SetPartitionColumn(u"");
    EXPECT_EQ(l_oSource->TextImageDeviceAsWideString(), u"");
    EXPECT_EQ(l_oSource->TableOptions(), u"MEMORY_OPTIMIZED = ON");
    EXPECT_EQ(l_oCopy->DeviceAsWideString(), u"PRIMARY");
    EXPECT_EQ(l_oCopy->TextImageDeviceAsWideString(), u"TEXTS");
    EXPECT_EQ(l_oCopy->PartitionColumn(), u"OrderDate");
    EXPECT_EQ(l_oCopy->UnreadClause(), u"an unread clause");
    ASSERT_EQ(l_oCopy->Statements().size(), 1U);
    EXPECT_EQ(l_oCopy->Statements()[0].m_wsText, u"CREATE STATISTICS s ON dbo.Orders (Id)");
    ASSERT_EQ(l_oCopy->GetIndexCount(), 1);
    // The pointers differ, so the index was copied and not shared. With a shared one, two tables
    // would hold the same object.
    EXPECT_NE(l_oCopy->GetIndex(0), l_oSource->GetIndex(0));

    // A table of none of them, assigned over the copy, empties its texts and statements.
    TQVSQLTable l_oPlain;
    // The plain table has no indexes to add and Assign removes none, so the count stays at 1 while
    // the texts become empty.
    l_oCopy->Assign(&l_oPlain);
    EXPECT_EQ(l_oCopy->DeviceAsWideString(), u"");
    EXPECT_EQ(l_oCopy->TextImageDeviceAsWideString(), u"");
    EXPECT_EQ(l_oCopy->TableOptions(), u"");
    EXPECT_TRUE(l_oCopy->Statements().empty());
    EXPECT_EQ(l_oCopy->GetIndexCount(), 1);
    l_oCopy->Assign(l_oSource.get());
    // The one index of the source joins the one already there: 1 + 1 = 2. Assigning the same
    // source again would therefore add another.
    EXPECT_EQ(l_oCopy->GetIndexCount(), 2);
    EXPECT_EQ(l_oCopy->UnreadClause(), u"an unread clause");
    // This text was cleared in the source above, so the assignment brings over the empty value and
    // not the earlier TEXTS.
    EXPECT_EQ(l_oCopy->TextImageDeviceAsWideString(), u"");
}

// The IDENTITY texts share one group with a column's other rare parts: each part is cleared
// alone, leaving the others, a copy keeps them all after the source is freed, and with every
// part cleared the column reads as one that never had them.
TEST(ColumnTest, IdentityTextsShareTheRarePartsGroup) {
    // Pairs the setter and getter of one text as member pointers, so that the loops below treat
    // all the parts alike. A further text of this kind needs only a row in the table.
    struct TPart {
        const char* m_sName;
        void (TQVSQLField::*m_pSet)(const WideString&);
        const WideString& (TQVSQLField::*m_pGet)() const;
        WideString m_wsValue;
    };
    // The seed does not fit in 32 bits; it is kept as text and has to come back digit for digit.
    const TPart l_aParts[] = {
        {"seed", &TQVSQLField::SetIdentitySeed, &TQVSQLField::IdentitySeed, u"1000000000000"},
        {"increment", &TQVSQLField::SetIdentityIncrement, &TQVSQLField::IdentityIncrement, u"1"},
        {"collation", &TQVSQLField::SetCollateTypeAsWideString, &TQVSQLField::CollateTypeAsWideString,
         u"Latin1_General_CI_AS"},
        {"clauses", &TQVSQLField::SetColumnClausesText, &TQVSQLField::ColumnClausesText, u"SPARSE"},
    };
    // Each pass clears a different part after setting all of them, so every part is once the empty
    // one among filled neighbours.
    for (const TPart& l_oCleared : l_aParts) {
        auto l_oSource = Column(u"Id");
        for (const TPart& l_oPart : l_aParts)
            (l_oSource.get()->*l_oPart.m_pSet)(l_oPart.m_wsValue);
        (l_oSource.get()->*l_oCleared.m_pSet)(u"");
        const auto l_oCopy = l_oSource->CopyCreate();
        l_oSource.reset();
        // The cleared part is recognised by its address in the array. Both loops therefore have to
        // take the rows by reference; with copies the addresses would never match.
        for (const TPart& l_oPart : l_aParts)
            EXPECT_EQ((l_oCopy.get()->*l_oPart.m_pGet)(), &l_oPart == &l_oCleared ? u"" : l_oPart.m_wsValue)
                << l_oPart.m_sName << " with " << l_oCleared.m_sName << " cleared";
        // Clears the parts one after another, including the one that is empty already, which must
        // do no harm.
        for (const TPart& l_oPart : l_aParts)
            (l_oCopy.get()->*l_oPart.m_pSet)(u"");
        for (const TPart& l_oPart : l_aParts)
            EXPECT_EQ((l_oCopy.get()->*l_oPart.m_pGet)(), u"") << l_oPart.m_sName;
        EXPECT_EQ(l_oCopy->ComputedFieldDefn().ColumnDefText(), u"");
    }
}

TEST(TableTypeTest, CopyAndEquality) {
    // A new table type already has its field type and an empty table, so nothing is set up before
    // the first column is added.
    TQVSQLTableType l_oType;
    EXPECT_EQ(l_oType.FieldType(), dbftTable);
    l_oType.Table()->AddField(Column(u"x"));
    auto l_oCopy = l_oType.CopyCreate();
    EXPECT_TRUE(l_oCopy->Equals(&l_oType));
    // Only the copy gets a second column. That makes the two unequal and shows in the source's
    // count, still 1, that the tables are separate.
    l_oCopy->Table()->AddField(Column(u"y"));
    EXPECT_FALSE(l_oCopy->Equals(&l_oType));
    EXPECT_EQ(l_oType.Table()->GetFieldCount(), 1) << "the copy has its own table";
    // Compared with an object of another class the answer is false, not an error.
    EXPECT_FALSE(l_oType.Equals(Column(u"x").get()));
}

// Builds a reference without an alias. A new reference already has a name object, so the parts are
// written into it directly and an empty owner stays empty.
std::unique_ptr<TQVSQLAliasedTableRef> Ref(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oRef = std::make_unique<TQVSQLAliasedTableRef>();
    l_oRef->TableObjectName()->SetOwnerNameAsWideString(p_wsOwner);
    l_oRef->TableObjectName()->SetObjectNameAsWideString(p_wsObject);
    return l_oRef;
}

TEST(ViewTest, TableReferencesLeaveOutTheOwnCTE) {
    TQVSQLView l_oView;
    // From here on the name Recent means the view's own common table expression. A reference to
    // it, in whatever case, is refused with null, because it does not name a table outside the
    // view.
    l_oView.EditCTE().SetName(u"Recent");
    EXPECT_EQ(l_oView.AddAliasedTableRef(Ref(u"", u"recent")), nullptr);
    EXPECT_NE(l_oView.AddAliasedTableRef(Ref(u"dbo", u"Orders")), nullptr);
    EXPECT_EQ(l_oView.GetAliasedTableRefCount(), 1);
    EXPECT_FALSE(l_oView.RefsOnlySysTables());

    TQVSQLView l_oSys;
    // With no references at all the answer is false. Code that only looks for a reference to some
    // other table would say true here.
    EXPECT_FALSE(l_oSys.RefsOnlySysTables()) << "no references";
    // DTProperties counts as a system table whatever its case, and as the only reference it makes
    // the answer true.
    l_oSys.AddAliasedTableRef(Ref(u"dbo", u"DTProperties"));
    EXPECT_TRUE(l_oSys.RefsOnlySysTables());
    EXPECT_EQ(l_oSys.TypeNameForSQLText(), u"VIEW");
    EXPECT_EQ(Table(u"x")->TypeNameForSQLText(), u"TABLE");
}

TEST(ViewTest, CopyKeepsReferencesOptionsAndCTE) {
    auto l_oView = std::make_unique<TQVSQLView>();
    l_oView->SetName(TQVSQLObjectName::CreateObjectName(u"V"));
    // EditCTE gives access for writing, while the checks on the copy read through CTE.
    l_oView->EditCTE().SetName(u"C");
    l_oView->EditCTE().Columns().Add(u"a");
    auto l_oRef = Ref(u"", u"Orders");
    l_oRef->SetAlias(u"o");
    l_oView->AddAliasedTableRef(std::move(l_oRef));
    TQVSQLViewWithOptions l_kOptions;
    // Encrypted has no setter call in this test: the copy's answer comes from this option.
    l_kOptions.set(dbvoEncryption);
    l_oView->SetWithOptions(l_kOptions);
    l_oView->SetWithCheckOption(true);
    l_oView->SetTokenTextAsWideString(u"SELECT * FROM Orders o");
    // A view can hold constraints as a table does, here an index, and they have to be copied along
    // with its own parts.
    l_oView->AddConstraint(Constraint(u"IX_V", dbctIndex));
    auto l_oCopy = l_oView->CopyCreate();
    l_oView.reset();
    EXPECT_TRUE(l_oCopy->Encrypted());
    EXPECT_TRUE(l_oCopy->WithCheckOption());
    EXPECT_EQ(l_oCopy->CTE().Name(), u"C");
    EXPECT_EQ(l_oCopy->CTE().Columns().GetWideString(0), u"a");
    ASSERT_EQ(l_oCopy->GetAliasedTableRefCount(), 1);
    EXPECT_EQ(l_oCopy->GetAliasedTableRef(0)->Alias(), u"o");
    EXPECT_EQ(l_oCopy->GetConstraintCount(), 1);
    EXPECT_EQ(l_oCopy->TokenTextAsWideString(), u"SELECT * FROM Orders o");
}

// A view without a common table expression, assigned over one with, leaves none behind: its
// name no longer keeps references out, and a copy of it has none either.
// Aliases that repeat from reference to reference share a text: each reference still reads
// its own alias, after the others are given other aliases or freed, and in a copy.
TEST(ViewTest, EachTableReferenceKeepsItsOwnAlias) {
    // The list mixes repeats with texts that stand alone: t is at 0, 3 and 8, v at 1 and 5, and
    // there are an empty alias, one of 40 characters and one outside ASCII. The expected values
    // are read from this array by position, so its order matters.
    const WideString l_awsAliases[] = {u"t", u"v", u"", u"t", u"w", u"v", WideString(40, u'a'), u"\u00e4", u"t"};
    std::vector<std::unique_ptr<TQVSQLAliasedTableRef>> l_aoRefs;
    for (const WideString& l_wsAlias : l_awsAliases) {
        l_aoRefs.push_back(Ref(u"dbo", u"Orders"));
        l_aoRefs.back()->SetAlias(l_wsAlias);
    }
    // Position 5 has the same alias v, and it has to keep it when this one becomes x.
    l_aoRefs[1]->SetAlias(u"x");
    TQVSQLAliasedTableRef l_oCopy;
    // The long alias is copied and its source freed at once, so the copy must hold the text in its
    // own right. Position 6 of the vector is null from here on, and the loop passes over it.
    l_oCopy.Assign(l_aoRefs[6].get());
    l_aoRefs[6].reset();
    EXPECT_EQ(l_oCopy.Alias(), WideString(40, u'a'));
    EXPECT_EQ(l_oCopy.TableObjectName()->ObjectNameAsWideString(), u"Orders");
    for (std::size_t i = 0; i < l_aoRefs.size(); ++i)
        if (l_aoRefs[i]) {
            EXPECT_EQ(l_aoRefs[i]->Alias(), i == 1 ? WideString(u"x") : l_awsAliases[i]) << i;
        }
    l_oCopy.SetAlias(u"");
    EXPECT_EQ(l_oCopy.Alias(), u"");
}

TEST(ViewTest, AssignOfAViewWithoutCTEClearsIt) {
    TQVSQLView l_oView;
    l_oView.EditCTE().SetName(u"Recent");
    l_oView.EditCTE().Columns().Add(u"a");
    // Constant, so the assignment can only read from it. Its expression was never edited, and that
    // state has to replace the name and columns set above.
    const TQVSQLView l_oPlain;
    l_oView.Assign(&l_oPlain);
    EXPECT_EQ(l_oView.CTE().Name(), u"");
    EXPECT_EQ(l_oView.CTE().Columns().Count(), 0);
    // The same reference would be refused while the expression was called Recent; with the name
    // gone it is an ordinary table.
    EXPECT_NE(l_oView.AddAliasedTableRef(Ref(u"", u"Recent")), nullptr);
    EXPECT_EQ(l_oView.CopyCreate()->CTE().Name(), u"");
}

TEST(SQLUtilNamesTest, NameTests) {
    // The whole name has to match, ignoring case: a trailing 2 makes it another name, and empty
    // text matches nothing.
    EXPECT_TRUE(IsDtPropertiesName(u"DtProperties"));
    EXPECT_FALSE(IsDtPropertiesName(u"dtproperties2"));
    EXPECT_TRUE(IsIsNullName(u"ISNULL"));
    EXPECT_FALSE(IsIsNullName(u""));
}

}  // namespace
}  // namespace qv
