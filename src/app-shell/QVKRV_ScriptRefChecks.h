// Tests on a script reference: whether it names a database, its script file, and the
// exception for a reference that cannot be used.
#pragma once
#include "QVException.h"
#include "QVText.h"

namespace qv {

class EQVInvalidScriptRef : public Exception {
public:
    using Exception::Exception;
};

// Server and database of the reference both non-empty.
bool IsDatabaseRef(const WideString& p_wsRef);
WideString GetScriptFileFromRef(const WideString& p_wsRef);

}  // namespace qv
