/*
 * Passes reads and writes straight through to Module1::IsAdmin, keeping no copy.
 */
#include "database/login/LoginState.h"

#include "core/AppState.h"

namespace LoginState {
bool isAdmin() { return Module1::IsAdmin; }
void setIsAdmin(bool admin) { Module1::IsAdmin = admin; }
}
