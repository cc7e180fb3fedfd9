#pragma once

#include <zip.h>

#include <memory>

// Owners of the zip library's handles: an archive opened with zip_open is
// discarded (nothing written) and an entry opened for reading is closed when
// the owner goes, on every way out. A caller that writes the archive calls
// zip_close itself and releases the owner only when that succeeded (a failed
// zip_close leaves the handle to be discarded).
struct ZipArchiveDiscard
{
    void operator()(zip_t *archive) const
    {
        if (archive)
            zip_discard(archive);
    }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveDiscard>;

struct ZipEntryClose
{
    void operator()(zip_file_t *entry) const
    {
        if (entry)
            zip_fclose(entry);
    }
};
using ZipEntry = std::unique_ptr<zip_file_t, ZipEntryClose>;
