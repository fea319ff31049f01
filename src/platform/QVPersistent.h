// The base of objects that copy their contents from another object of a type they know.
// Assign hands an unknown source to the source's AssignTo, which refuses it with an
// EConvertError naming both classes.
#pragma once
#include "QVException.h"

namespace qv {

class TPersistent {
public:
    virtual ~TPersistent() = default;

    // Copies the contents of p_oSource; a type this class does not know is refused.
    virtual void Assign(const TPersistent& p_oSource) { p_oSource.AssignTo(*this); }
    virtual WideString ClassName() const { return u"TPersistent"; }

protected:
    TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;

    // Copies this object into p_oDest; the base knows no destination.
    virtual void AssignTo(TPersistent& p_oDest) const {
        throw EConvertError(u"Cannot assign a " + ClassName() + u" to a " + p_oDest.ClassName());
    }
};

}  // namespace qv
