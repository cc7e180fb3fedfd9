#include "platform/Ini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

constexpr int kValueLimit = 199; // the reader's 200-character buffer less its terminator

struct IniText
{
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

// Settings files written by this program are UTF-8; older files in the
// Windows ANSI code page are read as Windows-1252 when they are not valid UTF-8.
IniText load(const QString &path)
{
    IniText text;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return text;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi("windows-1252");
        decoded = ansi.isValid() ? ansi.decode(bytes) : QString::fromLatin1(bytes);
    }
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

QString cleanValue(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value.left(kValueLimit);
}

// Settings files can hold enciphered passwords: a file the program creates is
// readable by its owner only; an existing file keeps its permissions.
bool save(const QString &path, const IniText &text)
{
    const bool existed = QFile::exists(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString out = text.lines.join(text.eol);
    out += text.eol;
    f.write(out.toUtf8());
    if (!f.commit())
        return false;
    if (!existed)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

}

namespace modINI {

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    const IniText text = load(file);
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
    // The default comes back with its trailing blanks removed, as the
    // profile reader does; leading blanks stay.
    QString fallback = defaultValue.left(kValueLimit);
    while (!fallback.isEmpty() && fallback.back().isSpace())
        fallback.chop(1);
    return fallback;
}

bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    IniText text = load(file);
    const QString entry = key + QLatin1Char('=') + value;
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0) {
        if (!text.lines.isEmpty() && !text.lines.last().trimmed().isEmpty())
            text.lines.append(QString());
        text.lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        text.lines.append(entry);
        return save(file, text);
    }
    int lastKey = begin - 1;
    for (int i = begin; i < end; ++i) {
        QString k;
        if (!splitKey(text.lines[i], &k, nullptr))
            continue;
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            text.lines[i] = k + QLatin1Char('=') + value;
            return save(file, text);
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
    return save(file, text);
}

QStringList ReadIniKeys(const QString &file, const QString &section)
{
    QStringList keys;
    const IniText text = load(file);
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
    IniText text = load(file);
    int begin = 0;
    int end = 0;
    findSection(text.lines, section, &begin, &end);
    if (begin < 0)
        return true;
    text.lines.erase(text.lines.begin() + (begin - 1), text.lines.begin() + end);
    return save(file, text);
}

}
