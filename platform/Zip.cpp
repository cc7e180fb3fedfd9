/*
 * Packs files into zip archives and lists, tests and extracts them through libzip. Zip::zipFile
 * fills in a cZip for a single file; cZip's adding and deleting share run, which turns file
 * patterns into members, queues the changes on the open archive and leaves the real work to
 * zip_close. For reading, Directory fills the entry list, and Unzip opens the archive again and
 * extracts the entries still selected by their stored libzip index. Directory therefore has to run
 * after setZipFile and before Unzip, with the archive unchanged in between. Failure texts are kept
 * in m_error.
 */
#include "platform/Zip.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Zip {

namespace {
// Returns false in every case, so a caller can report and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
}

bool zipFile(const QString &archive, const QString &file, QString *error, const Progress &progress)
{
    // Folders and missing names stop here, because expand would take a folder as all its files and
    // a missing name as a wildcard pattern.
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("File not found: %1").arg(file));
    cZip z;
    z.ZipFile = archive;
    z.StoreFolderNames = false;
    z.RecurseSubDirs = false;
    z.ClearFileSpecs();
    z.AddFileSpec(file);
    z.Progress = progress;
    if (z.Zip())
        return true;
    return fail(error, z.LastError());
}

}

namespace {

QString zipErrorText(int code)
{
    // A failed zip_open leaves only a code and no archive to ask for a message, so an error object
    // is built from the code. The text is copied before zip_error_fini, which may free it.
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return text;
}

// The state the library's callbacks report to.
struct CallbackState
{
    // Points at the caller's function, which may itself be empty; hence the two checks in
    // progressCallback.
    const Zip::Progress *progress = nullptr;
    // Sum of the unpacked sizes of the queued files, the scale for the reported byte count.
    qint64 total = 0;
    QString text;
    // Set by progressCallback, passed on to libzip by cancelCallback, and read by run to choose
    // the error text.
    bool cancelled = false;
};

// Converts libzip's fraction (0 to 1) to bytes: 0.25 with a total of 8000 reports 2000. Once the
// user's function has returned false it is not called again.
void progressCallback(zip_t *, double fraction, void *ud)
{
    auto *s = static_cast<CallbackState *>(ud);
    if (s->progress && *s->progress && !s->cancelled)
        if (!(*s->progress)(qint64(fraction * double(s->total)), s->total, s->text))
            s->cancelled = true;
}

// The progress callback has no return value, so stopping needs this second one: a nonzero result
// makes zip_close give up with an error.
int cancelCallback(zip_t *, void *ud)
{
    return static_cast<CallbackState *>(ud)->cancelled ? 1 : 0;
}

// The files a file pattern names: a file, a folder (its files, with
// subfolders when recursing) or a wildcard pattern in a folder. Each comes
// with the name it is stored under.
struct Member
{
    QString path;
    QString entry;
};

QList<Member> expand(const QString &spec, const QString &base, bool recurse, bool folderNames, bool hidden)
{
    QList<Member> out;
    // A relative pattern is taken from base when one is given; an absolute one ignores base.
    const QString path = QDir::isAbsolutePath(spec) || base.trimmed().isEmpty() ? spec : QDir(base).filePath(spec);
    const QFileInfo info(path);
    // The name relative to root: /data/sub/a.txt under /data becomes sub/a.txt. A file outside
    // root would get a name starting with ../ and is stored under its bare file name instead.
    const auto entryName = [&](const QString &file, const QString &root) {
        if (!folderNames)
            return QFileInfo(file).fileName();
        QString rel = QDir(root).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(rel))
            rel = QFileInfo(file).fileName();
        return rel;
    };
    if (info.isFile()) {
        const QString root = base.trimmed().isEmpty() ? info.absolutePath() : base;
        // A relative spec keeps its own folders, cleaned: sub/./a.txt is stored as sub/a.txt. An
        // absolute one is named relative to base, or to its own folder when there is no base.
        out.append({info.absoluteFilePath(), folderNames && !QDir::isAbsolutePath(spec) ? QDir::cleanPath(spec)
                                                                                         : entryName(info.absoluteFilePath(), root)});
        return out;
    }
    QString folder = path;
    QStringList filters;
    if (!info.isDir()) {
        folder = info.absolutePath();
        filters << info.fileName();
    }
    // Only files are listed, so an empty folder leaves no trace in the archive.
    QDir::Filters f = QDir::Files | QDir::NoDotAndDotDot;
    if (hidden)
        f |= QDir::Hidden | QDir::System;
    QDirIterator it(folder, filters, f, recurse ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        // Names are relative to the folder being listed, not to base.
        out.append({file, entryName(file, folder)});
    }
    return out;
}

}

bool cZip::Zip()
{
    return run(false);
}

bool cZip::Delete()
{
    return run(true);
}

// Adds the files the specs match, or with remove deletes the entries they name. Up to zip_close
// every change is only queued in memory.
bool cZip::run(bool remove)
{
    m_error.clear();
    if (ZipFile.trimmed().isEmpty()) {
        m_error = QStringLiteral("No archive name");
        return false;
    }
    QList<Member> members;
    if (!remove) {
        for (const QString &spec : std::as_const(m_specs))
            members += expand(spec, BasePath, RecurseSubDirs, StoreFolderNames, IncludeSystemAndHiddenFiles);
        // Checked before the archive is touched, so a pattern without matches leaves no empty file
        // behind.
        if (members.isEmpty()) {
            m_error = QStringLiteral("Nothing to do: no file matches %1").arg(m_specs.join(QStringLiteral(", ")));
            return false;
        }
    }

    // An archive holds a copy of the database: it is readable by its owner
    // only. A new archive starts as an empty file of that mode and an
    // existing one is tightened to it, so the file that the archive writer
    // puts in its place, which takes the old file's mode, is never readable
    // by others.
    const QByteArray nativeArchive = QFile::encodeName(ZipFile);
    // O_EXCL makes the test for an existing file and its creation one step, so created is true
    // only if this call made the file. Any other failure, such as a missing folder, is left for
    // zip_open to report.
    const int fd = ::open(nativeArchive.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    const bool created = fd >= 0;
    if (created)
        ::close(fd);
    else if (errno == EEXIST)
        ::chmod(nativeArchive.constData(), S_IRUSR | S_IWUSR);
    int code = 0;
    // The empty file just made is a new archive, not a damaged one.
    ZipArchive archive(zip_open(nativeArchive.constData(), created ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_CREATE, &code));
    zip_t *za = archive.get();
    // Gives up the queued changes before touching the file, and removes the file only if this call
    // created it; an existing archive stays. The text must be complete before the call, since za
    // is no longer usable after the reset.
    const auto failWith = [&](const QString &text) {
        archive.reset();
        if (created)
            QFile::remove(ZipFile);
        m_error = text;
        return false;
    };

    if (!za)
        return failWith(QStringLiteral("%1: %2").arg(ZipFile, zipErrorText(code)));

    if (remove) {
        for (const QString &spec : std::as_const(m_specs)) {
            // Entries are looked up the way Zip stores them: docs/a.txt with folder names,
            // otherwise a.txt. A name the archive lacks is passed over without an error.
            const QByteArray name = (StoreFolderNames ? QDir::cleanPath(spec) : QFileInfo(spec).fileName()).toUtf8();
            const zip_int64_t i = zip_name_locate(za, name.constData(), ZIP_FL_ENC_UTF_8);
            if (i >= 0)
                zip_delete(za, zip_uint64_t(i));
        }
    }

    CallbackState state;
    state.progress = &Progress;
    // Names queued in this call. Without folder names a/x.txt and b/x.txt both become x.txt; the
    // first is kept, where ZIP_FL_OVERWRITE alone would let the later one replace it.
    QSet<QString> added;
    for (const Member &m : std::as_const(members)) {
        const QFileInfo file(m.path);
        const QByteArray entry = m.entry.toUtf8();
        if (added.contains(m.entry))
            continue;
        const zip_int64_t existing = zip_name_locate(za, entry.constData(), ZIP_FL_ENC_UTF_8);
        // Freshening only replaces entries the archive already has.
        if (FreshenFiles && existing < 0)
            continue;
        // Equal times count as not newer and keep the entry; an entry without a stored time is
        // replaced.
        if (UpdateOnlyIfNewer && existing >= 0) {
            zip_stat_t st;
            if (zip_stat_index(za, zip_uint64_t(existing), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)
                && file.lastModified().toSecsSinceEpoch() <= qint64(st.mtime))
                continue;
        }
        // Offset 0 and length -1 mean the whole file. libzip reads it during zip_close, so the
        // file has to stay in place until then.
        zip_source_t *src = zip_source_file(za, QFile::encodeName(m.path).constData(), 0, -1);
        if (!src)
            return failWith(QString::fromUtf8(zip_strerror(za)));
        const zip_int64_t index = zip_file_add(za, entry.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the add succeeds; on failure it must be
        // freed here. The message is fetched first.
        if (index < 0) {
            const QString text = QString::fromUtf8(zip_strerror(za));
            zip_source_free(src);
            return failWith(text);
        }
        // Deflate at level 6, the zip program's default (this library's own
        // default is the slowest level, 9, for a few percent less size).
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
        // Keeps the file's own time, which later UpdateOnlyIfNewer and ExtractOnlyNewer
        // comparisons rely on.
        zip_file_set_mtime(za, zip_uint64_t(index), time_t(file.lastModified().toSecsSinceEpoch()), 0);
        added.insert(m.entry);
        state.total += file.size();
        state.text = m.entry;
    }
    // The step of 0.001 limits the calls to about a thousand per archive. The state lives on the
    // stack, which is enough because zip_close runs before this method returns, and so no function
    // to free it is given.
    if (Progress) {
        zip_register_progress_callback_with_state(za, 0.001, progressCallback, nullptr, &state);
        zip_register_cancel_callback_with_state(za, cancelCallback, nullptr, &state);
    }
    // zip_close writes a temporary file and renames it over the archive, so a
    // failure here leaves the previous archive untouched.
    if (zip_close(za) < 0) {
        // After a failed zip_close the archive is still open, so its message can be read here and
        // failWith still has to let go of it.
        const QString text = state.cancelled ? QStringLiteral("Cancelled") : QString::fromUtf8(zip_strerror(za));
        return failWith(text);
    }
    // Closed and freed by zip_close.
    archive.release();
    ::chmod(nativeArchive.constData(), S_IRUSR | S_IWUSR);
    return true;
}

// ---- cUnzip -----------------------------------------------------------------

void cUnzip::setZipFile(const QString &path)
{
    m_zipFile = path;
    // The entries belong to the previous archive; the list stays empty until Directory is called.
    m_entries.clear();
}

// Entries are numbered from 1, so entry(1) is m_entries[0]. A number out of range gives a shared
// blank entry, which spares the callers a check.
const cUnzip::Entry &cUnzip::entry(int i) const
{
    static const Entry none;
    return i >= 1 && i <= m_entries.size() ? m_entries.at(i - 1) : none;
}

int cUnzip::FileCompressionRatio(int i) const
{
    const Entry &e = entry(i);
    // Packed size as a percentage of the full size, rounded down: 250 of 1000 gives 25. Empty
    // entries give 0 instead of a division by zero.
    return e.size > 0 ? int((e.packedSize * 100) / e.size) : 0;
}

void cUnzip::setFileSelected(int i, bool on)
{
    if (i >= 1 && i <= m_entries.size())
        m_entries[i - 1].selected = on;
}

namespace {
QString methodName(zip_uint16_t m)
{
    switch (m) {
    case ZIP_CM_STORE: return QStringLiteral("Stored");
    case ZIP_CM_DEFLATE: return QStringLiteral("Deflated");
    case ZIP_CM_DEFLATE64: return QStringLiteral("Deflate64");
    case ZIP_CM_BZIP2: return QStringLiteral("BZip2");
    case ZIP_CM_LZMA: return QStringLiteral("LZMA");
    case ZIP_CM_XZ: return QStringLiteral("XZ");
    default: return QStringLiteral("Unknown");
    }
}
}

// Starts from an empty list, so after a failure there are no entries and m_error says why.
void cUnzip::Directory()
{
    m_entries.clear();
    m_error.clear();
    int code = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_RDONLY, &code));
    zip_t *za = archive.get();
    if (!za) {
        m_error = QStringLiteral("%1: %2").arg(m_zipFile, zipErrorText(code));
        return;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        // Skipped entries, here and for folders below, make list positions differ from libzip's;
        // that is why index is stored.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        QString stored = QString::fromUtf8(st.name);
        stored.truncate(stored.indexOf(QChar(0)) < 0 ? stored.size() : stored.indexOf(QChar(0)));
        // Both kinds of separator are treated alike: docs/2020/a.txt gives the directory docs\2020
        // and the name a.txt. targetPath splits on the same backslash.
        stored.replace(u'/', u'\\');
        const qsizetype cut = stored.lastIndexOf(u'\\');
        Entry e;
        e.name = stored.mid(cut + 1);
        if (e.name.isEmpty())
            continue; // a folder entry
        e.directory = cut < 0 ? QString() : stored.left(cut);
        // An unknown size becomes 0, and Unzip then stops that entry as soon as it yields data.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.packedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        if (st.valid & ZIP_STAT_MTIME) {
            QDateTime d = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
            // Seconds are dropped, so 10:42:37 becomes 10:42:00; ExtractOnlyNewer compares against
            // this shortened time.
            d.setTime(QTime(d.time().hour(), d.time().minute()));
            e.date = d;
        }
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? methodName(st.comp_method) : QString();
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        e.index = i;
        m_entries.append(e);
    }
}

// Where an entry is extracted to, or an empty string if it has no acceptable place, which Unzip
// treats as an error. With the target folder /out, the directory docs\2020 and the name a.txt give
// /out/docs/2020/a.txt.
QString cUnzip::targetPath(int i) const
{
    const Entry &e = entry(i);
    if (e.name.isEmpty() || e.name == QLatin1String(".") || e.name == QLatin1String(".."))
        return {};
    const QString root = QDir::cleanPath(QDir(UnzipFolder).absolutePath());
    QString rel = e.name;
    if (UseFolderNames && !e.directory.isEmpty()) {
        // Stored folders stay below the target folder: no absolute names,
        // drive letters or steps up.
        QStringList parts;
        // Skipping empty parts turns a leading separator into a relative path: \etc becomes etc. A
        // step up refuses the whole entry, while a dot or a part with a colon is just left out.
        for (const QString &p : e.directory.split(u'\\', Qt::SkipEmptyParts)) {
            if (p == QLatin1String(".."))
                return {};
            if (p == QLatin1String(".") || p.contains(u':'))
                continue;
            parts << p;
        }
        parts << e.name;
        rel = parts.join(u'/');
    }
    const QString target = QDir::cleanPath(root + u'/' + rel);
    // The slash belongs to the comparison: without it /out2/a would pass as lying below /out.
    if (!target.startsWith(root + u'/'))
        return {};
    return target;
}

// Checks sizes and free space for the whole selection before writing any entry, then extracts in
// list order and stops at the first error. Files finished before that error stay.
bool cUnzip::Unzip()
{
    m_error.clear();
    if (m_zipFile.isEmpty())
        return false;
    int code = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(m_zipFile).constData(), ZIP_RDONLY, &code));
    zip_t *za = archive.get();
    if (!za) {
        m_error = QStringLiteral("%1: %2").arg(m_zipFile, zipErrorText(code));
        return false;
    }
    qint64 total = 0;
    for (const Entry &e : std::as_const(m_entries)) {
        if (!e.selected)
            continue;
        total += e.size;
        // Dividing the size avoids the overflow that multiplying packedSize could cause. If
        // MaxExpansion were 1000, 2000000 bytes packed into 1500 would be refused, since 2000 is
        // more than 1500. Entries up to 1 MiB are exempt.
        if (e.size > (1ll << 20) && e.size / MaxExpansion > e.packedSize) {
            m_error = QStringLiteral("%1 is not a usable archive: its entry %2 would expand from %3 to %4 bytes")
                          .arg(QFileInfo(m_zipFile).fileName(), e.name, QString::number(e.packedSize),
                               QString::number(e.size));
            return false;
        }
    }
    if (!TestZip) {
        // The folder has to exist before its volume can be queried. If the volume is unknown, free
        // is -1 and the space check is left out.
        QDir().mkpath(UnzipFolder);
        const QStorageInfo volume(UnzipFolder);
        const qint64 free = volume.isValid() ? volume.bytesAvailable() : -1;
        if (free >= 0 && total > free - FreeSpaceReserve) {
            m_error = QStringLiteral("Not enough free space in %1: the archive needs %2 bytes, %3 are free")
                          .arg(QDir::toNativeSeparators(UnzipFolder), QString::number(total), QString::number(free));
            return false;
        }
    }
    qint64 done = 0;
    bool ok = true;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (int i = 1; i <= m_entries.size() && ok; ++i) {
        const Entry &e = m_entries.at(i - 1);
        if (!e.selected)
            continue;
        const QString target = targetPath(i);
        if (target.isEmpty()) {
            m_error = QStringLiteral("Entry %1 would be written outside %2").arg(e.name, UnzipFolder);
            ok = false;
            break;
        }
        const QFileInfo existing(target);
        if (existing.exists()) {
            // An entry without a date cannot be compared, so with OverwriteExisting it is
            // extracted.
            if (!OverwriteExisting || (ExtractOnlyNewer && e.date.isValid() && existing.lastModified() >= e.date))
                continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            m_error = QStringLiteral("Cannot create the folder of %1").arg(target);
            ok = false;
            break;
        }
        const ZipEntry entry(zip_fopen_index(za, zip_uint64_t(e.index), 0));
        zip_file_t *zf = entry.get();
        if (!zf) {
            m_error = QString::fromUtf8(zip_strerror(za));
            ok = false;
            break;
        }
        // Written beside the target and renamed over it once complete, so
        // that a damaged entry never replaces a good file.
        const QString partial = target + QStringLiteral(".part");
        QFile out(partial);
        // A partial file left by an interrupted run would make the NewOnly open fail.
        out.remove();
        if (!TestZip && !out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_error = QStringLiteral("%1: %2").arg(partial, out.errorString());
            ok = false;
            break;
        }
        // Set before any data is written, so the contents are readable by the owner only; the
        // rename keeps this mode.
        if (!TestZip)
            out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        qint64 written = 0;
        for (;;) {
            // Reading to the end also lets libzip verify the checksum; a mismatch arrives as a
            // negative result.
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                m_error = QStringLiteral("%1: %2").arg(e.name, QString::fromUtf8(zip_file_strerror(zf)));
                ok = false;
                break;
            }
            if (n == 0)
                break;
            // An entry that yields more than it states lies about its size:
            // stop before the excess reaches the disk.
            written += n;
            if (written > e.size) {
                m_error = QStringLiteral("%1: the entry holds more data than the archive states").arg(e.name);
                ok = false;
                break;
            }
            if (!TestZip && out.write(buffer.constData(), n) != n) {
                m_error = QStringLiteral("%1: %2").arg(partial, out.errorString());
                ok = false;
                break;
            }
            done += n;
            if (Progress && !Progress(done, total, e.name)) {
                m_error = QStringLiteral("Cancelled");
                ok = false;
                break;
            }
        }
        if (TestZip)
            continue;
        // Writes are buffered, so a full disk may show only here, before the old file is given up.
        if (ok && !out.flush())
            ok = false;
        out.close();
        if (ok) {
            // QFile::rename does not replace an existing file, so the old one has to go first.
            QFile::remove(target);
            if (!QFile::rename(partial, target)) {
                m_error = QStringLiteral("Cannot write %1").arg(target);
                ok = false;
            }
        }
        // Errors and cancelling leave no partial file behind.
        if (!ok)
            QFile::remove(partial);
    }
    return ok;
}
