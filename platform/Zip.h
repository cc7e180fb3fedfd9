#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Zip archives of database backups.
namespace Zip {

// Called while an archive is written or read: bytes done of the total, and a
// text naming the file. Returning false stops the operation.
using Progress = std::function<bool(qint64 done, qint64 total, const QString &text)>;

// Adds `file` to the archive `archive` as one entry under its bare file name
// (no folder names). An archive that does not exist is created; in an existing
// archive an entry of the same name is replaced and other entries are kept.
// Returns false and fills *error (when given) on failure; the archive is then
// left as it was.
bool zipFile(const QString &archive, const QString &file, QString *error = nullptr, const Progress &progress = {});

}

// Writes an archive from a list of files. Archives are readable and writable
// by their owner only; writing goes to a temporary file that replaces the
// archive at the end, so a failure leaves an existing archive as it was.
class cZip
{
public:
    QString ZipFile;
    // When not blank, relative file patterns are taken from this folder.
    QString BasePath;
    bool StoreFolderNames = false;
    bool RecurseSubDirs = false;
    bool StoreDirectories = false;
    bool IncludeSystemAndHiddenFiles = false;
    // Replace an entry only when the file is newer than the entry.
    bool UpdateOnlyIfNewer = false;
    // Only replace entries already in the archive.
    bool FreshenFiles = false;
    // 0 verbose, 1 quiet, 2 neither.
    int MessageLevel = 2;

    void ClearFileSpecs() { m_specs.clear(); }
    void AddFileSpec(const QString &spec) { m_specs << spec; }
    int FileSpecCount() const { return int(m_specs.size()); }
    // 1-based.
    QString FileSpec(int index) const { return m_specs.value(index - 1); }

    // Writes the listed files into ZipFile. False with LastError() on failure.
    bool Zip();
    // Removes the entries named by the listed file patterns from ZipFile.
    bool Delete();

    QString LastError() const { return m_error; }
    Zip::Progress Progress;

private:
    bool run(bool remove);
    QStringList m_specs;
    QString m_error;
};

// Lists the entries of an archive and extracts them into a folder.
class cUnzip
{
public:
    struct Entry
    {
        QString name;      // bare file name
        QString directory; // folder part of the stored name, "\" as separator
        qint64 size = 0;
        qint64 packedSize = 0;
        QDateTime date;
        quint32 crc = 0;
        QString method;
        bool encrypted = false;
        bool selected = true;
        qint64 index = 0;  // position in the archive
    };

    QString ZipFile() const { return m_zipFile; }
    // Setting the archive forgets the listed entries.
    void setZipFile(const QString &path);
    QString UnzipFolder;
    // Keep the folders of the stored names under UnzipFolder (they never
    // reach outside it); off: every entry lands in UnzipFolder by its bare name.
    bool UseFolderNames = false;
    // Replace a file of the same name in the target folder (off: keep it and
    // skip the entry).
    bool OverwriteExisting = true;
    bool ExtractOnlyNewer = false;
    bool TestZip = false;
    int MessageLevel = 0;

    // Reads the entry list; an unreadable archive leaves FileCount() at 0.
    void Directory();
    int FileCount() const { return int(m_entries.size()); }
    // 1-based entry index.
    QString FileName(int i) const { return entry(i).name; }
    QString FileDirectory(int i) const { return entry(i).directory; }
    qint64 FileSize(int i) const { return entry(i).size; }
    qint64 FilePackedSize(int i) const { return entry(i).packedSize; }
    int FileCompressionRatio(int i) const;
    QDateTime FileDate(int i) const { return entry(i).date; }
    quint32 FileCRC(int i) const { return entry(i).crc; }
    QString FileCompressionMethod(int i) const { return entry(i).method; }
    bool FileEncrypted(int i) const { return entry(i).encrypted; }
    bool FileSelected(int i) const { return entry(i).selected; }
    void setFileSelected(int i, bool on);

    // Extracts the selected entries (all after Directory). Each file is
    // written beside its target and renamed into place once its checksum
    // has been verified. False with LastError() when an entry failed.
    //
    // Before anything is written, the selected entries are refused when
    // their stated sizes together do not fit the free space of UnzipFolder
    // (less a reserve), or when an entry states more than
    // MaxExpansion times its packed size (a "zip bomb": deflate cannot
    // reach much more than 1000 to 1, so honest files stay well below).
    // While writing, an entry that yields more bytes than it states is
    // refused at once.
    bool Unzip();
    // Largest accepted ratio of an entry's stated size to its packed size
    // (entries of up to 1 MB are not held to it).
    static constexpr qint64 MaxExpansion = 1000;
    // Free space kept on the target's file system beyond the extracted files.
    static constexpr qint64 FreeSpaceReserve = 64ll << 20;

    QString LastError() const { return m_error; }
    // The path the file of entry i is (or would be) extracted to; "" when its
    // name cannot be placed inside UnzipFolder.
    QString targetPath(int i) const;
    Zip::Progress Progress;

private:
    const Entry &entry(int i) const;
    QString m_zipFile;
    QList<Entry> m_entries;
    QString m_error;
};
