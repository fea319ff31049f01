// The platform's general error: every error class of the system derives from it.
// It carries a UTF-16 message; what() gives the same text in UTF-8.
#pragma once
#include <exception>
#include <string>

#include "QVText.h"

namespace qv {

class Exception : public std::exception {
public:
    explicit Exception(WideString p_wsMessage);
    ~Exception() override = default;

    const WideString& Message() const noexcept { return m_wsMessage; }
    const char* what() const noexcept override { return m_sUtf8.c_str(); }

private:
    WideString m_wsMessage;
    std::string m_sUtf8;
};

// The platform's conversion, input/output and range errors.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
class ERangeError : public Exception {
public:
    using Exception::Exception;
};
// A failed assertion on input the caller controls; carries the assertion text.
class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

}  // namespace qv
