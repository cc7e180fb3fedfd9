#pragma once

// Module1::CurrentUserName and the rest of the session; see core/Session.h.
#include "core/Session.h"
