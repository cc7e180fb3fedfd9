#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QLocale>
#include <QTemporaryDir>

// Helpers shared by the test executables.
namespace TestSupport {

// Gives the test a fresh program folder (TRO_PROGRAM_DIR) and per-user store
// (TRO_USER_STORE) for its lifetime.
class ProgramDir
{
public:
    ProgramDir();
    ~ProgramDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldProgram;
    QByteArray m_oldStore;
    QByteArray m_oldFiles;
};

// Makes `locale` the default locale (dates, numbers as the pages print
// them) for its lifetime, then puts the one before it back.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_before); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_before;
};

// Answers every message, input and file box from a queue and records what
// was asked. With the queue empty, a box gets its default button.
class DialogRecorder
{
public:
    DialogRecorder();
    ~DialogRecorder();
    void answer(int result, const QString &text = {}) { m_answers.append({result, text, {}}); }
    // An answer carrying the values of a colour, font or printer dialog.
    void answer(const Dialogs::Answer &a) { m_answers.append(a); }
    const QList<Dialogs::Request> &requests() const { return m_requests; }
    QStringList texts() const;
    void clear() { m_requests.clear(); m_answers.clear(); }

private:
    QList<Dialogs::Answer> m_answers;
    QList<Dialogs::Request> m_requests;
};

}
