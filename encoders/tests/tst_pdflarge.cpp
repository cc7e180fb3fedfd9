// The PDF writer on a document of 20,000 pages: numbers and offsets past the
// sizes of smaller fields. Run by CTest on its own (label "large"), after the
// other tests, since it writes and checks a file of some megabytes.
#include "PdfTestTools.h"
#include "testsupport/TestMain.h"

using PdfTest::Writer;

class TestPdfLarge : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Object numbers run past 16 bits (four objects a page: the content
    // stream, its length, the page and its bookmark), and byte offsets in the
    // cross-reference table past five digits; outlines and links of every
    // page point at the right page.
    void twentyThousandPages()
    {
        const int pages = 20000;
        Writer w;
        w.pdf.PDFFileName(path("big.pdf"));
        w.pdf.PDFUseOutlines(true);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        for (int p = 1; p <= pages; ++p) {
            if (p > 1) {
                w.pdf.PDFEndPage();
                w.pdf.PDFNewPage();
            }
            w.pdf.PDFTextOut(QStringLiteral("Page %1").arg(p), 50, 60);
            w.pdf.PDFSetBookmark(QStringLiteral("Page %1").arg(p), 0, 60);
            w.pdf.PDFLink(50, 100, QStringLiteral("link"), QStringLiteral("https://example.com/p%1").arg(p));
        }
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(w.pdf.PDFNbPage(), pages);
        const QByteArray &f = w.pdf.fileText();
        QCOMPARE(PdfTest::checkXref(f), QString());
        const qsizetype size = f.indexOf("/Size ", f.lastIndexOf("trailer"));
        QVERIFY(size > 0);
        QVERIFY2(f.mid(size + 6, 12).split('\r').value(0).toInt() > 65536, "fewer objects than 16 bits number");
        QVERIFY(f.size() > 99999);
        PDF_QPDF_CHECK(path("big.pdf"));

        const PdfTest::ToolResult json = PdfTest::run(QStringLiteral("qpdf"),
            {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), QStringLiteral("--json-key=pages"), path("big.pdf")});
        const QJsonObject root = QJsonDocument::fromJson(json.out).object();
        const QJsonArray outlines = root.value("outlines").toArray();
        QCOMPARE(outlines.size(), pages);
        for (int i = 0; i < pages; i += 997) {
            const QJsonObject o = outlines[i].toObject();
            QCOMPARE(o.value("title").toString(), QStringLiteral("Page %1").arg(i + 1));
            QCOMPARE(o.value("destpageposfrom1").toInt(), i + 1);
        }
        const QJsonArray pageList = root.value("pages").toArray();
        QCOMPARE(pageList.size(), pages);
        for (int i = 0; i < pages; i += 1999) {
            const QString pageObj = pageList[i].toObject().value("object").toString();
            const QByteArray obj = PdfTest::objectText(f, pageObj.split(' ').value(0).toInt());
            QCOMPARE(obj.count("/Subtype /Link"), 1);
            QVERIFY2(obj.contains("/URI (https://example.com/p" + QByteArray::number(i + 1) + ")"), obj.constData());
        }
    }
};

TRO_TEST_GUILESS_MAIN(TestPdfLarge)
#include "tst_pdflarge.moc"
