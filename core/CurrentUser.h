#pragma once

#include <QString>

namespace Module1 {

// Name of the user logged in; "" until a login sets it. The event log writer
// sets it to "admin" when it finds it empty, and it stays so until a login.
inline QString CurrentUserName;

}
