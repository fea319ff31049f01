// Project options (kinds and name patterns), projects, the current-project state of the
// settings context, and the logging configuration file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "QVKRV_AppOptions.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// Checks which objects a project's name patterns and kinds select, how projects are compared and
// copied, when the shared context calls a project modified, and how the per-user logging
// configuration comes about. Pattern and kind tests work on local objects alone. The context tests
// share process-wide state and reset it around each test. The logging test redirects the user's
// data folder through the environment, so its order of steps on disk matters.
std::string Text(const WideString& s) { return WideToUtf8(s); }

// Include patterns are joined by "and", exclude patterns by "or". With Sales* and *Order,
// SalesOrder passes both, but Sales fails the second and is left out, so adding an include pattern
// can only narrow the selection. An exclude match wins over an include match, as the last row
// shows.
TEST(ProjectOptions, NamePatterns) {
    struct Row {
        std::vector<const char16_t*> include;
        std::vector<const char16_t*> exclude;
        const char16_t* name;
        bool included;
        const char* why;
    } rows[] = {
        {{}, {}, u"Anything", true, "no patterns include every name"},
        {{u"Sales*", u"*Order"}, {}, u"SalesOrder", true, "every include pattern matches"},
        {{u"Sales*", u"*Order"}, {}, u"Sales", false, "the second include pattern fails"},
        {{u"Sales*", u"*Order"}, {}, u"PurchaseOrder", false, "the first include pattern fails"},
        {{}, {u"tmp?"}, u"tmp1", false, "exclude matches"},
        {{}, {u"tmp?"}, u"TMPX", false, "letters ignore case"},
        {{}, {u"tmp?"}, u"tmp12", true, "? is one character"},
        {{}, {u"a*", u"b*"}, u"bx", false, "any exclude pattern suffices"},
        {{u"*"}, {u"*"}, u"T", false, "include all, exclude all"},
    };
    for (const Row& row : rows) {
        // New options for each row, so that patterns of an earlier row cannot affect the result.
        TProjectOptions options;
        for (const char16_t* p : row.include) options.IncludeObjects().Add(p);
        for (const char16_t* p : row.exclude) options.ExcludeObjects().Add(p);
        EXPECT_EQ(options.IsObjectIncluded(row.name), row.included) << row.why;
    }
}

// A mask written as the result tree shows a name, dbo.uspSearch*, matched nothing: only the
// name without its schema was tried.
TEST(ProjectOptions, PatternsWithASchemaMatchSchemaAndName) {
    struct Row {
        const char16_t* include;  // nullptr: none
        const char16_t* exclude;
        const char16_t* schema;
        const char16_t* name;
        bool included;
        const char* why;
    } rows[] = {
        {nullptr, u"dbo.x*", u"dbo", u"x1", false, "schema and name match"},
        {nullptr, u"DBO.X*", u"dbo", u"x1", false, "letters ignore case"},
        {nullptr, u"dbo.x*", u"", u"x1", false, "no schema is dbo"},
        {nullptr, u"dbo.x*", u"sales", u"x1", true, "another schema"},
        {nullptr, u"dbo.x*", u"dbo", u"y1", true, "another name"},
        {nullptr, u"x*", u"sales", u"x1", false, "no schema in the mask: the name in any schema"},
        {nullptr, u"*.x1", u"sales", u"x1", false, "any schema, one name"},
        {nullptr, u"a.b", u"dbo", u"a.b", false, "a name with a point still matches alone"},
        {u"sales.*", nullptr, u"sales", u"Orders", true, "include by schema"},
        {u"sales.*", nullptr, u"dbo", u"Orders", false, "include by schema leaves the others out"},
    };
    for (const Row& row : rows) {
        TProjectOptions options;
        if (row.include != nullptr) options.IncludeObjects().Add(row.include);
        if (row.exclude != nullptr) options.ExcludeObjects().Add(row.exclude);
        EXPECT_EQ(options.IsObjectIncluded(row.schema, row.name), row.included) << row.why;
    }
}

TEST(ProjectOptions, KindsAndPartialComparison) {
    TProjectOptions options;
    EXPECT_FALSE(options.ScriptGenObjects().Contains(sgoNone));
    EXPECT_TRUE(options.ScriptGenObjects().Contains(sgoExtendedProps));
    EXPECT_FALSE(options.IsPartialComparison());

    // Two kinds are taken out of the range here, and the comparison still counts as complete.
    options.SetScriptGenObjects(TScriptGenObjectSet::Range(sgoDefaults, sgoExtendedProps) -
                                TScriptGenObjectSet{sgoFunctions, sgoExtendedProps});
    EXPECT_FALSE(options.IsPartialComparison()) << "functions and extended properties do not count";

    options.SetScriptGenObjects({sgoDefaults, sgoProcs, sgoRules, sgoTriggers, sgoUDTs, sgoViews});
    EXPECT_TRUE(options.IsPartialComparison()) << "tables are missing";
    EXPECT_FALSE(options.IsObjectTypeScripted(sgoTables));

    // The flag does not overwrite the chosen set. EffectiveScriptGenObjects() and
    // IsPartialComparison() take it into account, while IsObjectTypeScripted() keeps answering
    // from the set above, which has no tables. Callers that must honour the flag need the
    // effective set.
    options.SetScriptGenAllObjects(true);
    EXPECT_FALSE(options.IsPartialComparison()) << "all objects is never partial";
    EXPECT_FALSE(options.IsObjectTypeScripted(sgoTables)) << "follows the chosen set";
    EXPECT_EQ(options.EffectiveScriptGenObjects(), TScriptGenObjectSet::Range(sgoDefaults, sgoExtendedProps));
}

TEST(ProjectOptions, EqualsAndAssign) {
    TKVProject a, b;
    a.SetSourceDBRef(u"||srv|db|");
    a.Options().IncludeObjects().Add(u"x*");
    a.Options().IncludeObjects().Add(u"y*");
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    // The copy has a pattern list of its own; with a shared one, the edit of b further down would
    // change a as well and the two would stay equal.
    EXPECT_NE(&b.Options().IncludeObjects(), &a.Options().IncludeObjects());

    TKVProject reordered;
    reordered.SetSourceDBRef(u"||srv|db|");
    reordered.Options().IncludeObjects().Add(u"y*");
    reordered.Options().IncludeObjects().Add(u"x*");
    EXPECT_FALSE(reordered.Equals(a)) << "pattern order matters";

    // Equality looks at the exact text, although x* and X* select the same names when matching.
    b.Options().IncludeObjects().SetWideString(0, u"X*");
    EXPECT_FALSE(b.Equals(a)) << "patterns compare exactly";
    b.Assign(a);
    b.SetTargetDBRef(u"t.sql");
    EXPECT_FALSE(b.Equals(a));
}

// AppContext() and AppOptions() are shared by the whole process. Resetting before each test
// shields it from earlier ones, and resetting afterwards keeps its changes from later ones.
class AppContextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppContext(); }
    void TearDown() override { ResetAppContext(); }
};

// A project is modified when it differs from the last saved state, or when no state was saved yet.
TEST_F(AppContextTest, ProjectModifiedFollowsTheSavedState) {
    TAppContext& context = AppContext();
    EXPECT_TRUE(context.IsProjectModified()) << "never saved";
    context.SaveProjectState();
    EXPECT_FALSE(context.IsProjectModified());

    // The lambdas capture nothing, so they convert to plain function pointers and receive the
    // project as an argument.
    struct Change {
        void (*apply)(TKVProject&);
        const char* why;
    } changes[] = {
        {[](TKVProject& p) { p.SetSourceDBRef(u"a.sql"); }, "a reference"},
        {[](TKVProject& p) { p.Options().SetDoNotPreserveDataOnTransform(true); }, "a flag"},
        {[](TKVProject& p) { p.Options().SetScriptGenObjects({sgoTables}); }, "the kinds"},
        {[](TKVProject& p) { p.Options().ExcludeObjects().Add(u"tmp*"); }, "a pattern"},
    };
    for (const Change& change : changes) {
        change.apply(context.CurrentProject());
        EXPECT_TRUE(context.IsProjectModified()) << change.why;
        // Saving after each change makes the next one start from an unmodified project, so each
        // change is detected by itself.
        context.SaveProjectState();
        EXPECT_FALSE(context.IsProjectModified()) << change.why;
    }

    context.NewCurrentProject();
    EXPECT_TRUE(context.IsProjectModified()) << "a new project differs from the saved one";
    EXPECT_EQ(Text(context.CurrentProject().SourceDBRef()), "");

    // The state kept for a comparison is separate from the saved one: it is still null after all
    // the saves above, and only its own save and clear calls change it here.
    EXPECT_EQ(context.CompareProjectState(), nullptr);
    context.CurrentProject().SetTargetDBRef(u"t.sql");
    context.SaveCompareProjectState();
    ASSERT_NE(context.CompareProjectState(), nullptr);
    EXPECT_EQ(Text(context.CompareProjectState()->TargetDBRef()), "t.sql");
    context.ClearCompareProjectState();
    EXPECT_EQ(context.CompareProjectState(), nullptr);
}

// Each value is first moved away from its default, so the checks would fail if the reset skipped
// it. The context is fetched again after the reset instead of through a reference taken before it.
TEST_F(AppContextTest, ResetGivesFreshObjects) {
    AppOptions().SetADOCommandTimeout(5);
    AppContext().UpgradeWarnings().push_back(u"w");
    AppContext().SetProgramFolder(u"/opt");
    AppContext().SaveProjectState();
    ResetAppContext();
    EXPECT_EQ(AppOptions().ADOCommandTimeout(), 0);
    EXPECT_TRUE(AppContext().UpgradeWarnings().empty());
    EXPECT_EQ(Text(AppContext().ProgramFolder()), "");
    EXPECT_EQ(AppContext().SavedProjectState(), nullptr);
}

class LogConfigTest : public ::testing::Test {
protected:
    // The per-user data folder is pointed at the temporary folder, which keeps the test away from
    // the real user's configuration. It must be set before the file name is asked for.
    void SetUp() override { ::setenv("XDG_DATA_HOME", m_oDir.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
    test::TempDir m_oDir;
};

TEST_F(LogConfigTest, PerUserFileIsCreatedOnceAndNeverReplaced) {
    const std::string expected = m_oDir.file("Quorvane/Kestrova/QVKSVA.l4d");
    // Asking for the name also creates the folders leading to it, as the next check shows; the
    // file itself comes later from EnsureLogConfigFile().
    EXPECT_EQ(Text(GetLogConfigFileName()), expected);
    EXPECT_TRUE(std::filesystem::is_directory(m_oDir.file("Quorvane/Kestrova")));

    // The program's own copy sits beside the running program.
    const std::string programCopy = WideToUtf8(GetDefaultLogConfigFileName());
    // The test writes and then deletes a file at this path, so it steps aside when one is already
    // there.
    if (std::filesystem::exists(programCopy))
        GTEST_SKIP() << programCopy << " exists; the test does not touch a real configuration";
    test::WriteBytes(programCopy, "log4j.rootLogger=INFO\n");
    EnsureLogConfigFile();
    EXPECT_EQ(test::ReadBytes(expected), "log4j.rootLogger=INFO\n");

    test::WriteBytes(expected, "mine\n");
    EnsureLogConfigFile();
    EXPECT_EQ(test::ReadBytes(expected), "mine\n") << "an existing per-user file stays";
    // The checks above are EXPECT, so a failed comparison still gets here and the file is removed.
    // Left behind, it would make the next run skip this test.
    std::filesystem::remove(programCopy);

    // With both copies gone there is nothing to copy from, and the call must neither throw nor
    // leave an empty file.
    std::filesystem::remove(expected);
    EXPECT_NO_THROW(EnsureLogConfigFile()) << "no program copy: nothing happens";
    EXPECT_FALSE(std::filesystem::exists(expected));
}

}  // namespace
}  // namespace qv
