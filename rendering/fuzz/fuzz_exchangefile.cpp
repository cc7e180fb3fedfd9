// Document exchange files come from other installations and from anyone who
// edits them: any bytes must read without a crash, in time and memory
// proportional to their size, either as a document file or as a refusal.
// A file read from disk (a piece at a time) and the same bytes read whole
// give the same outcome and the same content; a refusal that the user is
// shown has a message; a file that is read holds no number a document
// cannot keep.

#include "core/NumberRange.h"
#include "platform/ado/AdoTypes.h"
#include "rendering/ExchangeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

// Every value of every rowset, row by row; checks the numbers on the way.
QList<QVariantList> valuesOf(const Exchange::DocumentFile &file, bool checkNumbers)
{
    QList<QVariantList> all;
    for (const auto &[element, rs] : file.rowsets) {
        require(!element.isEmpty());
        if (!rs)
            continue;
        require(file.rowset(element) != nullptr);
        if (rs->RecordCount() <= 0)
            continue;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            QVariantList row;
            for (int f = 0; f < rs->fieldCount(); ++f) {
                const QVariant v = rs->value(f);
                if (checkNumbers)
                    require(!NumberRange::refused(v));
                row << v;
            }
            all << row;
        }
        rs->MoveFirst();
    }
    return all;
}

bool sameValues(const QList<QVariantList> &a, const QList<QVariantList> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        for (qsizetype f = 0; f < a[r].size(); ++f) {
            const QVariant &x = a[r][f], &y = b[r][f];
            if (x.isNull() != y.isNull() || x.typeId() != y.typeId())
                return false;
            // NaN never equals itself; it is refused anyway.
            if (!x.isNull() && x != y && !(NumberRange::refused(x) && NumberRange::refused(y)))
                return false;
        }
    }
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    require(dir.isValid());
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    Exchange::DocumentFile whole;
    QString wholeWhy;
    const Exchange::ReadOutcome outcome = Exchange::readDocumentText(bytes, whole, &wholeWhy);
    switch (outcome) {
    case Exchange::ReadOutcome::Read: break;
    case Exchange::ReadOutcome::Unreadable: break;
    case Exchange::ReadOutcome::TooLarge:
    case Exchange::ReadOutcome::DocumentType:
    case Exchange::ReadOutcome::BadNumber: require(!wholeWhy.isEmpty()); break;
    }
    const QList<QVariantList> wholeValues = valuesOf(whole, outcome == Exchange::ReadOutcome::Read);

    const QString path = dir.filePath(QStringLiteral("document.xml"));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(f.write(bytes) == bytes.size());
    }
    Exchange::DocumentFile fromDisk;
    QString diskWhy;
    require(Exchange::readDocumentFile(path, fromDisk, &diskWhy) == outcome);
    require(diskWhy == wholeWhy);
    if (outcome != Exchange::ReadOutcome::Read)
        return 0;
    require(fromDisk.hasTime == whole.hasTime);
    require(fromDisk.document == whole.document && fromDisk.fromCompany == whole.fromCompany
            && fromDisk.emailCompany == whole.emailCompany && fromDisk.toCompany == whole.toCompany);
    require(fromDisk.rowsets.size() == whole.rowsets.size());
    for (qsizetype i = 0; i < whole.rowsets.size(); ++i)
        require(fromDisk.rowsets[i].first == whole.rowsets[i].first);
    require(sameValues(valuesOf(fromDisk, true), wholeValues));
    return 0;
}
