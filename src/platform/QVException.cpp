// The platform's general error.
#include "QVException.h"

namespace qv {

Exception::Exception(WideString p_wsMessage)
    : m_wsMessage(std::move(p_wsMessage)), m_sUtf8(WideToUtf8(m_wsMessage)) {}

}  // namespace qv
