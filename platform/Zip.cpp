#include "platform/Zip.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zip {

namespace {
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
}

bool zipFile(const QString &archive, const QString &file, QString *error)
{
    const QFileInfo source(file);
    if (!source.isFile())
        return fail(error, QStringLiteral("File not found: %1").arg(file));

    // An archive holds a copy of the database: it is readable by its owner
    // only. A new archive starts as an empty file of that mode and an
    // existing one is tightened to it, so the file that the archive writer
    // puts in its place, which takes the old file's mode, is never readable
    // by others.
    const QByteArray nativeArchive = QFile::encodeName(archive);
    const int fd = ::open(nativeArchive.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = fd >= 0;
    if (created)
        ::close(fd);
    else if (errno == EEXIST)
        ::chmod(nativeArchive.constData(), S_IRUSR | S_IWUSR);
    const auto dropCreated = [&] {
        if (created)
            QFile::remove(archive);
    };

    int code = 0;
    // The empty file just made is a new archive, not a damaged one.
    zip_t *za = zip_open(nativeArchive.constData(), created ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_CREATE, &code);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        dropCreated();
        return fail(error, QStringLiteral("%1: %2").arg(archive, text));
    }

    zip_source_t *src = zip_source_file(za, QFile::encodeName(source.absoluteFilePath()).constData(), 0, -1);
    if (!src) {
        const QString text = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        dropCreated();
        return fail(error, text);
    }
    const QByteArray entry = source.fileName().toUtf8();
    if (zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        const QString text = QString::fromUtf8(zip_strerror(za));
        zip_source_free(src);
        zip_discard(za);
        dropCreated();
        return fail(error, text);
    }
    // zip_close writes a temporary file and renames it over the archive, so a
    // failure here leaves the previous archive untouched.
    if (zip_close(za) < 0) {
        const QString text = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        dropCreated();
        return fail(error, text);
    }
    ::chmod(nativeArchive.constData(), S_IRUSR | S_IWUSR);
    return true;
}

}
