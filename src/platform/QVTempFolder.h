// The private per-user temporary folder: $TMPDIR/quorvane-<uid>/ (TMPDIR defaults to /tmp),
// mode 0700, created on first use. A folder of that name that is a link, not a folder, or
// owned by another user is refused, so no other user can place or read our files there.
#pragma once
#include <string>

#include "QVException.h"

namespace qv {

// The folder's path with a trailing "/". EInOutError when it cannot be made private.
std::string PrivateTempFolder();

}  // namespace qv
