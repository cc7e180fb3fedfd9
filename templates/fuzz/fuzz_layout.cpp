// Layout texts and screen template texts come from files that users exchange
// and from database rows anyone may have edited: any text must read without a
// crash, in time and memory proportional to its size, and what was read must
// be written so that it reads back the same (write -> read -> write gives the
// same text, in both forms).

#include "templates/layout/LayoutText.h"
#include "templates/layout/ScreenTemplate.h"

#include <cstdint>
#include <iterator>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

void checkLayout(const QString &text, const Layout::ReadOptions &options)
{
    using namespace Layout;
    const ReadResult r = readLayoutText(text, options);
    const LayoutDesign &d = r.design;
    // Never more elements than records, numbered 1, 2, 3 ... per kind.
    require(d.elementCount() <= text.size() / 4 + 1);
    for (qsizetype i = 0; i < d.labels.size(); ++i)
        require(d.labels[i].index == i + 1 && d.labels[i].visible);
    for (qsizetype i = 0; i < d.lines.size(); ++i)
        require(d.lines[i].index == i + 1);

    const WriteResult db = writeLayoutText(d, TextForm::Database);
    const WriteResult file = writeLayoutText(d, TextForm::File);
    require(db.ok() == file.ok());
    if (!db.ok()) {
        require(!db.error.isEmpty() && db.text.isEmpty());
        return;
    }
    // Read back without the label-kind check: the text written is the design's own.
    const LayoutDesign again = readLayoutText(db.text).design;
    require(again.elementCount() == d.elementCount());
    const WriteResult db2 = writeLayoutText(again, TextForm::Database);
    require(db2.ok() && db2.text == db.text);
    // The quoted file form reads as the same design.
    const LayoutDesign fromFile = readLayoutText(file.text).design;
    const WriteResult db3 = writeLayoutText(fromFile, TextForm::Database);
    require(db3.ok() && db3.text == db.text);
}

void checkScreen(const QString &text)
{
    const QList<ScreenTemplateLine> lines = readScreenTemplateLines(text);
    require(lines.size() <= text.size() / 11 + 1);
    ScreenTemplate t;
    t.read(text, 0, 54);
    for (const auto &[row, r] : t.rows())
        require(row >= 0 && row <= 54);
    const QString written = t.text();
    require(ScreenTemplate(written).text() == written);
    require(ScreenTemplate(screenTemplateFromDts(t.dtsText())).text() == written);
    const ScreenTemplate fromDts(screenTemplateFromDts(text));
    require(ScreenTemplate(fromDts.text()).text() == fromDts.text());
}

// Random bytes seldom spell a record's first words: in the structured mode
// every line of the input starts with the head of a record chosen by its first
// character, so that the fuzzer spends its time on the fields.
QString structured(const QString &raw)
{
    static const char *const heads[] = {
        "picHead,label,1,", "picFooter,field,2,", "picItem,image,3,", "picHead,barcode,4,",
        "picItemHead,shape,5,", "picFooter,line,6,", "main,head,", "main,footer,", "document,",
        "\"picHead\",\"label\",1,", "\"picItem\",\"field\",", "scrHead,check,",
    };
    QString text;
    for (const QString &line : raw.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        text += QLatin1String(heads[line.front().unicode() % std::size(heads)]) + line.mid(1)
            + QLatin1String("\r\n");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: how the rest is read (Latin-1 reaches every code unit below
    // 256, among them the broken bar; UTF-16 the rest), the kind the reader
    // expects, and the structured mode.
    const uint8_t mode = data[0];
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const qsizetype restSize = qsizetype(size - 1);
    const QString raw = (mode & 1) ? QString(reinterpret_cast<const QChar *>(rest), restSize / 2)
                                   : QString::fromLatin1(rest, restSize);
    const QString text = (mode & 16) ? structured(raw) : raw;
    Layout::ReadOptions options;
    static const char *const kinds[] = {"", "Invoice", "CustomerLabel", "Product"};
    options.expectedKind = QString::fromLatin1(kinds[(mode >> 2) & 3]);
    checkLayout(text, options);
    checkScreen(text);

    // Escaping keeps every character but line feeds; unescaping undoes it for
    // texts without the two marks.
    if (!text.contains(QLatin1Char('~')) && !text.contains(QChar(0x00A6)) && !text.contains(QLatin1Char('\n'))) {
        QString expected = text;
        expected.replace(QLatin1Char('\r'), QLatin1String("\r\n"));
        require(modFunctions::UnescapeLayoutText(modFunctions::EscapeLayoutText(text)) == expected);
    }
    return 0;
}
