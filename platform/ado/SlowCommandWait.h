#pragma once

namespace ado {

// What the window shows while a server command runs long: after
// kSlowCommandMs the connection calls begin() once, then keeps calling
// pump() between short waits for the server (pump keeps the windows painted
// and returns false once the user asks to cancel, which sends the server a
// cancel request), and end() when the command is over. Used only on the
// thread of the application object; none is set by default (tests, tools and
// worker threads wait without a window). The command time-out stays the
// limit either way.
class SlowCommandWait
{
public:
    virtual ~SlowCommandWait() = default;
    virtual void begin() = 0;
    virtual bool pump() = 0;
    virtual void end() = 0;
};

constexpr int kSlowCommandMs = 2000;

// Installs the wait of every connection (null: none).
void setSlowCommandWait(SlowCommandWait *wait);

}
