// Tables read from files that come from outside (list imports, table imports,
// marketplace sales files): comma-separated text and workbook sheets. Any
// bytes must read without a crash, in time and memory proportional to their
// size; every row read has a value per column; and a text cell marked by the
// program's CSV writers reads back as the text it was.

#include "platform/TableFiles.h"

#include <QDir>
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

void checkTable(const TableFiles::Table &t)
{
    for (const QVariantList &row : t.rows)
        require(row.size() == t.columns.size());
    for (const QString &c : t.columns)
        require(!c.isEmpty());
}

// The first byte chooses the reader: comma-separated text with or without a
// header line, or a workbook of either kind written to a file.
void readWorkbook(const QByteArray &bytes, const char *suffix)
{
    static QTemporaryDir dir;
    require(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("input.") + QLatin1String(suffix));
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(f.write(bytes) == bytes.size());
    }
    QString error;
    const QStringList sheets = TableFiles::sheetNames(path, &error);
    int read = 0;
    for (const QString &sheet : sheets) {
        if (++read > 4)
            break;
        TableFiles::Table t;
        if (TableFiles::readSheet(path, sheet, t, &error))
            checkTable(t);
        else
            require(!error.isEmpty());
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (mode % 4) {
    case 0:
    case 1: {
        TableFiles::Table t;
        QString error;
        if (TableFiles::readCsvText(bytes, mode % 4 == 1, t, &error)) {
            checkTable(t);
            // What the writers mark reads back as it was.
            for (const QVariantList &row : t.rows)
                for (const QVariant &v : row)
                    if (!v.isNull()) {
                        const QString text = v.toString();
                        require(TableFiles::csvCellValue(TableFiles::csvCellText(text)) == text);
                    }
        } else {
            require(!error.isEmpty());
        }
        break;
    }
    case 2:
        readWorkbook(bytes, "xlsx");
        break;
    default:
        readWorkbook(bytes, "xls");
        break;
    }
    return 0;
}
