/*
 * Points the process at temporary settings, or at a queue of prepared dialog answers, for as long
 * as an object lives, and undoes it in the destructor.
 */
#include "testsupport/TestSupport.h"

namespace TestSupport {

ProgramDir::ProgramDir()
    : m_oldProgram(qgetenv("TRO_PROGRAM_DIR")), m_oldStore(qgetenv("TRO_USER_STORE")), m_oldFiles(qgetenv("TRO_USER_FILES"))
{
    qputenv("TRO_PROGRAM_DIR", m_dir.path().toUtf8());
    qputenv("TRO_USER_STORE", m_dir.filePath(QStringLiteral("userstore.ini")).toUtf8());
    qputenv("TRO_USER_FILES", m_dir.filePath(QStringLiteral("userfiles")).toUtf8());
}

ProgramDir::~ProgramDir()
{
    // An empty old value counts as unset, because qgetenv gives the same result for both.
    if (m_oldProgram.isEmpty()) qunsetenv("TRO_PROGRAM_DIR"); else qputenv("TRO_PROGRAM_DIR", m_oldProgram);
    if (m_oldStore.isEmpty()) qunsetenv("TRO_USER_STORE"); else qputenv("TRO_USER_STORE", m_oldStore);
    if (m_oldFiles.isEmpty()) qunsetenv("TRO_USER_FILES"); else qputenv("TRO_USER_FILES", m_oldFiles);
}

DialogRecorder::DialogRecorder()
{
    Dialogs::setResponder([this](const Dialogs::Request &request) {
        m_requests.append(request);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        // With no answer queued, a message box gets its default button and every other kind of box
        // is cancelled.
        Dialogs::Answer a;
        a.result = request.kind == Dialogs::Request::Message
            ? Dialogs::defaultResult(request.buttons | request.defaultButton)
            : int(Dialogs::Cancel);
        return a;
    });
}

DialogRecorder::~DialogRecorder()
{
    // The responder captured this object, so it must not outlive it.
    Dialogs::setResponder({});
}

QStringList DialogRecorder::texts() const
{
    QStringList out;
    for (const auto &r : m_requests)
        out << r.text;
    return out;
}

}
