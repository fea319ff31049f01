// The exception for a script reference that cannot be used (a database reference whose parts
// do not name a database).
#pragma once
#include "QVException.h"
#include "QVText.h"

namespace qv {

class EQVInvalidScriptRef : public Exception {
public:
    using Exception::Exception;
};

}  // namespace qv
