#pragma once

// Reads and sets Module1::IsAdmin from units that also need the connection
// routines (the two headers that declare shared state are kept apart).
namespace LoginState {
bool isAdmin();
void setIsAdmin(bool admin);
}
