/*
 * Builds small archives through libzip and looks at files and databases by running command-line
 * programs. Both writers open the archive truncated, add entries from a source and let zip_close
 * do the writing, so data handed over earlier must live until then. The deflated entry comes from
 * a callback that makes its bytes on demand, so a huge size needs no memory to match. The program
 * runners start a process, wait for it and hand back its output or success.
 */
#include "testsupport/ZipFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace TestSupport {

bool writeRawZip(const QString &archive, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    for (const auto &[name, data] : entries) {
        // The last argument of zip_source_buffer passes the copy to libzip, which releases it with
        // free(), so it must come from malloc. At least one byte is asked for, so an empty entry
        // still has a real pointer.
        auto *copy = static_cast<char *>(std::malloc(size_t(qMax<qsizetype>(1, data.size()))));
        std::memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        const zip_int64_t i = zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE);
        // A source belongs to the archive only once zip_file_add succeeds; after a failure it is
        // still ours to free.
        if (i < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
    }
    return zip_close(za) == 0;
}

namespace {
struct BombSource
{
    QByteArray head;
    qint64 size = 0;
    qint64 at = 0;
};

zip_int64_t bombCallback(void *ud, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto *b = static_cast<BombSource *>(ud);
    switch (cmd) {
    // Opening rewinds, so the source can be read again from its start.
    case ZIP_SOURCE_OPEN:
        b->at = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // With a 4-byte head, size 10 and len 8, the reads give 8 bytes (head and 4 zeros), then 2
        // zeros, then 0, which ends the data. A head longer than size is cut at size.
        const qint64 n = qMin<qint64>(qint64(len), b->size - b->at);
        auto *out = static_cast<char *>(data);
        std::memset(out, 0, size_t(n));
        if (b->at < b->head.size())
            std::memcpy(out, b->head.constData() + b->at, size_t(qMin<qint64>(n, b->head.size() - b->at)));
        b->at += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(b->size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        delete b;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}
}

bool writeBombZip(const QString &archive, const QByteArray &name, const QByteArray &head, qint64 size)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        return false;
    auto *b = new BombSource{head, size, 0};
    zip_source_t *src = zip_source_function(za, bombCallback, b);
    // Without a source there is no later ZIP_SOURCE_FREE call to delete b, so it is deleted here;
    // once src exists, the callback does it.
    if (!src) {
        delete b;
        zip_discard(za);
        return false;
    }
    const zip_int64_t i = zip_file_add(za, name.constData(), src, ZIP_FL_OVERWRITE);
    if (i < 0) {
        zip_source_free(src);
        zip_discard(za);
        return false;
    }
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_DEFLATE, 9);
    return zip_close(za) == 0;
}

QStringList zipListing(const QString &archive)
{
    QProcess p;
    p.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool unzipEntry(const QString &archive, const QString &entry, const QString &folder)
{
    QProcess p;
    // -o overwrites without asking, as a question would leave the process waiting for an answer.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), QStringLiteral("-d"), folder, archive, entry});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QString sqlite3(const QString &database, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {database, sql});
    p.waitForFinished(60000);
    // Errors follow the normal output, so a failed statement shows its message in the result.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

QStringList filesUnder(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting lets two listings be compared.
    out.sort();
    return out;
}

}
