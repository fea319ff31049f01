// The message log's caption counts its messages in words that fit the number.
#include <gtest/gtest.h>

#include <QApplication>

#include "QVKRV_MessageLogForm.h"

namespace qv {
namespace {

TEST(MessageLogCaption, SaysMessageOrMessagesByCount) {
    const struct {
        int m_iMessages;
        const char* m_sEnd;
    } c_aCases[] = {{1, "(1 message)"}, {2, "(2 messages)"}, {0, "(0 messages)"}};
    for (const auto& c : c_aCases) {
        TfrmMessageLog oLog;
        for (int i = 0; i < c.m_iMessages; ++i) oLog.AddErrorWide(u"Parse Error: \"x\" (line: 1)", i + 1);
        oLog.show();
        QApplication::processEvents();
        EXPECT_TRUE(oLog.windowTitle().endsWith(QString::fromUtf8(c.m_sEnd))) << oLog.windowTitle().toStdString();
        oLog.hide();
    }
}

}  // namespace
}  // namespace qv
