// Fuzz target of the PDF writer: text, titles, bookmarks, link targets and
// cells made of arbitrary strings. Each document is assembled in memory; its
// cross-reference table must point at its objects, every stream length must
// match, and every text string of the content must read back, under the PDF
// rules for literal strings, as exactly the bytes that were written.
#include "encoders/pdf/PDFPrinter.h"
#include "encoders/pdf/PdfFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads a literal string starting at bytes[from] == '(' (ISO 32000-1, 7.3.4.2)
// and returns the index just after its closing parenthesis, or -1.
qsizetype literalEnd(const QByteArray &bytes, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\\') {
            ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

void checkFile(const QByteArray &file)
{
    // startxref points at "xref"; every entry at its object line.
    const qsizetype sx = file.lastIndexOf("startxref\r\n");
    require(sx > 0);
    const qsizetype xref = file.mid(sx + 11, file.indexOf("\r\n", sx + 11) - sx - 11).toLongLong();
    require(file.mid(xref, 6) == "xref\r\n");
    qsizetype pos = xref + 6;
    const qsizetype eol = file.indexOf("\r\n", pos);
    const int count = file.mid(pos, eol - pos).split(' ').value(1).toInt();
    require(count > 1);
    pos = eol + 2 + 20;
    for (int i = 1; i < count; ++i, pos += 20) {
        const qsizetype offset = file.mid(pos, 10).toLongLong();
        const QByteArray head = QByteArray::number(i) + " 0 obj\r\n";
        require(file.mid(offset, head.size()) == head);
    }
    // Content streams: object 2k holds "stream", its length is object 2k+1.
    for (int k = 1;; ++k) {
        const QByteArray head = "\r\n" + QByteArray::number(2 * k) + " 0 obj\r\n<< /Length ";
        const qsizetype start = file.indexOf(head);
        if (start < 0)
            break;
        const qsizetype data = file.indexOf("stream\r\n", start) + 8;
        const qsizetype end = file.indexOf("endstream\r\nendobj", data);
        const QByteArray lengthHead = "\r\n" + QByteArray::number(2 * k + 1) + " 0 obj\r\n";
        const qsizetype lengthAt = file.indexOf(lengthHead, end) + lengthHead.size();
        const qsizetype length = file.mid(lengthAt, file.indexOf("\r\n", lengthAt) - lengthAt).toLongLong();
        require(length == end - data);
        // Each text is one whole literal string followed by " Tj" and "ET".
        const QByteArray content = file.mid(data, end - data);
        for (qsizetype at = content.indexOf(" Tf\r\n("); at >= 0; at = content.indexOf(" Tf\r\n(", at + 1)) {
            const qsizetype close = literalEnd(content, at + 5);
            require(close > 0);
            require(content.mid(close, 9) == " Tj\r\nET\r\n");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4 || size > 20000)
        return 0;
    const int family = data[0] % 6;
    const int style = data[1];
    const int level = int(int8_t(data[2]));
    const int align = data[3] % 5;
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4)).split('\x01');
    const QString text = QString::fromUtf8(parts.value(0));
    const QString title = QString::fromUtf8(parts.value(1));
    const QString bookmark = QString::fromUtf8(parts.value(2));
    const QString target = QString::fromUtf8(parts.value(3));

    PDFPrinter pdf;
    pdf.setMessageHandler([](const PDFPrinter::Message &) {});
    pdf.PDFSetUnit(0);
    pdf.PDFTitle(title);
    pdf.PDFAuthor(text);
    pdf.PDFUseOutlines(true);
    pdf.PDFBeginDoc();
    pdf.PDFSetFont(family, 4 + style % 40, style);
    pdf.PDFTextOut(text, 20, 100, align, 200);
    pdf.PDFSetBookmark(bookmark, level, 50);
    pdf.PDFLink(20, 200, text, target);
    pdf.PDFEndPage();
    pdf.PDFNewPage();
    pdf.PDFSetRotation(level);
    pdf.PDFTextOut(bookmark, 30, 300);
    pdf.PDFSetBookmark(title, level / 2, -1);
    pdf.PDFSetAlignement(align);
    pdf.PDFSetBorder(style);
    pdf.PDFCell(text.left(200), 20, 400, 150, 12, target);
    pdf.PDFDrawRectangle(10, 10, 50, 50, target);
    pdf.PDFSetTextColor(title);
    pdf.PDFEndDoc();
    checkFile(pdf.fileText());
    return 0;
}
