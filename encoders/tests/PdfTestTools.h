#pragma once

// Helpers of the PDF writer tests: independent tools (qpdf, poppler) run on
// written files, and a check of the cross-reference table against the bytes.
#include "encoders/pdf/PDFPrinter.h"

#include <QtTest>

namespace PdfTest {

struct ToolResult
{
    bool found = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult run(const QString &program, const QStringList &args)
{
    ToolResult r;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return r;
    r.found = true;
    QProcess p;
    p.start(path, args);
    if (!p.waitForFinished(300000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

#define PDF_TOOL_OR_SKIP(result, program)                                                    \
    if (!(result).found)                                                                     \
        QSKIP(program " is not installed");

// qpdf --check: exit 0 and no warning.
#define PDF_QPDF_CHECK(path)                                                                 \
    do {                                                                                     \
        const PdfTest::ToolResult qr = PdfTest::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}); \
        PDF_TOOL_OR_SKIP(qr, "qpdf");                                                        \
        QVERIFY2(qr.exitCode == 0 && !qr.out.contains("WARNING") && !qr.err.contains("WARNING"), \
                 (qr.out + qr.err).constData());                                              \
    } while (0)

inline QString pdfToText(const QString &path, bool *found = nullptr, QByteArray *errors = nullptr)
{
    const ToolResult r = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                           QStringLiteral("-")});
    if (found)
        *found = r.found;
    if (errors)
        *errors = r.err;
    return QString::fromUtf8(r.out);
}

// Every cross-reference entry points at its "N 0 obj" line and startxref at
// "xref". Returns an empty text when all hold, otherwise what is wrong.
inline QString checkXref(const QByteArray &file)
{
    const qsizetype sx = file.lastIndexOf("startxref\r\n");
    if (sx < 0)
        return QStringLiteral("no startxref");
    const qsizetype end = file.indexOf("\r\n", sx + 11);
    const qsizetype xref = file.mid(sx + 11, end - sx - 11).toLongLong();
    if (file.mid(xref, 6) != "xref\r\n")
        return QStringLiteral("startxref does not point at xref");
    qsizetype pos = xref + 6;
    const qsizetype eol = file.indexOf("\r\n", pos);
    const QList<QByteArray> head = file.mid(pos, eol - pos).split(' ');
    const int count = head.value(1).toInt();
    pos = eol + 2;
    for (int i = 0; i < count; ++i, pos += 20) {
        const QByteArray entry = file.mid(pos, 20);
        if (entry.size() != 20 || !entry.endsWith("\r\n"))
            return QStringLiteral("entry %1 is not 20 bytes").arg(i);
        if (i == 0)
            continue;
        const qsizetype offset = entry.left(10).toLongLong();
        const QByteArray expected = QByteArray::number(i) + " 0 obj\r\n";
        if (file.mid(offset, expected.size()) != expected)
            return QStringLiteral("object %1 is not at %2").arg(i).arg(offset);
    }
    return QString();
}

// The text of object N (from its object line to its "endobj").
inline QByteArray objectText(const QByteArray &file, int number)
{
    const QByteArray head = "\r\n" + QByteArray::number(number) + " 0 obj\r\n";
    const qsizetype start = file.indexOf(head);
    if (start < 0)
        return {};
    const qsizetype end = file.indexOf("endobj", start);
    return file.mid(start + 2, end - start - 2 + 6);
}

// The content stream of page k (object 2k).
inline QByteArray pageContent(const QByteArray &file, int page)
{
    const QByteArray obj = objectText(file, 2 * page);
    const qsizetype start = obj.indexOf("stream\r\n") + 8;
    const qsizetype end = obj.lastIndexOf("endstream");
    return obj.mid(start, end - start);
}

// A writer in points with messages collected.
struct Writer
{
    PDFPrinter pdf;
    QList<PDFPrinter::Message> messages;
    Writer()
    {
        pdf.setMessageHandler([this](const PDFPrinter::Message &m) { messages.append(m); });
        pdf.PDFSetUnit(0);
    }
};

}  // namespace PdfTest
