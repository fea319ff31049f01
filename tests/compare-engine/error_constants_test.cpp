// The numbered internal error of the change-script engine.
#include "QVKRV_ErrorConstants.h"

#include <gtest/gtest.h>
#include <type_traits>

#include "QVCommonExceptions.h"

namespace qv {
namespace {

static_assert(!std::is_same_v<QVKRV_ErrorConstants::EQVInternalError, QVCommonExceptions::EQVInternalError>,
              "the engine's internal error is a class of its own");

TEST(InternalError, Text) {
    struct {
        int m_iNumber;
        const char16_t* m_wsMessage;
        const char* m_sExpected;
    } const kRows[] = {
        {2, u"x", "Internal Error #2: \"x\""},
        {7, u"", "Internal Error #7: \"\""},
        {1, u"100% %s", "Internal Error #1: \"100% %s\""},  // the message is never a format
    };
    // Each row reaches the text in two ways, through the formatter and through the exception's
    // what(), and both must give the same string. The expected texts do not contain Caller, so the
    // caller's name must stay out of them.
    for (const auto& r : kRows) {
        WideString ws;
        FormatInternalError(r.m_iNumber, u"Caller", r.m_wsMessage, ws);
        EXPECT_EQ(WideToUtf8(ws), r.m_sExpected);
        try {
            RaiseInternalError(r.m_iNumber, u"Caller", r.m_wsMessage);
            // FAIL() returns from the test, so after a row that does not throw, the later rows are
            // not run.
            FAIL() << "no error";
        } catch (const QVKRV_ErrorConstants::EQVInternalError& e) {
            EXPECT_STREQ(e.what(), r.m_sExpected);
        }
    }
}

}  // namespace
}  // namespace qv
