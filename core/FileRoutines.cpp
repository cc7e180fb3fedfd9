/*
 * Tests, deletes, reads and writes whole files by path. ReadTextFile brings every line end to CR
 * LF, and WriteTextFile adds one more CR LF after its text, so writing back what was read adds an
 * empty line at the end. Failures differ by routine: writing throws std::runtime_error, reading
 * gives an empty text, deleting reports nothing.
 */
#include "core/FileRoutines.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace Module {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void DeleteFileIfExists(const QString &path)
{
    if (!FileExists(path))
        return;
    // Windows refuses to remove a read-only file, so the owner's write permission is added first.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner
                                    | QFileDevice::ReadOwner);
    QFile::remove(path);
}

}

namespace Module1 {

QString GetTempFolder()
{
    const QString temp = QDir::tempPath();
    if (temp.isEmpty())
        return {};
    return temp.endsWith(QLatin1Char('/')) ? temp : temp + QLatin1Char('/');
}

void WriteTextFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // QSaveFile collects this in a temporary file that commit() puts in place of the old one, so a
    // failed write leaves the former file as it was. A write error shows up in commit().
    file.write((text + QLatin1String("\r\n")).toUtf8());
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    QString text = Windows1252::decodeUtf8OrWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QString out;
    out.reserve(text.size() + 64);
    // Where the line not yet copied begins. "a\r\nb\rc" comes out as "a\r\nb\r\nc\r\n"; skipping
    // the LF after a CR keeps the pair from making an empty line.
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out += QStringView(text).mid(start, i - start);
        out += QLatin1String("\r\n");
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n) {
        out += QStringView(text).mid(start);
        out += QLatin1String("\r\n");
    }
    return out;
}

}
