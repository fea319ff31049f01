// The driver calls each statement reader only when the parser declares it with the arguments
// the driver passes, and otherwise skips the statement to the next GO without a message. Now
// that every reader exists, a reader whose declaration drifts from that call would make its
// statements vanish silently: these checks turn such a drift into a compile error.
#include <gtest/gtest.h>

#include <memory>

#include "QVKRV_DBParser.h"

namespace qv {
namespace {

template <class P>
constexpr bool kAllReadersCallable = requires(P& p, TQVSQLObjectName* n, TScriptOperation* o, bool b,
                                              std::unique_ptr<TScriptOperation>& op,
                                              std::unique_ptr<TQVSQLObjectName>& on) {
    p.ParseCreateTable(n, o, b);
    p.ParseCreateView(n, o);
    p.ParseCreateProcedure(n, o);
    p.ParseCreateIndex(n, o, b, b);
    p.ParseCreateTrigger(n, o);
    p.ParseCreateRule(n, o, b);
    p.ParseCreateDefault(n, o);
    p.ParseCreateFunction(n, o);
    p.ParseCreateType(n, o);
    p.ParseCreateSchema(n, o, b);
    p.ParseCreateXmlSchemaCollection(n, o);
    p.ParseCreateXmlIndex(n, o, b);
    p.ParseCreateRole(n, o);
    p.ParseCreateUser(n, o);
    p.ParseCreateAssembly(n, o);
    p.ParseCreateFullTextIndex(o);
    p.ParseCreateMessageType(n, o);
    p.ParseCreateQueue(n, o);
    p.ParseCreateContract(n, o);
    p.ParseCreateService(n, o);
    p.ParseObjectName(n);
    p.ParseIf();
    p.ParseAlter();
    p.ParseExec(b);
    p.ParseDrop(b, psNone, op, on);
    p.ResolveDeferredBindings();
    p.ParseExecSPFullTextDatabase();
    p.ReadFunctionCallText();
};

static_assert(kAllReadersCallable<TDBSQLParser>, "a statement reader no longer matches the driver's call");

TEST(ReaderHooks, EveryReaderIsCallableByTheDriver) { SUCCEED(); }

}  // namespace
}  // namespace qv
