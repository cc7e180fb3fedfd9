#pragma once

// The rights flags (Module1::RightInvoiceNew …) are aliases of the session's
// rights; see core/Session.h.
#include "core/Session.h"
