// Late-bound automation objects, as the client libraries of SQL Server 6.5 to 2000 offer
// them: objects made from a program identifier, with properties and methods by name. No
// such library exists on this system; the default factory answers every program identifier
// with "class not registered", and tests install objects of their own.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "QVException.h"
#include "QVVariant.h"

namespace qv {

// The object could not be made (the class is not registered): the library is missing.
class EOleSysError : public Exception {
public:
    using Exception::Exception;
};
// A call on an object failed; the message is the library's.
class EOleException : public Exception {
public:
    using Exception::Exception;
};

class IQVAutomationObject {
public:
    virtual ~IQVAutomationObject() = default;
    virtual Variant GetProperty(const WideString& p_wsName) = 0;
    virtual void SetProperty(const WideString& p_wsName, const Variant& p_vValue) = 0;
    // A method or property that gives an object (a collection, an item of one).
    virtual std::shared_ptr<IQVAutomationObject> GetObject(const WideString& p_wsName,
                                                           const std::vector<Variant>& p_aArgs = {}) = 0;
    // A method; p_pObjectArg is passed first when given.
    virtual Variant Call(const WideString& p_wsName, const std::vector<Variant>& p_aArgs = {},
                         IQVAutomationObject* p_pObjectArg = nullptr) = 0;
};

using TQVAutomationFactory = std::function<std::shared_ptr<IQVAutomationObject>(const WideString& p_wsProgId)>;

// Makes an object; EOleSysError when the class is not registered.
std::shared_ptr<IQVAutomationObject> CreateOleObject(const WideString& p_wsProgId);
// Tests install a factory of their own; an empty one restores "not registered".
void SetAutomationFactory(TQVAutomationFactory p_pFactory);

}  // namespace qv
