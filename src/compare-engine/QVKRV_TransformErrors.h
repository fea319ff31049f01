// The error of the change-script writers when the objects they are given cannot be scripted
// as asked (an object of the wrong kind, a new NOT NULL column without a value to copy).
#pragma once
#include "QVCommonExceptions.h"

namespace qv {

class EQVCopyOperation : public EQVException {
public:
    using EQVException::EQVException;
};

}  // namespace qv
