#pragma once

#include "platform/ado/SlowCommandWait.h"

#include <memory>

class QProgressDialog;

// The box a long server command shows: "Waiting for the database
// server..." with a Cancel button, application-modal so that nothing else
// starts on the busy connection, while every window keeps painting.
class CommandWaitBox final : public ado::SlowCommandWait
{
public:
    CommandWaitBox();
    ~CommandWaitBox() override;
    void begin() override;
    bool pump() override;
    void end() override;

    // The box while it is shown (tests), else null.
    QProgressDialog *dialog() const { return m_dialog.get(); }

    // Installs one box for the program's connections (start-up).
    static void install();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};
