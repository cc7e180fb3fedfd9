// The PDF writer's document structure: objects, pages, catalog, cross-reference
// table and the written file.
#include "PdfTestTools.h"
#include "testsupport/TestMain.h"

using PdfTest::Writer;

// Drives the PDF writer through whole documents and checks the result twice: against the exact
// bytes it produces and, where tools are at hand, through external PDF readers. A test sets
// options on a Writer, calls PDFBeginDoc, draws, and calls PDFEndDoc, whose result says whether
// the document was finished. The bytes are then read back from disk, or from fileText(). Messages
// the writer raises are collected in the Writer, so a test can demand none or an exact text.
// Several expectations rest on fixed object numbers, so a change in the order or number of objects
// breaks them together.
class TestPdfDocument : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of one run and deleted with the object, so each test uses file names of
    // its own.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A file that can't be opened and an empty file both give an empty array. Comparing two
    // results therefore proves nothing until one is known to have content.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void emptyOnePageFile()
    {
        Writer w;
        // The object numbers below depend on this count: 14 fonts take numbers 4 to 17, and what
        // follows starts at 18.
        QCOMPARE(w.pdf.fontList().size(), 14);  // the shipped metric files
        w.pdf.PDFFileName(path("empty.pdf"));
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray f = readAll(path("empty.pdf"));
        QVERIFY(f.startsWith("%PDF-1.3\r\n1 0 obj\r\n<<\r\n/Producer ()"));
        // The stream's length is a reference to object 3, which holds 0 here because nothing was
        // drawn on the page.
        QVERIFY(f.contains("\r\n\r\n2 0 obj\r\n<< /Length 3 0 R >>\r\nstream\r\nendstream\r\nendobj\r\n"));
        QVERIFY(f.contains("\r\n\r\n3 0 obj\r\n0\r\nendobj\r\n"));
        // 1 information, 2-3 content, 4-17 fonts, 18 tree, 19 resources,
        // 20 page, 21 catalog.
        QVERIFY(f.contains("xref\r\n0 22\r\n0000000000 65535 f\r\n"));
        // The size is one more than the highest object number, 21, because the free entry 0 of the
        // table is counted too.
        QVERIFY(f.contains("trailer\r\n<< /Size 22\r\n/Root 21 0 R\r\n/Info 1 0 R\r\n>>\r\nstartxref\r\n"));
        QVERIFY(f.endsWith("\r\n\r\n%%EOF\r\n"));
        QCOMPARE(PdfTest::objectText(f, 18),
                 QByteArray("18 0 obj\r\n<< /Type /Pages\r\n/Kids [\r\n20 0 R\r\n]\r\n/Count 1\r\n>>\r\nendobj"));
        // The marker starts with a percent sign, so PDF readers skip it as a comment.
        QVERIFY(f.contains("%DEBUT_OBJ/%\r\n18 0 obj"));
        QVERIFY(PdfTest::objectText(f, 19).startsWith("19 0 obj\r\n<< /ProcSet [ /PDF /Text /ImageC]\r\n/XObject << \r\n>>\r\n/Font << \r\n/F1 4 0 R \r\n"));
        // These are the fractional A4 measures, used as long as PDFOrientation isn't called; after
        // that call the sides are whole points.
        QCOMPARE(PdfTest::objectText(f, 20),
                 QByteArray("20 0 obj\r\n<< /Type /Page\r\n/Parent 18 0 R\r\n/MediaBox [ 0 0 595.28 841.89]\r\n"
                            "/Resources 19 0 R\r\n/Contents 2 0 R\r\n>>\r\nendobj"));
        QCOMPARE(PdfTest::objectText(f, 21),
                 QByteArray("21 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 18 0 R\r\n/OpenAction [20 0 R /Fit]\r\n"
                            "/PageLayout /SinglePage\r\n>>\r\nendobj"));
        // checkXref reports a problem as text, so an empty string is the passing answer.
        QCOMPARE(PdfTest::checkXref(f), QString());
        QCOMPARE(w.pdf.PDFNbPage(), 1);
        QVERIFY(w.messages.isEmpty());
        PDF_QPDF_CHECK(path("empty.pdf"));
    }

    // Ends the first page and opens the second by hand, then checks that text lands on the right
    // page and that the stream lengths are right with content present.
    void pagesAndMarkers()
    {
        Writer w;
        w.pdf.PDFFileName(path("two.pdf"));
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 12, 0);
        w.pdf.PDFTextOut(QStringLiteral("one"), 50, 50);
        w.pdf.PDFEndPage();
        w.pdf.PDFNewPage();
        QCOMPARE(w.pdf.PDFPageNumber(), 2);
        QCOMPARE(w.pdf.currentX(), 1.0);  // back to the margins
        w.pdf.PDFTextOut(QStringLiteral("two"), 50, 50);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray f = readAll(path("two.pdf"));
        // Object 3 follows the first page's stream, with a closing and an opening marker between
        // them.
        QVERIFY(f.contains("endstream\r\nendobj\r\n%FIN_OBJ/%\r\n\r\n%DEBUT_OBJ/%\r\n3 0 obj\r\n"));
        QVERIFY(f.contains("stream\r\n%DEBUT_OBJ/%\r\nq "));
        // The length objects hold the exact stream lengths.
        for (int page = 1; page <= 2; ++page) {
            // Page 1 has its length in object 3, page 2 in object 5. Splitting "3 0 obj", the
            // number and "endobj" by lines puts the number at index 1. A missing object would read
            // as 0 and fail, since both pages hold text.
            const QByteArray len = PdfTest::objectText(f, 2 * page + 1).split('\n').value(1).trimmed();
            QCOMPARE(len.toLongLong(), PdfTest::pageContent(f, page).size());
        }
        // Fails only when both texts occur, that is when object 6 comes straight after a closing
        // marker without an opening one of its own.
        QVERIFY(!f.contains("\r\n5 0 obj\r\n") || !f.contains("%FIN_OBJ/%\r\n\r\n6 0 obj"));
        QCOMPARE(PdfTest::checkXref(f), QString());
        PDF_QPDF_CHECK(path("two.pdf"));
        bool found = false;
        const QString text = PdfTest::pdfToText(path("two.pdf"), &found);
        if (found) {
            // pdftotext ends a page with a form feed, so the pieces are "one", "two" and an empty
            // rest. Without the tool this block is skipped and the test still passes.
            const QStringList pages = text.split(QLatin1Char('\f'));
            QCOMPARE(pages.value(0).trimmed(), QStringLiteral("one"));
            QCOMPARE(pages.value(1).trimmed(), QStringLiteral("two"));
        }
    }

    void unitsAndCoordinates()
    {
        Writer w;
        w.pdf.PDFSetUnit(1);
        QCOMPARE(w.pdf.PDFGetUnit(), QStringLiteral("mm"));
        // Portrait turns the A4 height from 841.89 into 842. The height is in points although the
        // unit is millimetres.
        w.pdf.PDFOrientation(1);
        QCOMPARE(w.pdf.PDFGetPageHeight(), 842.0);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFDrawLine(10, 10, 20, 10);
        QVERIFY(w.pdf.PDFEndDoc());
        // Input y runs down from the top, PDF y runs up from the bottom. 10 mm are 10 * 72 / 25.4
        // = 28.35 points and 20 mm are 56.69, so the line lies at 842 - 28.35 = 813.65.
        QVERIFY(PdfTest::pageContent(w.pdf.fileText(), 1).contains("28.35 813.65 m\r\n56.69 813.65 l\r\n"));
    }

    void pageFormats_data()
    {
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QByteArray>("mediaBox");
        // An orientation of -1 means PDFOrientation isn't called, which is a case of its own: this
        // row keeps the decimals, the next one has whole numbers.
        QTest::newRow("A4") << QVariant(0) << -1 << QByteArray("[ 0 0 595.28 841.89]");
        QTest::newRow("A4 portrait") << QVariant(0) << 1 << QByteArray("[ 0 0 595 842]");
        QTest::newRow("A3 landscape") << QVariant(1) << 0 << QByteArray("[ 0 0 1191 842]");
        QTest::newRow("A5") << QVariant(2) << -1 << QByteArray("[ 0 0 420.94 595.28]");
        QTest::newRow("Letter landscape") << QVariant(3) << 0 << QByteArray("[ 0 0 792 612]");
        QTest::newRow("Legal") << QVariant(4) << -1 << QByteArray("[ 0 0 612 1008]");
        // A list gives width and height in points. Trailing zeros are dropped, so 300.0 is written
        // as 300.
        QTest::newRow("own size") << QVariant(QVariantList{200.5, 300.0}) << -1 << QByteArray("[ 0 0 200.5 300]");
    }

    void pageFormats()
    {
        QFETCH(QVariant, format);
        QFETCH(int, orientation);
        QFETCH(QByteArray, mediaBox);
        Writer w;
        // The format comes first, and the orientation then works on that size: Letter, 612 by 792,
        // becomes 792 by 612.
        w.pdf.PDFFormatPage(format);
        if (orientation >= 0)
            w.pdf.PDFOrientation(orientation);
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc());
        // The key in front and the line end behind pin down the whole box, so a longer number
        // can't match by accident.
        QVERIFY2(w.pdf.fileText().contains("/MediaBox " + mediaBox + "\r\n"), mediaBox.constData());
        QVERIFY(w.messages.isEmpty());
    }

    void pagesTakeTheFormatOfTheirSlot()
    {
        Writer w;
        w.pdf.PDFFileName(path("formats.pdf"));
        w.pdf.PDFFormatPage(3);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFEndPage();
        // Called between PDFEndPage and PDFNewPage, this changes the coming page and leaves the
        // finished first one as it was.
        w.pdf.PDFOrientation(0);  // the second page is landscape
        w.pdf.PDFNewPage();
        w.pdf.PDFNewPage();  // PDFEndPage skipped: keeps the format before it
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray f = w.pdf.fileText();
        // One upright page and two landscape ones make up the three pages; the third got its size
        // from the second.
        QCOMPARE(f.count("/MediaBox [ 0 0 612 792]"), 1);
        QCOMPARE(f.count("/MediaBox [ 0 0 792 612]"), 2);
        PDF_QPDF_CHECK(path("formats.pdf"));
    }

    void catalogSettings_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("prefs");
        QTest::addColumn<QByteArray>("expected");
        // With -1 the setter isn't called, so this row fixes the defaults of the catalog.
        QTest::newRow("never set") << -1 << -1 << -1
                                   << QByteArray("/OpenAction [20 0 R /Fit]\r\n/PageLayout /SinglePage\r\n>>");
        QTest::newRow("fit width, one column") << 1 << 1 << -1
                                              << QByteArray("/OpenAction [20 0 R /FitH null]\r\n/PageLayout /OneColumn\r\n>>");
        QTest::newRow("real size") << 2 << 2 << -1
                                   << QByteArray("/OpenAction [20 0 R /XYZ null null 1]\r\n/PageLayout /TwoColumnLeft\r\n>>");
        // Above the named modes the number is a percentage: 150 becomes the factor 1.50. Layout 3
        // writes no /PageLayout entry, so the catalog closes right after the zoom.
        QTest::newRow("zoom 150, no layout") << 150 << 3 << -1
                                             << QByteArray("/OpenAction [20 0 R /XYZ null null 1.50]\r\n>>");
        // The smallest percentage: 2 still means real size, 3 is already 3 percent.
        QTest::newRow("zoom 3") << 3 << 0 << -1 << QByteArray("/XYZ null null 0.03]\r\n");
        QTest::newRow("hide menu and tool bar") << 0 << 0 << 12
                                                << QByteArray("/ViewerPreferences<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n>>\r\n>>");
        // Six digits give six entries, as the two digits of 12 gave two above. The entries start
        // with the menu bar although the digits run downwards, so their order doesn't follow the
        // number.
        QTest::newRow("all preferences") << 0 << 0 << 654321
                                         << QByteArray("<<\r\n/HideMenubar true\r\n/HideToolbar true\r\n/HideWindowUI true\r\n"
                                                       "/DisplayDocTitle true\r\n/CenterWindow true\r\n/FitWindow true\r\n>>");
    }

    void catalogSettings()
    {
        QFETCH(int, zoom);
        QFETCH(int, layout);
        QFETCH(int, prefs);
        QFETCH(QByteArray, expected);
        Writer w;
        if (zoom >= 0)
            w.pdf.PDFSetZoomMode(zoom);
        if (layout >= 0)
            w.pdf.PDFSetLayoutMode(layout);
        if (prefs >= 0)
            w.pdf.PDFSetViewerPreferences(prefs);
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc());
        // The catalog is object 21 only in a document of one page without pictures, which is what
        // this test writes.
        QVERIFY2(PdfTest::objectText(w.pdf.fileText(), 21).contains(expected), PdfTest::objectText(w.pdf.fileText(), 21).constData());
    }

    void invalidSettings_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("unit") << 0 << QStringLiteral("Code unité de mesure incorrect : 7.\r\nL'Unité de Mesure utilisée sera le centimètre.")
                              << QStringLiteral("Code Unité de Mesure - PDFPrinter");
        QTest::newRow("format code") << 1 << QStringLiteral("Code format de page incorrect : 9.\r\nLe Format de page utilisé sera le format A4.")
                                     << QStringLiteral("Format de Page - PDFPrinter");
        // A format given as text has a message of its own, without the final full stop of the row
        // above. The comparison is exact, so the difference has to stay.
        QTest::newRow("format type") << 2 << QStringLiteral("Code format de page incorrect : B5.\r\nLe Format de page utilisé sera le format A4")
                                     << QStringLiteral("Format de Page - PDFPrinter");
        QTest::newRow("orientation") << 3 << QStringLiteral("Code orientation de page incorrect : 5.\r\nL'Orientation de la page sera le mode portrait.")
                                     << QStringLiteral("Type d'Orientation de Page - PDFPrinter");
        QTest::newRow("layout") << 4 << QStringLiteral("Layout incorrect : 9.\r\nLe Layout utilisé sera le layout simple.")
                                << QStringLiteral("Layout Mode - PDFPrinter");
    }

    void invalidSettings()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Writer w;
        // Letter is set first so that a fall back to A4 can be seen: the width goes from 612 to
        // 595.28. Starting from A4, an ignored call would look the same.
        w.pdf.PDFFormatPage(3);
        switch (which) {
        case 0: w.pdf.PDFSetUnit(7); QCOMPARE(w.pdf.PDFGetUnit(), QStringLiteral("cm")); break;
        case 1: w.pdf.PDFFormatPage(9); QCOMPARE(w.pdf.PDFGetPageWidth(), 595.28); break;
        case 2: w.pdf.PDFFormatPage(QStringLiteral("B5")); QCOMPARE(w.pdf.PDFGetPageHeight(), 841.89); break;
        // A wrong orientation keeps the Letter format and only falls back to portrait; landscape
        // would give 792.
        case 3: w.pdf.PDFOrientation(5); QCOMPARE(w.pdf.PDFGetPageWidth(), 612.0); break;
        case 4: w.pdf.PDFSetLayoutMode(9); QCOMPARE(w.pdf.PDFGetLayoutMode(), 0); break;
        }
        // A failed QCOMPARE leaves the test here, which protects the index below when no message
        // came.
        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(w.messages[0].text, text);
        QCOMPARE(w.messages[0].title, title);
        QVERIFY(w.messages[0].critical);
    }

    void writesBothFiles()
    {
        Writer w;
        w.pdf.PDFFileName(path("first.pdf"));
        QCOMPARE(w.pdf.PDFGetFileName(), path("first.pdf"));
        w.pdf.PDFBeginDoc();
        w.pdf.PDFTextOut(QStringLiteral("copy"), 10, 10);
        // The path given here is written in addition to the one from PDFFileName.
        QVERIFY(w.pdf.PDFEndDoc(path("Defaut.pdf"), false));
        // Needed before the comparison, because two missing files would also read as equal.
        QVERIFY(!readAll(path("first.pdf")).isEmpty());
        QCOMPARE(readAll(path("Defaut.pdf")), readAll(path("first.pdf")));
        PDF_QPDF_CHECK(path("Defaut.pdf"));
        // Writing again replaces the file.
        Writer again;
        again.pdf.PDFFileName(path("first.pdf"));
        again.pdf.PDFBeginDoc();
        QVERIFY(again.pdf.PDFEndDoc());
        // The second document has no text and is shorter, so bytes left over from the first would
        // show up here.
        QCOMPARE(readAll(path("first.pdf")), again.pdf.fileText());
    }

    void successIsNotReportedAsAProblem()
    {
        Writer w;
        w.pdf.PDFFileName(path("ok.pdf"));
        // The same calls as in writeFailureReachesTheCaller apart from the path, so the two tests
        // together show that the message depends on the failure, not on the confirm setting.
        w.pdf.PDFConfirm(true);
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc(QString(), true));
        QVERIFY(w.messages.isEmpty());
        QVERIFY(w.pdf.lastError().isEmpty());
        PDF_QPDF_CHECK(path("ok.pdf"));
    }

    void writeFailureReachesTheCaller()
    {
        Writer w;
        // The folder is never created, so the file can't be opened for writing.
        w.pdf.PDFFileName(path("no such folder/out.pdf"));
        w.pdf.PDFConfirm(true);
        w.pdf.PDFBeginDoc();
        QVERIFY(!w.pdf.PDFEndDoc(QString(), true));
        QVERIFY(!w.pdf.lastError().isEmpty());
        QCOMPARE(w.messages.size(), 1);
        // Only the start is compared; what follows the first line is left open.
        QVERIFY(w.messages[0].text.startsWith(QStringLiteral("PDF problem.\r\n")));
        QCOMPARE(w.messages[0].title, QStringLiteral("PDF creator- PDFPrinter"));
    }

    void endWithoutBeginWritesNothing()
    {
        Writer w;
        w.pdf.PDFFileName(path("never.pdf"));
        // A new page before PDFBeginDoc must do no harm: the same writer still produces a valid
        // document further down.
        w.pdf.PDFNewPage();
        QVERIFY(!w.pdf.PDFEndDoc());
        QVERIFY(!QFile::exists(path("never.pdf")));
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc());
        // Kept as a value of its own, so the comparison after the second end isn't the writer's
        // text against itself.
        const QByteArray first = w.pdf.fileText();
        QVERIFY(!w.pdf.PDFEndDoc());  // a second end changes nothing
        QCOMPARE(w.pdf.fileText(), first);
        QCOMPARE(PdfTest::checkXref(first), QString());
    }

    void informationTextsAreEscaped()
    {
        Writer w;
        w.pdf.PDFFileName(path("info.pdf"));
        // In the source the backslash is doubled; the title itself is 12\3 with one. In the file
        // brackets and backslash each get a backslash in front, also the three brackets that have
        // no partner.
        w.pdf.PDFTitle(QStringLiteral("Invoice (copy) 12\\3 ((("));
        w.pdf.PDFAuthor(QStringLiteral("Müller & Söhne"));
        w.pdf.PDFBeginDoc();
        QVERIFY(w.pdf.PDFEndDoc());
        QVERIFY(w.pdf.fileText().contains("/Title (Invoice \\(copy\\) 12\\\\3 \\(\\(\\()\r\n"));
        PDF_QPDF_CHECK(path("info.pdf"));
        const PdfTest::ToolResult info = PdfTest::run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path("info.pdf")});
        if (info.found) {
            // pdfinfo pads its labels into columns; simplified() shrinks the padding to one space
            // so that label and value can be searched as one text.
            const QString out = QString::fromUtf8(info.out).simplified();
            QVERIFY2(out.contains(QStringLiteral("Title: Invoice (copy) 12\\3 (((")), info.out.constData());
            QVERIFY2(out.contains(QStringLiteral("Author: Müller & Söhne")), info.out.constData());
        }
    }
};

// The moc file has to be included below because the class with Q_OBJECT is declared in this source
// file, not in a header.
TRO_TEST_GUILESS_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
