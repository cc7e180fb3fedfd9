#pragma once

// A mail program driven through automation: there is none to drive on this
// platform, so the options that choose one stay hidden and mail goes through
// the program's own client or the desktop's mailto: handler.
namespace Module1 {

inline bool OutlookAvailable() { return false; }

}
