// One compared side: pairing of drops with creates, sort keys, pending extended properties
// and their targets, dependencies, copies, and the comparison of database-level parts.
#include <gtest/gtest.h>

#include "QVKRV_Classes.h"

namespace qv {
namespace {

// The owner goes in through its own setter, so a case can pass an empty owner and a spelled-out
// u"dbo" as two different inputs. Several tests depend on that difference, because they check
// where the two must be treated as the same owner.
std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
    oName->SetOwnerNameAsWideString(p_wsOwner);
    return oName;
}

// The structure takes ownership of the operation and the bare pointer handed back is used for
// identity checks, so it must not be used after that operation is removed from the list. p_oObject
// is passed on as a plain reference; left null, it makes an operation that has a name but no
// schema object behind it.
TScriptOperation* AddOp(TDBStructure& p_oDB, TScriptOperationType p_kType, TScriptOperationTargetType p_kTarget,
                        const WideString& p_wsOwner, const WideString& p_wsObject,
                        TQVSQLBaseObject* p_oObject = nullptr) {
    auto oOp = std::make_unique<TScriptOperation>();
    oOp->SetOperationType(p_kType);
    oOp->SetOperationTargetType(p_kTarget);
    oOp->SetObjectName(Name(p_wsOwner, p_wsObject));
    oOp->SetScriptedObjectRef(p_oObject);
    return p_oDB.AddOperation(std::move(oOp));
}

// Ownership moves into the structure. The returned pointer is what the tests use as the table's
// identity, for example to tell dbo.T from sales.T.
TQVSQLTable* AddTable(TDBStructure& p_oDB, const WideString& p_wsOwner, const WideString& p_wsName) {
    auto oTable = std::make_unique<TQVSQLTable>();
    oTable->SetName(Name(p_wsOwner, p_wsName));
    return p_oDB.AddTable(std::move(oTable));
}

// ---- drops and creates --------------------------------------------------------------------------

struct TOpRow {
    TScriptOperationType m_kType;
    TScriptOperationTargetType m_kTarget;
    // An empty string stands for a statement that names no owner.
    const char16_t* m_wsOwner;
    const char16_t* m_wsObject;
};
// An operation expected to survive the pairing. The owner is left out because the cases tell the
// survivors apart by type, object name and status.
struct TLeftRow {
    TScriptOperationType m_kType;
    const char16_t* m_wsObject;
    // In the cases below a create that found its drop ends as dstDropped, a create without one as
    // dstNotDropped, and a drop that stays in the list keeps dstUndefined.
    TDroppedStatusType m_kStatus;
};
struct TPairingCase {
    const char* m_sWhy;
    std::vector<TOpRow> m_aScript;
    // The complete list in its final order, not a selection: the test also compares the number of
    // operations.
    std::vector<TLeftRow> m_aLeft;
};

class AssociateDropsAndCreates : public testing::TestWithParam<TPairingCase> {};

// The script is replayed into an empty structure, paired once, and the remaining list is compared
// position by position. Since paired drops are taken out, position i refers to the shortened list:
// a drop and create of T leave the create at position 0.
TEST_P(AssociateDropsAndCreates, PairsAndRemovesDrops) {
    TDBStructure oDB;
    for (const TOpRow& r : GetParam().m_aScript)
        AddOp(oDB, r.m_kType, r.m_kTarget, r.m_wsOwner, r.m_wsObject);
    oDB.AssociateDropsAndCreates();
    const std::vector<TLeftRow>& aLeft = GetParam().m_aLeft;
    // This has to stop the test on a mismatch, because the loop below reads one operation for each
    // expected row and an index past the end throws.
    ASSERT_EQ(oDB.GetOperationCount(), static_cast<int>(aLeft.size()));
    for (std::size_t i = 0; i < aLeft.size(); ++i) {
        SCOPED_TRACE(i);
        const TScriptOperation* oOp = oDB.GetOperation(static_cast<int>(i));
        EXPECT_EQ(oOp->OperationType(), aLeft[i].m_kType);
        EXPECT_EQ(oOp->SQLObjectName()->ObjectNameAsWideString(), aLeft[i].m_wsObject);
        EXPECT_EQ(oOp->DroppedStatus(), aLeft[i].m_kStatus);
    }
}

// Together the cases fix the matching rule: the drop comes before the create, both have the same
// target type, owners agree with an empty owner counting as dbo, and letter case is ignored. Two
// of them pull against each other. Two drops of P before one create leave no drop behind, yet two
// drops of T before two creates must mark both creates dstDropped. A create that took every
// earlier drop at once would satisfy the first and leave the second create of T at dstNotDropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssociateDropsAndCreates,
    testing::Values(
        TPairingCase{"drop then create pairs",
                     {{soDrop, sotTable, u"", u"T"}, {soCreate, sotTable, u"", u"T"}},
                     {{soCreate, u"T", dstDropped}}},
        TPairingCase{"create then drop does not pair",
                     {{soCreate, sotTable, u"", u"T"}, {soDrop, sotTable, u"", u"T"}},
                     {{soCreate, u"T", dstNotDropped}, {soDrop, u"T", dstUndefined}}},
        TPairingCase{"dbo and no owner, case differs",
                     {{soDrop, sotTable, u"dbo", u"T"}, {soCreate, sotTable, u"", u"t"}},
                     {{soCreate, u"t", dstDropped}}},
        TPairingCase{"another owner does not pair",
                     {{soDrop, sotTable, u"x", u"T"}, {soCreate, sotTable, u"", u"T"}},
                     {{soDrop, u"T", dstUndefined}, {soCreate, u"T", dstNotDropped}}},
        TPairingCase{"each create takes one drop, oldest first",
                     {{soDrop, sotTable, u"", u"T"},
                      {soDrop, sotTable, u"", u"T"},
                      {soCreate, sotTable, u"", u"T"},
                      {soCreate, sotTable, u"", u"T"}},
                     {{soCreate, u"T", dstDropped}, {soCreate, u"T", dstDropped}}},
        TPairingCase{"a second drop before the create belongs to it",  // drop list, then guarded drop + CREATE
                     {{soDrop, sotProcedure, u"dbo", u"P"},
                      {soCreate, sotTable, u"", u"T"},
                      {soDrop, sotProcedure, u"", u"p"},
                      {soCreate, sotProcedure, u"", u"P"}},
                     {{soCreate, u"T", dstNotDropped}, {soCreate, u"P", dstDropped}}},
        TPairingCase{"a drop of another kind keeps both",  // DROP VIEW X; CREATE PROCEDURE X
                     {{soDrop, sotView, u"", u"X"}, {soCreate, sotProcedure, u"", u"X"}},
                     {{soDrop, u"X", dstUndefined}, {soCreate, u"X", dstNotDropped}}},
        TPairingCase{"a drop list in another order than the creates",
                     {{soDrop, sotTable, u"", u"B"},
                      {soDrop, sotProcedure, u"", u"A"},
                      {soDrop, sotTable, u"", u"A"},
                      {soCreate, sotTable, u"", u"a"},
                      {soCreate, sotProcedure, u"dbo", u"A"},
                      {soCreate, sotTable, u"", u"B"}},
                     {{soCreate, u"a", dstDropped}, {soCreate, u"A", dstDropped}, {soCreate, u"B", dstDropped}}},
        TPairingCase{"unpaired drops stay where they were",
                     {{soDrop, sotTable, u"", u"A"},
                      {soDrop, sotTable, u"", u"B"},
                      {soCreate, sotTable, u"", u"B"},
                      {soDrop, sotTable, u"", u"C"}},
                     {{soDrop, u"A", dstUndefined}, {soCreate, u"B", dstDropped}, {soDrop, u"C", dstUndefined}}}));

// The table belongs to sales, while its operations name no owner, dbo and x. Each of them is still
// found through the table, so these lookups go by the object part of the name without regard to
// case.
TEST(DBStructureOperations, LookupsAndRemovalByObject) {
    TDBStructure oDB;
    TQVSQLTable* oTable = AddTable(oDB, u"sales", u"Orders");
    TScriptOperation* oDrop = AddOp(oDB, soDrop, sotTable, u"", u"ORDERS");
    TScriptOperation* oFirst = AddOp(oDB, soCreate, sotTable, u"dbo", u"orders", oTable);
    TScriptOperation* oLast = AddOp(oDB, soCreate, sotTable, u"x", u"Orders", oTable);
    EXPECT_TRUE(oDB.OperationAdded());
    // The last argument picks the end to search from: true gives the first matching create, false
    // the last one.
    EXPECT_EQ(oDB.GetOperationForObject(oTable, soCreate, true), oFirst);  // owners not compared
    EXPECT_EQ(oDB.GetOperationForObject(oTable, soCreate, false), oLast);
    EXPECT_EQ(oDB.GetOperationForObject(oTable, soDrop, false), oDrop);
    EXPECT_EQ(oDB.GetOperationForObject(nullptr, soCreate, true), nullptr);
    EXPECT_EQ(oDB.GetLastOperation(), oLast);

    // The drop was added without an object reference, so it can be found by name alone. Its
    // removal moves the first create from position 1 to 0.
    oDB.RemoveDropForObject(oTable);
    ASSERT_EQ(oDB.GetOperationCount(), 2);
    EXPECT_EQ(oDB.GetOperation(0), oFirst);
    oDB.RemoveLastOperation();
    EXPECT_EQ(oDB.GetLastOperation(), oFirst);
    oDB.RemoveLastOperation();
    // The list is empty by now. The two accessors report that differently: asking for the last
    // operation has its own exception, while asking by position is an ordinary range error.
    EXPECT_THROW(oDB.GetLastOperation(), EQVInvalidForEmptyList);
    EXPECT_THROW(oDB.GetOperation(0), EQVIndexOutOfBounds);
}

// Here the object pointer decides, not the name: dbo.T and sales.T share an object part and must
// not be confused. The steps mix lookups with changes to the list, so an answer remembered from an
// earlier lookup has to follow additions, removals, shifted positions and a changed reference.
TEST(DBStructureOperations, CreateOperationOfAnObjectByIdentity) {
    TDBStructure oDB;
    TQVSQLTable* oDbo = AddTable(oDB, u"dbo", u"T");
    TQVSQLTable* oSales = AddTable(oDB, u"sales", u"T");
    // This drop refers to the same table and stands ahead of its create, so a lookup that forgot
    // to check the operation type would return it.
    AddOp(oDB, soDrop, sotTable, u"", u"T", oDbo);
    TScriptOperation* oDboCreate = AddOp(oDB, soCreate, sotTable, u"dbo", u"T", oDbo);
    EXPECT_EQ(oDB.GetCreateOperationOf(oDbo), oDboCreate);
    EXPECT_EQ(oDB.GetCreateOperationOf(oSales), nullptr);
    EXPECT_EQ(oDB.GetCreateOperationOf(nullptr), nullptr);

    TScriptOperation* oSalesCreate = AddOp(oDB, soCreate, sotTable, u"sales", u"T", oSales);
    AddOp(oDB, soCreate, sotTable, u"dbo", u"T", oDbo);
    EXPECT_EQ(oDB.GetCreateOperationOf(oSales), oSalesCreate) << "added after the first lookup";
    EXPECT_EQ(oDB.GetCreateOperationOf(oDbo), oDboCreate) << "the first of two";

    oDB.AssociateDropsAndCreates();  // removes the drop: positions move
    EXPECT_EQ(oDB.GetCreateOperationOf(oDbo), oDboCreate);
    // After the pairing three creates are left: dbo, sales, dbo. Two removals take the second dbo
    // create and the sales create, which leaves oDboCreate in place and sales.T without a create.
    oDB.RemoveLastOperation();
    oDB.RemoveLastOperation();
    EXPECT_EQ(oDB.GetCreateOperationOf(oSales), nullptr);
    // The pointer is assigned anew because the operation it referred to was removed above.
    oSalesCreate = AddOp(oDB, soCreate, sotTable, u"sales", u"T", oSales);
    EXPECT_EQ(oDB.GetCreateOperationOf(oSales), oSalesCreate);
    // Neither the length nor the order of the list changes here, so a lookup that watches just
    // those would still return the old operation.
    oDboCreate->SetScriptedObjectRef(nullptr);
    EXPECT_EQ(oDB.GetCreateOperationOf(oDbo), nullptr);
}

// A key is the class name of the scripted object, or (NONE) without one, then a separator, the
// owner and the object name, all in upper case. The name is trimmed and an empty owner becomes
// DBO, so " Orders\t" without an owner and DBO.orders both give TQVSQLTABLE_|_DBO.ORDERS, and
// three operations yield two entries.
TEST(DBStructureOperations, SortedScriptObjectListHasOneKeyPerObject) {
    TDBStructure oDB;
    TQVSQLTable* oTable = AddTable(oDB, u"", u"Orders");
    AddOp(oDB, soCreate, sotTable, u"", u" Orders\t", oTable);
    AddOp(oDB, soCreate, sotTable, u"DBO", u"orders", oTable);
    AddOp(oDB, soDrop, sotView, u"sales", u"V");
    TQVStringList oList;
    oDB.GetSortedScriptObjectList(oList);
    ASSERT_EQ(oList.Count(), 2);
    EXPECT_EQ(oList.WideStrings(0), u"(NONE)_|_SALES.V");
    // The object slot carries the operation's position in the list, cast to a pointer. It is a
    // number and must not be dereferenced: 2 is the view's drop, the third operation added.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(oList.Objects(0)), 2);
    EXPECT_EQ(oList.WideStrings(1), u"TQVSQLTABLE_|_DBO.ORDERS");
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(oList.Objects(1)), 0);  // the first one is kept
}

// ---- extended properties ---------------------------------------------------------------------

std::unique_ptr<TQVSQLExtendedProperty> Prop(const std::vector<const char16_t*>& p_awsLevels,
                                             const char16_t* p_wsValue = u"N'x'") {
    // The levels come as a flat list of type and name pairs, level 0 first, written as they stand
    // in a script with N and quotes. Every property made here has the same name, so two of them
    // differ by levels and value alone.
    auto oProp = std::make_unique<TQVSQLExtendedProperty>();
    oProp->SetNameAsEscaped(u"N'MS_Description'");
    oProp->SetValueAsEscaped(p_wsValue);
    // Positions past the end of the list become empty strings. {N'SCHEMA', N'dbo'} fills level 0
    // and leaves levels 1 and 2 empty, and an empty list gives a property of the database itself.
    auto Level = [&](std::size_t i) { return i < p_awsLevels.size() ? WideString(p_awsLevels[i]) : WideString(); };
    oProp->SetLevel0TypeAsEscaped(Level(0));
    oProp->SetLevel0NameAsEscaped(Level(1));
    oProp->SetLevel1TypeAsEscaped(Level(2));
    oProp->SetLevel1NameAsEscaped(Level(3));
    oProp->SetLevel2TypeAsEscaped(Level(4));
    oProp->SetLevel2NameAsEscaped(Level(5));
    return oProp;
}

TEST(DBStructureProperties, DuplicateKeysAreRefused) {
    TDBStructure oDB;
    EXPECT_TRUE(oDB.AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'T'"}, u"N'one'")));
    // Same key: only the value differs, or only letter case.
    EXPECT_FALSE(oDB.AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'T'"}, u"N'two'")));
    // The value differs here too, since the default N'x' is used; neither that nor the letter case
    // makes a new key.
    EXPECT_FALSE(oDB.AddExtendedProperty(Prop({u"N'schema'", u"N'DBO'", u"N'table'", u"N't'"})));
    EXPECT_TRUE(oDB.AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'U'"})));
    ASSERT_EQ(oDB.ExtendedPropertyCount(), 2);

    // Emptying a position hands the property back; removing it leaves the others in order.
    std::unique_ptr<TQVSQLExtendedProperty> oTaken = oDB.SetExtendedProperty(0, nullptr);
    ASSERT_NE(oTaken, nullptr);
    EXPECT_EQ(oTaken->ValueAsEscaped(), u"N'one'");
    // The emptied position stays in the list and reads as null until it is removed, so code that
    // walks the properties by index has to expect nulls.
    EXPECT_EQ(oDB.GetExtendedProperty(0), nullptr);
    EXPECT_EQ(oDB.RemoveExtendedPropertyByIndex(0), nullptr);
    ASSERT_EQ(oDB.ExtendedPropertyCount(), 1);
    // The property of U moved from index 1 to 0. Its name was set as N'U' and is read back without
    // the quotes.
    EXPECT_EQ(oDB.GetExtendedProperty(0)->Level1NameAsString(), u"U");
    // The key stays known after its property moved on.
    EXPECT_FALSE(oDB.AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'T'"})));

    // No level at all makes a database property; a level 0 entry is enough to make it something
    // else.
    EXPECT_TRUE(TDBStructure::IsDatabaseProperty(*Prop({})));
    EXPECT_FALSE(TDBStructure::IsDatabaseProperty(*Prop({u"N'SCHEMA'", u"N'dbo'"})));
}

TEST(DBStructureProperties, FetchPropertyTarget) {
    TDBStructure oDB;
    // Created without an owner, yet the rows below address it through dbo and in another letter
    // case.
    TQVSQLTable* oOrders = AddTable(oDB, u"", u"Orders");
    auto oField = std::make_unique<TQVSQLField>();
    oField->SetNameAsWideString(u"Id");
    TQVSQLField* oId = oOrders->AddField(std::move(oField));
    auto oSchema = std::make_unique<TQVSQLSchema>();
    oSchema->SetName(Name(u"", u"sales"));
    TQVSQLSchema* oSales = oDB.AddSchema(std::move(oSchema));
    auto oUDDT = std::make_unique<TQVSQLUDDT>();
    oUDDT->SetName(Name(u"dbo", u"Phone"));
    TQVSQLUDDT* oPhone = oDB.AddUDDT(std::move(oUDDT));

    // A row holds the property, the object it should resolve to and the message expected when it
    // does not resolve. A null m_oExpected with a null message means the miss is silent.
    struct Row {
        std::unique_ptr<TQVSQLExtendedProperty> m_oProp;
        TQVSQLObjectWithProperties* m_oExpected;
        const char16_t* m_wsMessage;  // null: no message
        const char* m_sWhy;
    };
    // A plain array, because rows hold a unique_ptr and cannot be copied out of the initializer
    // list a vector would need. The rows separate two kinds of miss. A missing table or view and
    // an unhandled level type are reported; a missing column of a known table and a missing user
    // type return null quietly. The message gives name=value, then the used levels numbered from 0
    // and joined by semicolons, so the FILEGROUP row ends after level 0.
    Row aRows[] = {
        {Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'orders'"}), oOrders, nullptr, "table, dbo owner"},
        {Prop({u"N'USER'", u"N'dbo'", u"N'TABLE'", u"N'Orders'", u"N'COLUMN'", u"N'id'"}), oId, nullptr, "column"},
        {Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'Orders'", u"N'COLUMN'", u"N'Nope'"}), nullptr, nullptr,
         "missing column of an existing table: no message"},
        {Prop({u"N'SCHEMA'", u"N'dbo'", u"N'TABLE'", u"N'Gone'", u"N'COLUMN'", u"N'Id'"}), nullptr,
         u"Unable to match up extended property to target table: N'MS_Description'=N'x' "
         u"Target:[0:N'SCHEMA'=N'dbo';1:N'TABLE'=N'Gone';2:N'COLUMN'=N'Id']",
         "column of a table the script does not create"},
        {Prop({u"N'SCHEMA'", u"N'sales'", u"N'TABLE'", u"N'Orders'"}), nullptr,
         u"Unable to match up extended property to target table: N'MS_Description'=N'x' "
         u"Target:[0:N'SCHEMA'=N'sales';1:N'TABLE'=N'Orders']",
         "another owner"},
        {Prop({u"N'SCHEMA'", u"N'sales'"}), oSales, nullptr, "schema"},
        {Prop({u"N'TYPE'", u"N'phone'"}), oPhone, nullptr, "user type"},
        {Prop({u"N'TYPE'", u"N'Fax'"}), nullptr, nullptr, "missing user type: no message"},
        {Prop({u"N'SCHEMA'", u"N'dbo'", u"N'VIEW'", u"N'V'"}), nullptr,
         u"Unable to match up extended property to target view: N'MS_Description'=N'x' "
         u"Target:[0:N'SCHEMA'=N'dbo';1:N'VIEW'=N'V']",
         "missing view"},
        {Prop({u"N'FILEGROUP'", u"N'PRIMARY'"}), nullptr,
         u"Unable to match up extended property to target: N'MS_Description'=N'x' Target:[0:N'FILEGROUP'=N'PRIMARY']",
         "a level type no lookup handles"},
    };
    for (Row& r : aRows) {
        SCOPED_TRACE(r.m_sWhy);
        // Fresh for each row, so the count below covers the messages of this one lookup.
        std::vector<TQVParseMessage> aErrors;
        EXPECT_EQ(oDB.FetchPropertyTarget(*r.m_oProp, aErrors), r.m_oExpected);
        if (r.m_wsMessage == nullptr) {
            EXPECT_TRUE(aErrors.empty());
        } else {
            ASSERT_EQ(aErrors.size(), 1u);
            EXPECT_EQ(aErrors[0].m_wsText, r.m_wsMessage);
            EXPECT_EQ(aErrors[0].m_kSeverity, msError);
            EXPECT_NE(aErrors[0].m_kId, pmNone) << "a message of the catalogue";
        }
    }
}

// ---- dependencies -----------------------------------------------------------------------------------

TEST(DBStructureDependencies, ForeignKeysAndTriggersThatReferenceATable) {
    TDBStructure oDB;
    TQVSQLTable* oCustomers = AddTable(oDB, u"dbo", u"Customers");
    TQVSQLTable* oOrders = AddTable(oDB, u"", u"Orders");
    // The key refers to customers in lower case while the table is named Customers, so every match
    // in this test also depends on ignoring case.
    auto AddFK = [&](TQVSQLTable* p_oTable, const WideString& p_wsName, const WideString& p_wsOwner) {
        auto oFK = std::make_unique<TQVSQLConstraint>();
        oFK->SetNameAsWideString(p_wsName);
        oFK->SetConstraintType(dbctForeignKey);
        oFK->SetReferenceObjectName(Name(p_wsOwner, u"customers"));
        return p_oTable->AddConstraint(std::move(oFK));
    };
    TQVSQLConstraint* oFK1 = AddFK(oOrders, u"FK1", u"");
    AddFK(oOrders, u"FK2", u"other");  // names another owner's table
    TQVSQLConstraint* oFK3 = AddFK(oOrders, u"FK3", u"DBO");
    std::vector<TQVSQLTable*> aoTables;
    std::vector<TQVSQLConstraint*> aoKeys;
    oDB.GetFKsThatRefTable(oCustomers, aoTables, aoKeys);
    // The two lists run in parallel: entry i of the tables holds the key at entry i of the keys.
    // Orders therefore appears twice, for FK1 and FK3, while FK2 is left out because it names
    // another owner.
    EXPECT_EQ(aoTables, (std::vector<TQVSQLTable*>{oOrders, oOrders}));
    EXPECT_EQ(aoKeys, (std::vector<TQVSQLConstraint*>{oFK1, oFK3}));

    // The index of references answers alike, for every table; a second referring table (an
    // owner apart, one object part) is listed once, as GetDependentTables lists it.
    TQVSQLTable* oSalesOrders = AddTable(oDB, u"sales", u"Orders");
    AddFK(oSalesOrders, u"FK4", u"");  // its table is listed under dbo.Orders' object part
    TQVSQLTable* oLines = AddTable(oDB, u"", u"Lines");
    TQVSQLConstraint* oFK5 = AddFK(oLines, u"FK5", u"");
    // Built after the last foreign key is added, so FK4 and FK5 are part of what it indexes.
    const TQVForeignKeyReferences oReferences(oDB);
    // The direct walk over the structure serves as the reference, and the index must give the same
    // entries in the same order, also for tables nothing refers to.
    for (const TQVSQLTable* oTable : {oCustomers, oOrders, oSalesOrders, oLines}) {
        SCOPED_TRACE(WideToUtf8(oTable->Name()->AsFullObjectNameWide()));
        std::vector<TQVSQLTable*> aoWalked, aoIndexed;
        std::vector<TQVSQLConstraint*> aoWalkedKeys, aoIndexedKeys;
        oDB.GetFKsThatRefTable(oTable, aoWalked, aoWalkedKeys);
        oReferences.GetFKsThatRefTable(oTable, aoIndexed, aoIndexedKeys);
        EXPECT_EQ(aoIndexed, aoWalked);
        EXPECT_EQ(aoIndexedKeys, aoWalkedKeys);
    }
    aoTables.clear();
    aoKeys.clear();
    oReferences.GetFKsThatRefTable(oCustomers, aoTables, aoKeys);
    // FK4 is absent although it does refer to Customers. Its table sales.Orders has the same
    // object part as the Orders already listed, so it gets no entry of its own, while Lines adds
    // FK5.
    EXPECT_EQ(aoTables, (std::vector<TQVSQLTable*>{oOrders, oOrders, oLines}));
    EXPECT_EQ(aoKeys, (std::vector<TQVSQLConstraint*>{oFK1, oFK3, oFK5}));

    auto oTrigger = std::make_unique<TQVSQLTrigger>();
    oTrigger->SetName(Name(u"", u"trg"));
    // The trigger names its table without an owner and in upper case, and must still be matched to
    // dbo.Customers.
    oTrigger->SetTableName(Name(u"", u"CUSTOMERS"));
    TQVSQLTrigger* oTrg = oDB.AddTrigger(std::move(oTrigger));
    std::vector<TQVSQLTrigger*> aoTriggers{nullptr};  // emptied first
    oDB.GetTriggersThatRefTable(oCustomers, aoTriggers);
    EXPECT_EQ(aoTriggers, (std::vector<TQVSQLTrigger*>{oTrg}));
    // The list still holds the trigger from the call before, so an empty result shows that old
    // entries are dropped even when nothing is found.
    oDB.GetTriggersThatRefTable(oOrders, aoTriggers);
    EXPECT_TRUE(aoTriggers.empty());
}

// ---- copies ------------------------------------------------------------------------------------------

// Regression: a copied operation referred to the source's schema object, so the copy read
// freed memory once the source was gone.
TEST(DBStructureCopy, CopyStaysValidAfterTheSourceIsFreed) {
    auto oSource = std::make_unique<TDBStructure>();
    TQVSQLTable* oTable = AddTable(*oSource, u"dbo", u"Orders");
    AddOp(*oSource, soCreate, sotTable, u"dbo", u"Orders", oTable);
    // An operation without a schema object, so that the copy is also checked for keeping a null
    // reference null.
    AddOp(*oSource, soDrop, sotView, u"dbo", u"V");
    auto oUnknown = std::make_unique<TDBUnknownObject>();
    oUnknown->SetVerbatimTextAsWideString(u"GRANT SELECT ON Orders TO public");
    // Taken before the move below, after which oUnknown is empty and could no longer supply the
    // reference for the operation.
    TDBUnknownObject* oUnknownRef = oUnknown.get();
    oSource->AddUnknown(std::move(oUnknown));
    AddOp(*oSource, soCreate, sotUnknown, u"", u"grant", oUnknownRef);
    oSource->AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'"}));
    oSource->PropertyList().push_back(Prop({}));
    oSource->SetFullTextDatabase(ftoEnabled);

    std::unique_ptr<TDBStructure> oCopy = oSource->CopyCreate();
    // Freed before the first check on purpose: any reference in the copy that still led into the
    // source would now point to released memory.
    oSource.reset();

    ASSERT_EQ(oCopy->GetOperationCount(), 3);
    ASSERT_EQ(oCopy->GetTableCount(), 1);
    // The reference has to be redirected to the copy's own table, the one at the same position,
    // and not carried over as it was. Unknown objects need the same treatment, as operation 2
    // shows.
    EXPECT_EQ(oCopy->GetOperation(0)->ScriptedObjectRef(), oCopy->GetTable(0));
    EXPECT_EQ(oCopy->GetOperation(0)->ScriptedObjectRef()->Name()->ObjectNameAsWideString(), u"Orders");
    EXPECT_EQ(oCopy->GetOperation(1)->ScriptedObjectRef(), nullptr);
    EXPECT_EQ(oCopy->GetOperation(2)->ScriptedObjectRef(), oCopy->GetUnknown(0));
    EXPECT_EQ(oCopy->GetUnknown(0)->VerbatimTextAsWideString(), u"GRANT SELECT ON Orders TO public");
    EXPECT_EQ(oCopy->ExtendedPropertyCount(), 1);
    EXPECT_EQ(oCopy->PropertyList().size(), 1u);
    EXPECT_EQ(oCopy->FullTextDatabase(), ftoEnabled);
    // The test adds no roles, so these nine belong to a structure from the start. A copy that
    // appended the source's roles to its own would end up with eighteen.
    EXPECT_EQ(oCopy->Roles().size(), 9u);
    EXPECT_FALSE(oCopy->AddExtendedProperty(Prop({u"N'SCHEMA'", u"N'dbo'"})));  // key index copied
}

// Line breaks at both ends are removed first, so the name starts with the statement itself. The
// long text is then cut after a whole word and closed with dots, while DENY ALL is short enough to
// be returned as it is.
TEST(DBUnknownObject, MadeUpNameIsTrimmedAndShortened) {
    TDBUnknownObject oUnknown;
    oUnknown.SetVerbatimTextAsWideString(u"\r\n\r\nGRANT SELECT ON dbo.Orders TO public, guest\r\n");
    EXPECT_EQ(oUnknown.GetMadeUpNameWide(), u"GRANT SELECT ON dbo.Orders ...");
    oUnknown.SetVerbatimTextAsWideString(u"\nDENY ALL\r");
    EXPECT_EQ(oUnknown.GetMadeUpNameWide(), u"DENY ALL");
}

// ---- database-level comparison -------------------------------------------------------------------

TQVSQLFullTextCatalog* AddCatalog(TDBStructure& p_oDB, const WideString& p_wsName, const WideString& p_wsPath = u"") {
    auto oCatalog = std::make_unique<TQVSQLFullTextCatalog>();
    oCatalog->SetName(Name(u"", p_wsName));
    oCatalog->SetPath(p_wsPath);
    return p_oDB.AddFullTextCatalog(std::move(oCatalog));
}

TEST(CompareStructures, FullTextOption) {
    TDBStructure oSource, oTarget;
    TQVStringList oMissing, oExtra, oModified, oModifiedTarget;
    TTreeViewCompareResultData oRoot;
    TDBStructureCompare oCompare;
    // Two fresh structures serve as the baseline, so the difference found further down can come
    // from the option alone.
    oCompare.CompareStructures(&oSource, &oTarget, oMissing, oExtra, oModified, oModifiedTarget, oRoot);
    EXPECT_EQ(oRoot.CompareStatus(), iesEqual);

    oSource.SetFullTextDatabase(ftoEnabled);
    // A leftover name, set so that the check for an empty name below proves the comparison resets
    // the root item it is given.
    oRoot.SetItemNameAsWideString(u"root");
    oCompare.CompareStructures(&oSource, &oTarget, oMissing, oExtra, oModified, oModifiedTarget, oRoot);
    EXPECT_EQ(oRoot.CompareStatus(), iesDifferent);
    EXPECT_EQ(oRoot.CompareResultTextAsWideString(),
              u"Full-Text Indexing property value is \"Enabled\" in source and \"None\" in target");
    EXPECT_EQ(oRoot.ItemNameAsWideString(), u"");
    EXPECT_EQ(oRoot.Item1Structure(), &oSource);
    EXPECT_EQ(oRoot.Item2Structure(), &oTarget);
    // A difference in a database option is reported on the root item and adds nothing to the four
    // object lists.
    EXPECT_EQ(oMissing.Count() + oExtra.Count() + oModified.Count() + oModifiedTarget.Count(), 0);
}

// Six catalogs cover the four outcomes: one on the source side alone, one on the target side
// alone, one equal pair and one pair with different paths. The equal pair, Same and SAME, must
// appear in no list, which the count of one for each list confirms.
TEST(CompareStructures, CatalogsGoToTheirLists) {
    TDBStructure oSource, oTarget;
    TQVSQLFullTextCatalog* oSrcOnly = AddCatalog(oSource, u"SrcOnly");
    TQVSQLFullTextCatalog* oSrcSame = AddCatalog(oSource, u"Same");
    TQVSQLFullTextCatalog* oSrcChanged = AddCatalog(oSource, u"Changed", u"/a");
    TQVSQLFullTextCatalog* oTgtOnly = AddCatalog(oTarget, u"TgtOnly");
    AddCatalog(oTarget, u"SAME");  // keys compare ignoring case
    TQVSQLFullTextCatalog* oTgtChanged = AddCatalog(oTarget, u"Changed", u"/b");

    TQVStringList oMissing, oExtra, oModified, oModifiedTarget;
    TTreeViewCompareResultData oRoot;
    TDBStructureCompare().CompareStructures(&oSource, &oTarget, oMissing, oExtra, oModified, oModifiedTarget, oRoot);
    EXPECT_EQ(oRoot.CompareStatus(), iesEqual);  // catalogs leave the root alone
    // Missing and extra are seen from the source: missing holds what the target alone has, extra
    // what the source alone has.
    ASSERT_EQ(oMissing.Count(), 1);
    // The catalog was added without an owner, and its list key shows dbo in that place.
    EXPECT_EQ(oMissing.WideStrings(0), u"dbo.TgtOnly");
    EXPECT_EQ(oMissing.Objects(0), oTgtOnly);
    ASSERT_EQ(oExtra.Count(), 1);
    EXPECT_EQ(oExtra.Objects(0), oSrcOnly);
    ASSERT_EQ(oModified.Count(), 1);
    // A changed pair is spread over two lists, the source's object here and the target's in
    // oModifiedTarget. The slots are compared with the catalogs by address, so they refer to the
    // structures' own objects and must not outlive them.
    EXPECT_EQ(oModified.Objects(0), oSrcChanged);
    ASSERT_EQ(oModifiedTarget.Count(), 1);
    EXPECT_EQ(oModifiedTarget.Objects(0), oTgtChanged);
    (void)oSrcSame;
}

}  // namespace
}  // namespace qv
