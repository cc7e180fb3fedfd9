// The PDF writer's links and outlines, and hostile strings anywhere a caller
// can put text.
#include "PdfTestTools.h"
#include "testsupport/TestMain.h"

using PdfTest::Writer;

// Checks the links and bookmarks the PDF writer produces, first in the bytes it wrote and then,
// for files saved to a shared temporary directory, in what qpdf reads back. Each test makes its
// own Writer, sets its options before PDFBeginDoc, draws, and calls PDFEndDoc before it reads
// fileText(). Several expected strings hold object numbers and coordinates, so writing objects in
// another order breaks them even if the PDF stays valid.
class TestPdfLinks : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // The directory lasts as long as the test object and serves all its tests, so every saved file
    // needs a name of its own.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the top-level bookmarks as qpdf sees them, with deeper ones nested under "kids".
    // Output that is empty or not JSON gives an empty array, which is why callers compare the size
    // before they look at an entry.
    static QJsonArray outlines(const QString &file)
    {
        const PdfTest::ToolResult json = PdfTest::run(QStringLiteral("qpdf"),
            {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), file});
        return QJsonDocument::fromJson(json.out).object().value("outlines").toArray();
    }

private slots:
    void directLink()
    {
        Writer w;
        w.pdf.PDFOrientation(1);
        const QString file = path("link.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 12, 0);
        w.pdf.PDFLink(10, 20, QStringLiteral("Site"));
        QVERIFY(w.pdf.PDFEndDoc());
        // The link rectangle takes the text width without its fraction: "Site" in Helvetica 12 is
        // 1723 × 12 / 1000 = 20.676 points, so 20 is added to the left edge.
        const double width = std::trunc(w.pdf.PDFGetStringWidth(QStringLiteral("Site"), QString(), 12));
        const QByteArray &f = w.pdf.fileText();
        QCOMPARE(f.count("/Annots ["), 1);
        // PDF counts y from the bottom of the page, the caller from the top: 842 - 20 = 822 for
        // one edge, and 12 points of font size less, 810, for the other. With no target given, the
        // label itself becomes the URI.
        const QByteArray annot = "/Annots [<</Type /Annot /Subtype /Link /Rect [10 822 " + QByteArray::number(10 + width)
                                 + " 810] /Border [0 0 0] /A <</S /URI /URI (Site)>>>>\r\n]\r\n/Contents 2 0 R";
        QVERIFY2(f.contains(annot), f.constData());
        const QByteArray content = PdfTest::pageContent(f, 1);
        // The q opened here is closed by the Q checked below, so the link's black fill does not
        // reach whatever is drawn next.
        QVERIFY(content.startsWith("%DEBUT_LINK/%\r\nq 0 g \r\n"));
        QVERIFY(content.contains("(Site) Tj\r\nET\r\n"));
        QVERIFY(content.contains(" re f\r\nQ\r\n%FIN_TEXT/%\r\n%FIN_LINK/%\r\n"));  // underlined
        PDF_QPDF_CHECK(file);
        bool found = false;
        const QString text = PdfTest::pdfToText(file, &found);
        if (found)
            QCOMPARE(text.trimmed(), QStringLiteral("Site"));
    }

    void shapeAndPictureLinks()
    {
        Writer w;
        w.pdf.PDFOrientation(1);
        const QString file = path("shape-links.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        // In the content stream the colour becomes three fractions of 255: 0x12 is 18 / 255 =
        // 0.071, 0x34 gives 0.204 and 0x56 gives 0.337.
        w.pdf.PDFSetTextColor(QStringLiteral("#123456"));
        w.pdf.PDFDrawRectangle(100, 100, 80.4, 40, QStringLiteral("https://example.com/rect"));
        w.pdf.PDFDrawEllipse(200, 200, 40, 20, QStringLiteral("https://example.com/ellipse"));
        w.pdf.PDFTextOut(QStringLiteral("after"), 50, 400);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray &f = w.pdf.fileText();
        // The width 80.4 loses its fraction, so the right edge is 105 + 80 = 185. The strip is 10
        // points high, 722 down to 712, like the font size, and does not cover the whole 40-point
        // shape.
        QVERIFY(f.contains("/Rect [105 722 185 712] /Border [0 0 0] /A <</S /URI /URI (https://example.com/rect)>>>>"));
        QCOMPARE(f.count("/Subtype /Link"), 2);
        const QByteArray content = PdfTest::pageContent(f, 1);
        const qsizetype rect = content.indexOf("%DEBUT_RECT/%");
        QVERIFY(content.indexOf("%DEBUT_LINK/%", rect) < content.indexOf("%FIN_RECT/%"));
        // The text written after the shapes keeps its colour.
        QVERIFY(content.contains("q 0.071 0.204 0.337 rg \r\n%DEBUT_TEXT/%\r\nBT\r\n51.00 442.00 Td"));
        PDF_QPDF_CHECK(file);
    }

    void linkWithoutTargetMakesNoAnnotation()
    {
        Writer w;
        w.pdf.PDFBeginDoc();
        // Since the label stands in for a missing target, only an empty label leaves the link with
        // nothing to point at.
        w.pdf.PDFLink(10, 20, QString());
        QVERIFY(w.pdf.PDFEndDoc());
        QVERIFY(!w.pdf.fileText().contains("/Annots"));
    }

    void outlineTree()
    {
        Writer w;
        const QString file = path("outline.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFUseOutlines(true);
        // Both options are on so that the catalog has to choose one /PageMode; the checks below
        // expect the outlines to win.
        w.pdf.PDFUseThumbs(true);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetBookmark(QStringLiteral("A"), 0, 10);
        w.pdf.PDFSetBookmark(QStringLiteral("A1"), 1, 20);
        w.pdf.PDFEndPage();
        w.pdf.PDFNewPage();
        w.pdf.PDFSetBookmark(QStringLiteral("A2"), 1, 30);
        w.pdf.PDFSetBookmark(QStringLiteral("B"), 0, -1);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray &f = w.pdf.fileText();
        // 1 info, 2-5 contents, 6-19 fonts, 20 tree, 21 resources, 22-23 pages,
        // 24-27 bookmarks, 28 root, 29 catalog.
        QCOMPARE(PdfTest::objectText(f, 24),
                 QByteArray("24 0 obj\r\n<</Title (A)\r\n/Parent 28 0 R\r\n/Next 27 0 R\r\n/First 25 0 R\r\n/Last 26 0 R\r\n"
                            "/Dest [22 0 R /XYZ 0 831.89 null]\r\n/Count 0>>\r\nendobj"));
        // A1 and A2 are chained only to each other: A1 goes straight from /Parent to /Next, and A2
        // from /Prev to /Dest. B lies one level up, so it is the /Next of A, not of A2.
        QVERIFY(PdfTest::objectText(f, 25).contains("/Parent 24 0 R\r\n/Next 26 0 R\r\n/Dest [22 0 R"));
        QVERIFY(PdfTest::objectText(f, 26).contains("/Parent 24 0 R\r\n/Prev 25 0 R\r\n/Dest [23 0 R"));
        // B takes the current y: the top margin of the new page.
        QVERIFY(PdfTest::objectText(f, 27).contains("/Parent 28 0 R\r\n/Prev 24 0 R\r\n/Dest [23 0 R /XYZ 0 840.89 null]"));
        QCOMPARE(PdfTest::objectText(f, 28), QByteArray("28 0 obj\r\n<</Type /Outlines /First 24 0 R\r\n/Last 27 0 R>>\r\nendobj"));
        const QByteArray catalog = PdfTest::objectText(f, 29);
        QVERIFY(catalog.contains("/Outlines 28 0 R\r\n/PageMode /UseOutlines\r\n"));
        // A dictionary key may appear only once, so the thumbnails option must not add a second
        // /PageMode.
        QCOMPARE(catalog.count("/PageMode"), 1);
        PDF_QPDF_CHECK(file);
        const QJsonArray tree = outlines(file);
        QCOMPARE(tree.size(), 2);
        QCOMPARE(tree[0].toObject().value("kids").toArray().size(), 2);
        // The second child of A is A2, set after PDFNewPage, so its page counted from 1 is 2.
        QCOMPARE(tree[0].toObject().value("kids").toArray()[1].toObject().value("destpageposfrom1").toInt(), 2);
        QCOMPARE(tree[1].toObject().value("title").toString(), QStringLiteral("B"));
    }

    void singleBookmarkAndThumbs()
    {
        Writer w;
        w.pdf.PDFUseOutlines(true);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetBookmark(QStringLiteral("Only"), 0, 5);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray &f = w.pdf.fileText();
        // With one page the numbers fall by three against outlineTree: two content objects fewer
        // and one page fewer make the page 20, the bookmark 21 and the root 22. A lone bookmark
        // has neither /Next nor /Prev.
        QVERIFY(PdfTest::objectText(f, 21).startsWith("21 0 obj\r\n<</Title (Only)\r\n/Parent 22 0 R\r\n/Dest [20 0 R"));
        QVERIFY(PdfTest::objectText(f, 22).contains("/First 21 0 R\r\n/Last 21 0 R>>"));

        Writer none;
        none.pdf.PDFUseOutlines(true);
        none.pdf.PDFUseThumbs(true);
        none.pdf.PDFBeginDoc();
        QVERIFY(none.pdf.PDFEndDoc());
        // Asking for outlines without setting a bookmark must leave no /Outlines entry, and
        // /PageMode then falls to the thumbnails.
        QVERIFY(!none.pdf.fileText().contains("/Outlines"));
        QVERIFY(none.pdf.fileText().contains("/PageMode /UseThumbs\r\n"));
    }

    // Levels that skip or start below the top still give a valid tree.
    void oddLevels()
    {
        Writer w;
        const QString file = path("levels.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFUseOutlines(true);
        w.pdf.PDFBeginDoc();
        // The first bookmark has no parent to hang from, so level 2 ends up at the top. Level 3
        // becomes its child, and -4 counts as the top level, which gives two top entries.
        w.pdf.PDFSetBookmark(QStringLiteral("starts deep"), 2, 10);
        w.pdf.PDFSetBookmark(QStringLiteral("skips"), 3, 20);
        w.pdf.PDFSetBookmark(QStringLiteral("negative"), -4, 30);
        QVERIFY(w.pdf.PDFEndDoc());
        PDF_QPDF_CHECK(file);
        const QJsonArray tree = outlines(file);
        QCOMPARE(tree.size(), 2);
        QCOMPARE(tree[0].toObject().value("kids").toArray()[0].toObject().value("title").toString(), QStringLiteral("skips"));
        QCOMPARE(tree[1].toObject().value("title").toString(), QStringLiteral("negative"));
    }

    // Strings as a fuzzer would make them, in every place that takes text:
    // the file stays valid and the texts come back as written.
    void hostileStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("customer name") << QStringLiteral("O'Brien (Pty) Ltd \\ Sons");
        QTest::newRow("only closing") << QStringLiteral(")))))");
        QTest::newRow("escape at end") << QStringLiteral("abc\\");
        QTest::newRow("escaped escapes") << QStringLiteral("\\\\\\(\\)");
        QTest::newRow("file syntax") << QStringLiteral(")\r\nendstream\r\nendobj\r\nxref\r\n%%EOF\r\n<< /Type /Catalog >>");
        QTest::newRow("control characters") << QString::fromUtf16(u"a\u0000b\u0001\u001f\tc\rd\ne");
        QTest::newRow("accents and symbols") << QStringLiteral("Ça coûte 5 € — naïve «déjà» ™");
        QTest::newRow("outside Windows-1252") << QString::fromUtf16(u"Ω 漢字 😀 \xD800 lone");
        QTest::newRow("percent and brackets") << QStringLiteral("100% <hex> [array] {proc} /Name #23");
        // Every parenthesis needs an escape, so the written string grows to twice the length of
        // the text.
        QTest::newRow("long") << QString(5000, QLatin1Char('('));
        QTest::newRow("empty") << QString();
    }

    void hostileStrings()
    {
        QFETCH(QString, text);
        Writer w;
        // The row name goes into the file name, with blanks turned into underscores, so rows do
        // not overwrite each other: "customer name" gives hostile-customer_name.pdf.
        const QString file = path(QStringLiteral("hostile-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        w.pdf.PDFFileName(file);
        w.pdf.PDFTitle(text);
        w.pdf.PDFSubject(text);
        w.pdf.PDFUseOutlines(true);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 4);
        w.pdf.PDFTextOut(text, 20, 100);
        w.pdf.PDFLink(20, 200, text, text);
        w.pdf.PDFSetBookmark(text, 0, 10);
        w.pdf.PDFSetAlignement(3);
        w.pdf.PDFSetBorder(1);
        // The cell shows at most 300 characters, but its link target gets the whole text, so the
        // "long" row still sends 5000 parentheses through that path.
        w.pdf.PDFCell(text.left(300), 20, 300, 200, 20, text);
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(PdfTest::checkXref(w.pdf.fileText()), QString());
        PDF_QPDF_CHECK(file);
        const QJsonArray tree = outlines(file);
        // Exactly one entry is expected in every row. A title that ended its string early could
        // damage the tree, and the empty text must still make a bookmark.
        QCOMPARE(tree.size(), 1);
        QString expected = text;
        expected.replace(QChar(0xD800), QChar(0xFFFD));
        const QString title = tree[0].toObject().value("title").toString();
        // The row with a lone surrogate has its file structure and bookmark count checked, but not
        // its title.
        if (!text.contains(QChar(0xD800)))
            QCOMPARE(title, expected);
    }
};

TRO_TEST_GUILESS_MAIN(TestPdfLinks)
#include "tst_pdflinks.moc"
