// The working-defaults grid: its rows converted and stored, the automatic values of batch
// mode, and the window asked until its values are valid.
#include "QVKRV_WorkingDefaultsGrid.h"

#include <gtest/gtest.h>

#include "QVVariantTestSupport.h"

using namespace qv;

namespace {

TEST(WorkingDefaults, InvalidRowKeepsItsValueOthersAreStored) {
    TQVSQLField oInt, oText;
    oInt.SetNameAsWideString(u"Qty");
    oInt.SetFieldType(dbftInteger);
    oText.SetNameAsWideString(u"Note");
    oText.SetFieldType(dbftVarchar);
    TQVWorkingDefaults oDefaults;
    WideString wsShown;
    oDefaults.m_pShowMessage = [&](const WideString& p_ws) { wsShown += p_ws; };
    oDefaults.AddField(u"Orders", oInt, u"int");
    oDefaults.AddField(u"Items", oText, u"varchar(10)");
    oDefaults.Rows()[0].m_wsValue = u"abc";
    oDefaults.Rows()[1].m_wsValue = u"abc";
    EXPECT_FALSE(oDefaults.ConvertAndStore());
    EXPECT_EQ(wsShown, u"Some defaults were invalid:\r\n\r\n'abc' is not a valid integer value\r\n");
    EXPECT_EQ(oInt.WorkingDefaultValue(), Variant::OfKind(varNull));
    EXPECT_EQ(oText.WorkingDefaultValue(), Variant::Wide(u"'abc'"));
}

TEST(WorkingDefaults, AutoDefaultsByTypeText) {
    TQVSQLField aFields[7];
    const TQVSQLVarType aTypes[] = {dbftInteger, dbftChar, dbftDateTime, dbftBigInt,
                                    dbftUniqueIdentifier, dbftTime, dbftVarBinary};
    const char16_t* aTypeTexts[] = {u"integer", u"char(3)", u"datetime", u"bigint", u"uniqueidentifier", u"time(7)",
                                    u"varbinary(16)"};
    TQVWorkingDefaults oDefaults;
    WideString wsShown;
    oDefaults.m_pShowMessage = [&](const WideString& p_ws) { wsShown += p_ws; };
    for (int i = 0; i < 7; ++i) {
        aFields[i].SetFieldType(aTypes[i]);
        oDefaults.AddField(u"T", aFields[i], aTypeTexts[i]);
    }
    oDefaults.SupplyAutoDefaults();
    EXPECT_EQ(aFields[0].WorkingDefaultValue(), Variant::Integer(1));
    EXPECT_EQ(aFields[1].WorkingDefaultValue(), Variant::Wide(u"''"));
    EXPECT_EQ(aFields[2].WorkingDefaultValue(), Variant::Wide(u"'20010101 00:00:00'"));
    EXPECT_EQ(aFields[3].WorkingDefaultValue(), Variant::Integer(1, varInt64));
    // Types whose values are checked get a value they hold ("1" is none of them).
    EXPECT_EQ(aFields[4].WorkingDefaultValue(), Variant::Wide(u"'00000000-0000-0000-0000-000000000000'"));
    EXPECT_EQ(aFields[5].WorkingDefaultValue(), Variant::Wide(u"'00:00:00'"));
    EXPECT_EQ(aFields[6].WorkingDefaultValue(), Variant::Wide(u"0x"));
    EXPECT_EQ(wsShown, u"Type not handled by autodefaults option: bigint");
}

TEST(WorkingDefaults, WindowStaysOpenUntilTheValuesAreValid) {
    TQVSQLField oQty;
    oQty.SetNameAsWideString(u"Qty");
    oQty.SetFieldType(dbftInteger);
    TQVWorkingDefaults oDefaults;
    EXPECT_EQ(oDefaults.ShowModal(), mrCancel) << "no window: nobody can type the values";

    oDefaults.AddField(u"Orders", oQty, u"int");
    std::vector<const char16_t*> aTyped = {u"many", u"7"};
    int iShown = 0;
    oDefaults.m_pShowWindow = [&](TQVWorkingDefaults& p_oGrid) {
        p_oGrid.Rows()[0].m_wsValue = aTyped[static_cast<std::size_t>(iShown++)];
        return mrOk;
    };
    EXPECT_EQ(oDefaults.ShowModal(), mrOk);
    EXPECT_EQ(iShown, 2);
    EXPECT_EQ(oQty.WorkingDefaultValue(), Variant::Integer(7));

    oDefaults.m_pShowWindow = [](TQVWorkingDefaults&) { return mrCancel; };
    EXPECT_EQ(oDefaults.ShowModal(), mrCancel);
    EXPECT_EQ(oQty.WorkingDefaultValue(), Variant::Integer(7)) << "cancel keeps the stored value";
}

// An OK with one value refused stored the others, and Cancel then left them in their columns:
// the next change script used them without asking. Cancel gives each column what it held.
TEST(WorkingDefaults, CancelAfterARefusedOKKeepsNothingTyped) {
    TQVSQLField oQty, oNote;
    oQty.SetNameAsWideString(u"Qty");
    oQty.SetFieldType(dbftInteger);
    oNote.SetNameAsWideString(u"Note");
    oNote.SetFieldType(dbftVarchar);
    oNote.SetWorkingDefaultValue(Variant::Wide(u"'before'"));
    TQVWorkingDefaults oDefaults;
    oDefaults.AddField(u"Orders", oQty, u"int");
    oDefaults.AddField(u"Orders", oNote, u"varchar(10)");
    oDefaults.m_pShowWindow = [](TQVWorkingDefaults& p_oGrid) {
        // As the window's OK does: the values are stored, one is refused, the window stays.
        p_oGrid.Rows()[0].m_wsValue = u"many";
        p_oGrid.Rows()[1].m_wsValue = u"typed";
        EXPECT_FALSE(p_oGrid.ConvertAndStore());
        return mrCancel;
    };
    EXPECT_EQ(oDefaults.ShowModal(), mrCancel);
    EXPECT_EQ(oQty.WorkingDefaultValue(), Variant::OfKind(varNull));
    EXPECT_EQ(oNote.WorkingDefaultValue(), Variant::Wide(u"'before'"));
}

}  // namespace
