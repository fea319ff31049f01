// The application's general error: raised where a comparison or change-script run cannot go
// on (two full-text indexes on one table, a constraint comparison that failed while a table
// script is written). It carries only its message.
#pragma once
#include "QVCommonExceptions.h"

namespace qv {

class EQVKestrovaGeneral : public EQVException {
public:
    using EQVException::EQVException;
};

}  // namespace qv
