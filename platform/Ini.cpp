#include "platform/Ini.h"
#include "platform/IniValues.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kValueLimit = 199; // the reader's 200-character buffer less its terminator

// A settings file holds a few hundred lines; anything larger is not one, and
// reading it for every key would stall the program.
constexpr qint64 kFileLimit = 1024 * 1024;

struct IniText
{
    enum State { Missing, Loaded, Refused };
    State state = Missing;
    QString reason; // why a Refused file was not used
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

QMutex &refusalMutex()
{
    static QMutex m;
    return m;
}

modINI::RefusalHandler &refusalHandler()
{
    static modINI::RefusalHandler h;
    return h;
}

QSet<QString> &reportedFiles()
{
    static QSet<QString> s;
    return s;
}

// Says once per file (until another handler is installed) why it is not used.
void reportRefusal(const QString &path, const QString &reason)
{
    const QString message = QStringLiteral("The settings file %1 is not used: %2. The default settings are kept.")
                                .arg(QDir::toNativeSeparators(path), reason);
    modINI::RefusalHandler handler;
    {
        QMutexLocker lock(&refusalMutex());
        if (reportedFiles().contains(path))
            return;
        reportedFiles().insert(path);
        handler = refusalHandler();
    }
    if (handler)
        handler(message);
    else
        qWarning("%s", qPrintable(message));
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Reads a settings file: only a regular file (a link is followed to one) of
// at most kFileLimit bytes holding text. The file is opened without waiting,
// so a pipe or a device named in its place cannot stall the program.
IniText load(const QString &path)
{
    IniText text;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code != ENOENT && code != ENOTDIR) {
            text.state = IniText::Refused;
            text.reason = QStringLiteral("it cannot be read (%1)").arg(errnoText(code));
        }
        return text;
    }
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) != 0) {
        text.reason = QStringLiteral("it cannot be read (%1)").arg(errnoText(errno));
    } else if (!S_ISREG(st.st_mode)) {
        text.reason = QStringLiteral("it is not a regular file");
    } else if (st.st_size > kFileLimit) {
        text.reason = QStringLiteral("it is larger than 1 MB");
    } else {
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                text.reason = QStringLiteral("it cannot be read (%1)").arg(errnoText(errno));
                break;
            }
            if (n == 0)
                break;
            got += n;
            if (got == bytes.size() && got <= kFileLimit)
                bytes.resize(qMin<qsizetype>(bytes.size() * 2, kFileLimit + 1)); // it grew meanwhile
        }
        bytes.truncate(got);
        if (text.reason.isEmpty() && got > kFileLimit)
            text.reason = QStringLiteral("it is larger than 1 MB");
        else if (text.reason.isEmpty() && bytes.contains('\0'))
            text.reason = QStringLiteral("it is not a text file");
    }
    ::close(fd);
    if (!text.reason.isEmpty()) {
        text.state = IniText::Refused;
        return text;
    }
    text.state = IniText::Loaded;
    QString decoded = Windows1252::decodeUtf8OrWindows1252(bytes);
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    if (decoded.contains(QLatin1String("\r\n")))
        text.eol = QStringLiteral("\r\n");
    decoded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.lines = decoded.split(QLatin1Char('\n'));
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    return text;
}

// Loads a file that is about to be changed: a file that could not be used
// is reported and left alone.
bool loadForChange(const QString &path, IniText *text)
{
    *text = load(path);
    if (text->state != IniText::Refused)
        return true;
    reportRefusal(path, text->reason);
    return false;
}

// Reads for a value; a file that is not used is reported and gives defaults.
IniText loadForRead(const QString &path)
{
    IniText text = load(path);
    if (text.state == IniText::Refused)
        reportRefusal(path, text.reason);
    return text;
}

bool isSectionLine(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Splits "key=value"; false for lines that hold no key.
bool splitKey(const QString &line, QString *key, QString *value)
{
    if (isComment(line))
        return false;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return !key->isEmpty();
}

// Index range [begin, end) of the lines inside a section, or begin = -1.
void findSection(const QStringList &lines, const QString &section, int *begin, int *end)
{
    *begin = -1;
    *end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (!isSectionLine(lines[i], &name))
            continue;
        if (*begin >= 0) {
            *end = i;
            return;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            *begin = i + 1;
    }
}

QString cleanValue(QString value, int limit = kValueLimit)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return limit < 0 ? value : value.left(limit);
}

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Rewrites a file whose owner this process cannot give to a new file: in
// place, so that the file keeps its owner, group and mode.
bool writeInPlace(const QString &target, const QByteArray &bytes, bool secret)
{
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && secret && (st.st_mode & 0077))
        ok = ::fchmod(fd, kOwnerOnly) == 0;
    ok = ok && ::ftruncate(fd, 0) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Writes the lines back. A file the program creates is readable by its owner
// only, as settings files hold enciphered passwords; a file that receives a
// secret is tightened to that mode; otherwise an existing file keeps its mode
// and owner. Where the name is a link, the regular file it names is written;
// a link to nothing or to anything else is refused.
bool save(const QString &path, const IniText &text, bool secret)
{
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        target = info.canonicalFilePath();
        if (target.isEmpty()) {
            reportRefusal(path, QStringLiteral("it is a link to a file that does not exist"));
            return false;
        }
    }
    struct stat st {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode)) {
        reportRefusal(path, QStringLiteral("it is not a regular file"));
        return false;
    }
    QString out = text.lines.join(text.eol);
    out += text.eol;
    const QByteArray bytes = out.toUtf8();

    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return existed && writeInPlace(target, bytes, secret);
    const int fd = f.handle();
    // The new file replaces the old one: give it the old one's owner and
    // group; when that is not allowed, write the old file in place.
    if (existed && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        f.cancelWriting();
        return writeInPlace(target, bytes, secret);
    }
    if (!existed || secret) {
        const mode_t mode = existed ? (st.st_mode & 07777 & ~mode_t(0077)) | kOwnerOnly : kOwnerOnly;
        if (::fchmod(fd, mode) != 0)
            return false;
    }
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

bool writeValue(const QString &file, const QString &section, const QString &key, const QString &value, bool secret)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    IniText text;
    if (!loadForChange(file, &text))
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0) {
        if (!text.lines.isEmpty() && !text.lines.last().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        text.lines.append(entry);
        return save(file, text, secret);
    }
    int lastKey = begin - 1;
    for (int i = begin; i < end; ++i) {
        QString k;
        if (!splitKey(text.lines[i], &k, nullptr))
            continue;
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            const QString line = k + QLatin1Char('=') + value;
            // A value stored exactly so already is not written again: saving
            // a document stores many settings that seldom change, and each
            // write replaces the file and waits for the disk.
            if (text.lines[i] == line && !secret)
                return true;
            text.lines[i] = line;
            return save(file, text, secret);
        }
        lastKey = i;
    }
    // New keys go after the section's last key, before any blank lines that
    // separate it from the next section.
    int at = lastKey + 1;
    if (lastKey < begin) {
        at = begin;
        while (at < end && isComment(text.lines[at]))
            ++at;
    }
    text.lines.insert(at, entry);
    return save(file, text, secret);
}

}

namespace modINI {

namespace {

QString readValue(const QString &file, const QString &section, const QString &key, const QString &defaultValue, int limit)
{
    const IniText text = loadForRead(file);
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin >= 0) {
        for (int i = begin; i < end; ++i) {
            QString k;
            QString v;
            if (splitKey(text.lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
                return cleanValue(v, limit);
        }
    }
    return limit < 0 ? defaultValue : defaultValue.left(limit);
}

}

QString ReadIniValueWhole(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    return readValue(file, section, key, defaultValue, -1);
}

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    const IniText text = loadForRead(file);
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin >= 0) {
        for (int i = begin; i < end; ++i) {
            QString k;
            QString v;
            if (splitKey(text.lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
                return cleanValue(v);
        }
    }
    // The default comes back as the caller gave it: captions such as
    // "Customer: " keep the blank that separates them from what follows.
    return defaultValue.left(kValueLimit);
}

QStringList ReadIniValues(const QString &file, const QString &section, const QStringList &keys,
                          const QStringList &defaults)
{
    QStringList values;
    for (qsizetype i = 0; i < keys.size(); ++i)
        values << defaults.value(i).left(kValueLimit);
    const IniText text = loadForRead(file);
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0)
        return values;
    QList<bool> found(keys.size(), false);
    for (int i = begin; i < end; ++i) {
        QString k;
        QString v;
        if (!splitKey(text.lines[i], &k, &v))
            continue;
        // The first line of a key counts, as ReadIniValue reads it.
        for (qsizetype j = 0; j < keys.size(); ++j) {
            if (!found[j] && k.compare(keys[j], Qt::CaseInsensitive) == 0) {
                found[j] = true;
                values[j] = cleanValue(v);
            }
        }
    }
    return values;
}

bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value)
{
    return writeValue(file, section, key, value, false);
}

bool WriteIniSecret(const QString &file, const QString &section, const QString &key, const QString &value)
{
    return writeValue(file, section, key, value, true);
}

void setRefusalHandler(RefusalHandler handler)
{
    QMutexLocker lock(&refusalMutex());
    refusalHandler() = std::move(handler);
    reportedFiles().clear();
}

QStringList ReadIniKeys(const QString &file, const QString &section)
{
    QStringList keys;
    const IniText text = loadForRead(file);
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0)
        return keys;
    for (int i = begin; i < end; ++i) {
        QString k;
        if (splitKey(text.lines[i], &k, nullptr))
            keys << k;
    }
    return keys;
}

bool DeleteIniSection(const QString &file, const QString &section)
{
    IniText text;
    if (!loadForChange(file, &text))
        return false;
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0)
        return true;
    text.lines.erase(text.lines.begin() + (begin - 1), text.lines.begin() + end);
    return save(file, text, false);
}

}
