#include "platform/ui/CommandWaitBox.h"

#include "platform/ProgramName.h"

#include <QApplication>
#include <QProgressDialog>

CommandWaitBox::CommandWaitBox() = default;

CommandWaitBox::~CommandWaitBox() = default;

void CommandWaitBox::begin()
{
    m_cancelled = false;
    m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Waiting for the database server..."),
                                                 QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    m_dialog->setObjectName(QStringLiteral("frmServerWait"));
    m_dialog->setWindowTitle(ProgramName::name());
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    // Cancel (or Escape) hides the box; the command then ends with the
    // server's answer to the cancel request.
    QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), [this] { m_cancelled = true; });
    m_dialog->show();
}

bool CommandWaitBox::pump()
{
    // The box is modal: only it takes input, every window repaints.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !m_cancelled;
}

void CommandWaitBox::end()
{
    if (m_dialog)
        m_dialog->hide();
    m_dialog.reset();
}

void CommandWaitBox::install()
{
    static CommandWaitBox box;
    ado::setSlowCommandWait(&box);
}
