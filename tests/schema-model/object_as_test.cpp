// An object of the model as one of its classes: the object itself exactly when it is one,
// also through a base class that several classes share, and null otherwise.
#include <gtest/gtest.h>

#include <memory>

#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_ObjectAs.h"

namespace qv::test {
namespace {

TEST(ObjectAs, GivesTheObjectOnlyForItsOwnClassAndItsBases) {
    const TQVSQLTable oTable;
    const TQVSQLView oView;
    const TQVSQLStoredProc oProc;
    const TQVSQLFunction oFunction;
    const TQVSQLTrigger oTrigger;
    const struct {
        const TQVSQLBaseObject* m_pObject;
        bool m_bTable, m_bView, m_bProc, m_bFunction, m_bTrigger, m_bRoutine, m_bTableOrView;
    } aCases[] = {
        {&oTable, true, false, false, false, false, false, true},
        {&oView, false, true, false, false, false, false, true},
        {&oProc, false, false, true, false, false, true, false},
        {&oFunction, false, false, false, true, false, true, false},
        {&oTrigger, false, false, false, false, true, false, false},
    };
    for (const auto& c : aCases) {
        const void* p = c.m_pObject;
        EXPECT_EQ(ObjectAs<TQVSQLTable>(c.m_pObject) == p, c.m_bTable);
        EXPECT_EQ(ObjectAs<TQVSQLView>(c.m_pObject) == p, c.m_bView);
        EXPECT_EQ(ObjectAs<TQVSQLStoredProc>(c.m_pObject) == p, c.m_bProc);
        EXPECT_EQ(ObjectAs<TQVSQLFunction>(c.m_pObject) == p, c.m_bFunction);
        EXPECT_EQ(ObjectAs<TQVSQLTrigger>(c.m_pObject) == p, c.m_bTrigger);
        EXPECT_EQ(ObjectAs<TQVSQLProcBase>(c.m_pObject) != nullptr, c.m_bRoutine);
        EXPECT_EQ(ObjectAs<TQVSQLTableViewBase>(c.m_pObject) != nullptr, c.m_bTableOrView);
        // A view's module texts are a second base: the cast finds them where they are.
        if (c.m_bView) {
            EXPECT_EQ(static_cast<const TQVModuleTexts*>(ObjectAs<TQVSQLView>(c.m_pObject)), &oView);
        }
    }
    EXPECT_EQ(ObjectAs<TQVSQLTable>(static_cast<const TQVSQLBaseObject*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace qv::test
