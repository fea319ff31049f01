// The recording stand-ins of the shell's progress bar, message window and working-defaults
// dialog, and the process-wide switch.
#include <gtest/gtest.h>

#include "QVException.h"
#include "QVKRV_ParseMessages.h"
#include "QVShellServiceDoubles.h"
#include "QVWideStringList.h"

namespace qv {
namespace {

TEST(ShellServices, ProgressRefusesNegativeValues) {
    TRecordingProgress progress;
    TSetIntProc setMax = progress.SetMaxProc();
    TSetIntProc setPos = progress.SetPosProc();
    setMax(120);
    setPos(0);
    setPos(120);
    EXPECT_THROW(setPos(-1), ERangeError);
    EXPECT_THROW(setMax(-5), ERangeError);
    EXPECT_EQ(progress.Max(), 120);
    EXPECT_EQ(progress.Position(), 120);
    EXPECT_EQ(progress.Calls(), (std::vector<std::string>{"max 120", "pos 0", "pos 120"}));
}

// The parser frees its list right after the handler returns, so the handler keeps copies.
TEST(ShellServices, ErrorsHandlerKeepsCopies) {
    TRecordingErrorsHandler handler;
    THandleErrorsProc handle = handler.Handler();
    {
        const std::vector<TQVParseMessage> empty;
        handle(empty, u"a.sql");
        EXPECT_EQ(handler.ShownCount(), 0) << "an empty list does nothing";
    }
    {
        std::vector<TQVParseMessage> errors = {{pmNone, msError, 12, 0, u"x"}, {pmNone, msWarning, 40, 3, u"y"}};
        handle(errors, u"b.sql");
    }
    ASSERT_EQ(handler.Entries().size(), 2u);
    EXPECT_EQ(WideToUtf8(handler.Entries()[1].m_wsText), "Parse Warning: \"y\" (line: 40)");
    EXPECT_EQ(handler.Entries()[0].m_iLineNumber, 12);
    EXPECT_EQ(handler.Entries()[1].m_iLineNumber, 40);
    EXPECT_EQ(WideToUtf8(handler.FileName()), "b.sql");
    EXPECT_EQ(handler.ShownCount(), 1);
}

}  // namespace
}  // namespace qv
