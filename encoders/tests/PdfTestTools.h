#pragma once

// Helpers of the PDF writer tests: independent tools (qpdf, poppler) run on
// written files, and a check of the cross-reference table against the bytes.
#include "encoders/pdf/PDFPrinter.h"

#include <QMap>
#include <QSizeF>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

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

// One word of a PDF page as pdftotext places it (-bbox): its page (from 1),
// its box in points from the page's top left corner, and its text.
struct Word
{
    int page = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

// The words of every page, in pdftotext's reading order; the page sizes in
// points go to *pages when given.
inline QList<Word> pdfWords(const QString &path, bool *found = nullptr, QList<QSizeF> *pages = nullptr)
{
    const ToolResult r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                                           QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (found)
        *found = r.found;
    QList<Word> words;
    QXmlStreamReader xml(r.out);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            ++page;
            if (pages)
                pages->append(QSizeF(a.value(QLatin1String("width")).toDouble(),
                                     a.value(QLatin1String("height")).toDouble()));
        } else if (xml.name() == QLatin1String("word")) {
            Word w;
            w.page = page;
            w.xMin = a.value(QLatin1String("xMin")).toDouble();
            w.yMin = a.value(QLatin1String("yMin")).toDouble();
            w.xMax = a.value(QLatin1String("xMax")).toDouble();
            w.yMax = a.value(QLatin1String("yMax")).toDouble();
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
}

// Where the words of `phrase` stand one after the other on one line: the
// index of its first word, -1 when the page does not print it.
inline qsizetype findPhrase(const QList<Word> &words, const QString &phrase, qsizetype from = 0)
{
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = from; !parts.isEmpty() && i + parts.size() <= words.size(); ++i) {
        bool all = true;
        for (qsizetype k = 0; k < parts.size() && all; ++k)
            all = words[i + k].text == parts[k] && words[i + k].page == words[i].page
                  && std::abs(words[i + k].yMin - words[i].yMin) < 2;
        if (all)
            return i;
    }
    return -1;
}

// The first of `lines` that the page does not read whole, each below the one
// before it (an address printed line by line); empty when every line does.
inline QString firstLineNotBelow(const QList<Word> &words, const QStringList &lines)
{
    double above = -1;
    for (const QString &line : lines) {
        const qsizetype at = findPhrase(words, line);
        if (at < 0 || words[at].yMin <= above)
            return line;
        above = words[at].yMin;
    }
    return {};
}

// The word printed on the same line as `caption` and right of it, nearest
// first: the value beside its caption; "" when there is none.
inline QString wordBeside(const QList<Word> &words, const QString &caption)
{
    const qsizetype at = findPhrase(words, caption);
    if (at < 0)
        return {};
    const Word &last = words[at + caption.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() - 1];
    const Word *nearest = nullptr;
    for (const Word &w : words)
        if (w.page == last.page && std::abs(w.yMin - last.yMin) < 3 && w.xMin > last.xMax
            && (!nearest || w.xMin < nearest->xMin))
            nearest = &w;
    return nearest ? nearest->text : QString();
}

// The rows printed under a line of column headings (the first line that
// prints headings[0], with the other headings on it), as PreviewPages'
// rowsUnder reads the page model: cells joined by "|", each the words whose
// left edge stands in that heading's column (a heading may be indented by a
// few blanks within its column: up to 8 points), rows with an empty first
// cell left out.
inline QStringList rowsUnder(const QList<Word> &words, const QStringList &headings)
{
    const qsizetype at = findPhrase(words, headings.value(0));
    if (at < 0)
        return {};
    const Word &line = words[at];
    QList<double> lefts;
    for (const QString &h : headings) {
        double left = -1;
        for (qsizetype from = 0; left < 0;) {
            const qsizetype i = findPhrase(words, h, from);
            if (i < 0)
                break;
            if (words[i].page == line.page && std::abs(words[i].yMin - line.yMin) < 2)
                left = words[i].xMin;
            from = i + 1;
        }
        lefts << left;
    }
    QMap<qint64, QStringList> rows;
    for (const Word &w : words) {
        if (w.page != line.page || w.yMin <= line.yMin + 2)
            continue;
        int column = -1;
        for (int c = 0; c < lefts.size(); ++c)
            if (lefts[c] >= 0 && lefts[c] <= w.xMin + 8 && (column < 0 || lefts[c] > lefts[column]))
                column = c;
        if (column < 0)
            continue;
        QStringList &row = rows[qint64(std::lround(w.yMin))];
        while (row.size() < headings.size())
            row << QString();
        row[column] = (row[column] + QLatin1Char(' ') + w.text).trimmed();
    }
    QStringList out;
    for (const QStringList &row : std::as_const(rows))
        if (!row.value(0).isEmpty())
            out << row.join(QLatin1Char('|'));
    return out;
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
