// The PDF writer's fonts and text: font selection, metrics, positions,
// escaping, the Windows-1252 encoding and the fonts a file defines.
#include "PdfTestTools.h"

#include "encoders/pdf/PdfFontMetrics.h"
#include "encoders/pdf/StandardFontWidths.h"
#include "testsupport/TestMain.h"

using PdfTest::Writer;

// Checks how the PDF writer picks fonts, measures and places text, escapes it and wraps it in
// cells, and how AFM metric files are read. Most tests draw with their own Writer, close the
// document with PDFEndDoc and compare the page content with exact operators; some also pass the
// saved file to qpdf, pdftotext or pdffonts. Expected positions follow from the glyph widths and
// the page height, so the metric tests and the layout tests rest on the same numbers.
class TestPdfText : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Saved files share one directory for the whole class, so names must differ between tests and
    // between data rows.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void textOutLines()
    {
        Writer w;
        w.pdf.PDFOrientation(1);  // 595 × 842
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetTextColor(QVariantList{0, 0, 0});
        w.pdf.PDFSetFont(0, 15, 2);
        QCOMPARE(w.pdf.currentFontName(), QStringLiteral("Helvetica-Bold"));
        w.pdf.PDFTextOut(QStringLiteral("Total"), 100, 50, 0, 0);
        // A font's resource name is its place in fontList() plus one, so the expected bytes are
        // built from the list and do not depend on its order.
        const QByteArray resource = QByteArray::number(w.pdf.fontList().indexOf(QStringLiteral("Helvetica-Bold")) + 1);
        // Text starts one point right of the x asked for, 101 for 100, and y is turned round to
        // count from the bottom: 842 - 50 = 792. The whole page is compared, so any extra operator
        // fails the test.
        const QByteArray expected = "q 0.000 0.000 0.000 rg \r\n%DEBUT_TEXT/%\r\nBT\r\n101.00 792.00 Td\r\n/F" + resource
                                    + " 15.00 Tf\r\n(Total) Tj\r\nET\r\nQ\r\n%FIN_TEXT/%\r\n";
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(PdfTest::pageContent(w.pdf.fileText(), 1), expected);
        // The current position follows the text: x + width, y + size.
        const double width = w.pdf.PDFGetStringWidth(QStringLiteral("Total"), QStringLiteral("Helvetica-Bold"), 15);
        // The widths are in thousandths of the font size: 2389 × 15 / 1000 = 35.835 points.
        QCOMPARE(width, (611 + 611 + 333 + 556 + 278) * 15 / 1000.0);  // T o t a l
        // The one-point shift of the written text is not part of the current position, which ends
        // at 135.835.
        QCOMPARE(w.pdf.currentX(), 100 + width);
        QCOMPARE(w.pdf.currentY(), 65.0);
    }

    void alignment_data()
    {
        // The box runs from x = 10 for 100 points, and one point is added to each start. Right: 10
        // + 100 - 37.76 + 1 = 73.24. Centre: 10 + 62.24 / 2 + 1 = 42.12. The baseline value is 842
        // - 10 = 832.
        QTest::addColumn<int>("align");
        QTest::addColumn<QByteArray>("position");
        // "WWWW" in Helvetica 10 is 4 × 9.44 = 37.76 points wide.
        QTest::newRow("left") << 0 << QByteArray("11.00 832.00 Td");
        QTest::newRow("right") << 1 << QByteArray("73.24 832.00 Td");
        QTest::newRow("centre") << 2 << QByteArray("42.12 832.00 Td");
    }

    void alignment()
    {
        QFETCH(int, align);
        QFETCH(QByteArray, position);
        Writer w;
        w.pdf.PDFOrientation(1);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        w.pdf.PDFTextOut(QStringLiteral("WWWW"), 10, 10, align, 100);
        QVERIFY(w.pdf.PDFEndDoc());
        QVERIFY2(PdfTest::pageContent(w.pdf.fileText(), 1).contains(position), PdfTest::pageContent(w.pdf.fileText(), 1).constData());
    }

    void fontStyles_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("font");
        QTest::addColumn<bool>("underline");
        QTest::newRow("Arial regular") << 0 << 0 << "Helvetica" << false;
        // Styles add up: 1 is italic, 2 bold and 4 underline, so 5 is italic and underlined, and 7
        // is all three.
        QTest::newRow("Arial italic underlined") << 0 << 5 << "Helvetica-Oblique" << true;
        // 12 stands outside that sum: it contains 4 but must not underline, and it selects bold
        // italic although neither 1 nor 2 is in it.
        QTest::newRow("Arial 12: bold italic") << 0 << 12 << "Helvetica-BoldOblique" << false;
        QTest::newRow("Courier bold") << 1 << 2 << "Courier-Bold" << false;
        QTest::newRow("Times regular") << 2 << 0 << "Times-Roman" << false;
        QTest::newRow("Times italic") << 2 << 1 << "Times-Italic" << false;
        QTest::newRow("Times bold italic underlined") << 2 << 7 << "Times-BoldItalic" << true;
        QTest::newRow("Symbol bold keeps the one face") << 3 << 2 << "Symbol" << false;
        QTest::newRow("ZapfDingbats") << 4 << 0 << "ZapfDingbats" << false;
    }

    void fontStyles()
    {
        QFETCH(int, family);
        QFETCH(int, style);
        QFETCH(QString, font);
        QFETCH(bool, underline);
        Writer w;
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(family, 12, style);
        QCOMPARE(w.pdf.currentFontName(), font);
        w.pdf.PDFTextOut(QStringLiteral("a b"), 10, 10);
        // A second text without a new PDFSetFont call shows that the underline ends with the first
        // text.
        w.pdf.PDFTextOut(QStringLiteral("next"), 10, 40);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        // The underline is a thin filled rectangle after the text, once only.
        QCOMPARE(content.count(" re f\r\n"), underline ? 1 : 0);
        // No style in the table counts as an error, not even bold for Symbol, which has no bold
        // face.
        QVERIFY(w.messages.isEmpty());
    }

    void unknownFamily()
    {
        Writer w;
        // Style 3 would be bold italic, but an unknown family drops the style too and gives the
        // regular Times face. The font is chosen before PDFBeginDoc, so the fallback needs no open
        // document.
        w.pdf.PDFSetFont(9, 12, 3);
        QCOMPARE(w.pdf.currentFontName(), QStringLiteral("Times-Roman"));
        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(w.messages[0].text, QStringLiteral("Nom de font incorrecte : 9.\r\nLa font utilisée sera Times New Roman non gras , non italique."));
        QCOMPARE(w.messages[0].title, QStringLiteral("Nom de Font - PDFPrinter"));
    }

    // Text with parentheses, backslashes and Windows-1252 letters comes back
    // from an independent reader as written.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("parentheses and backslash") << QStringLiteral("a(b)\\c") << QByteArray("(a\\(b\\)\\\\c) Tj");
        QTest::newRow("unbalanced") << QStringLiteral("Smith ))) Ltd (((") << QByteArray("(Smith \\)\\)\\) Ltd \\(\\(\\() Tj");
        // Left unescaped, this backslash would escape the closing parenthesis and the string would
        // run on into the operators after it.
        QTest::newRow("trailing backslash") << QStringLiteral("C:\\") << QByteArray("(C:\\\\) Tj");
        // An empty second column means that the bytes are not compared, and only the reader's
        // result counts.
        QTest::newRow("accents") << QStringLiteral("Été à Noël: crème brûlée, ½ œuvre") << QByteArray();
        // The literal is split after \x91 because a hex escape takes in all hex digits that
        // follow, so the 30 would become part of it.
        QTest::newRow("euro and quotes") << QStringLiteral("5 € – “net” ‘30’ Šž…") << QByteArray("(5 \x80 \x96 \x93net\x94 \x91" "30\x92 \x8a\x9e\x85) Tj");
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        Writer w;
        const QString file = path(QStringLiteral("rt-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '_'));
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(2, 12, 0);
        w.pdf.PDFTextOut(text, 50, 100);
        QVERIFY(w.pdf.PDFEndDoc());
        if (!written.isEmpty())
            QVERIFY2(PdfTest::pageContent(w.pdf.fileText(), 1).contains(written), PdfTest::pageContent(w.pdf.fileText(), 1).constData());
        PDF_QPDF_CHECK(file);
        bool found = false;
        QByteArray errors;
        const QString back = PdfTest::pdfToText(file, &found, &errors);
        // The skip comes after the checks of the bytes and of the structure, so those still count
        // on a machine without pdftotext.
        if (!found)
            QSKIP("pdftotext is not installed");
        // Trimming removes the line and page ends that pdftotext adds. No row begins or ends with
        // a blank, so nothing of the text itself is lost.
        QCOMPARE(back.trimmed(), text);
        QVERIFY2(errors.isEmpty(), errors.constData());
    }

    void characterOutsideWindows1252()
    {
        Writer w;
        w.pdf.PDFBeginDoc();
        w.pdf.PDFTextOut(QStringLiteral("Ω漢😀"), 10, 10);
        QVERIFY(w.pdf.PDFEndDoc());
        QVERIFY(PdfTest::pageContent(w.pdf.fileText(), 1).contains("(\?\?\?) Tj"));
    }

    void rotation()
    {
        Writer w;
        w.pdf.PDFOrientation(1);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        w.pdf.PDFSetRotation(45);
        w.pdf.PDFTextOut(QStringLiteral("turned"), 100, 100);
        w.pdf.PDFTextOut(QStringLiteral("straight"), 100, 200);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        // The matrix is cos, sin, -sin, cos of 45 degrees, then the position. Rotated text starts
        // at exactly x = 100, without the extra point that straight text gets.
        QVERIFY(content.contains("BT\r\n0.70711 0.70711 -0.70711 0.70711 100.00 742.00 Tm\r\n"));
        // The rotation holds for one text only, and the next goes back to a plain Td at 842 - 200
        // = 642.
        QVERIFY(content.contains("BT\r\n101.00 642.00 Td\r\n"));
    }

    // A font that the font folder does not hold still gets a font object, and
    // pages refer only to fonts the file defines.
    void fontMissingFromFolder()
    {
        QTemporaryDir folder;
        // The copy needs TRO_SHIP_DIR to point at the shipped metrics; without it this test fails
        // and does not skip.
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("TRO_SHIP_DIR")).filePath("Helvetica.afm"),
                            QDir(folder.path()).filePath("Helvetica.afm")));
        Writer w;
        w.pdf.PDFLoadAfm(folder.path());
        // Loading a folder leaves only the fonts found there in the list, so the Times-Italic
        // chosen below is one the writer has to add itself.
        QCOMPARE(w.pdf.fontList(), QStringList{"Helvetica"});
        const QString file = path("missing-font.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(2, 12, 1);
        w.pdf.PDFTextOut(QStringLiteral("Italic words"), 50, 100);
        // The font has no metric file here, yet it must have real widths, or text could not be
        // aligned or wrapped.
        QVERIFY(w.pdf.PDFGetStringWidth(QStringLiteral("Italic"), QString(), 12) > 0);
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(w.pdf.fontList(), (QStringList{"Helvetica", "Times-Italic"}));
        // Times-Italic was added second, at index 1, so the page must call it F2, the name under
        // which the file defines it.
        QVERIFY(PdfTest::pageContent(w.pdf.fileText(), 1).contains("/F2 12.00 Tf"));
        QVERIFY(w.pdf.fileText().contains("/BaseFont /Times-Italic\r\n"));
        PDF_QPDF_CHECK(file);
        const PdfTest::ToolResult fonts = PdfTest::run(QStringLiteral("pdffonts"), {file});
        PDF_TOOL_OR_SKIP(fonts, "pdffonts");
        QVERIFY2(fonts.out.contains("Times-Italic") && fonts.out.contains("Helvetica"), fonts.out.constData());
        QVERIFY(fonts.err.isEmpty());
    }

    void pdffontsListsTheFonts()
    {
        Writer w;
        const QString file = path("fonts.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(1, 10, 2);
        w.pdf.PDFTextOut(QStringLiteral("Courier bold"), 50, 100);
        QVERIFY(w.pdf.PDFEndDoc());
        const PdfTest::ToolResult fonts = PdfTest::run(QStringLiteral("pdffonts"), {file});
        PDF_TOOL_OR_SKIP(fonts, "pdffonts");
        // All listed fonts are expected in the file, although the page uses one. The blank after
        // the name keeps "Helvetica" from being satisfied by "Helvetica-Bold".
        for (const QString &name : w.pdf.fontList())
            QVERIFY2(fonts.out.contains(name.toLatin1() + " "), qPrintable(name));
        QVERIFY(fonts.out.contains("Type 1"));
        QVERIFY(fonts.out.contains("WinAnsi"));
    }

    // The metric files that ship beside the program and the compiled-in
    // widths are the same data.
    void shippedMetricsMatchCompiledIn()
    {
        const QString ship = qEnvironmentVariable("TRO_SHIP_DIR");
        if (ship.isEmpty())
            QSKIP("TRO_SHIP_DIR is not set");
        // Equal counts catch a stray metric file, which the loop over the compiled-in names would
        // not notice.
        QCOMPARE(PdfFontMetrics::listFolder(ship).size(), PdfStandardFonts::count());
        for (int i = 0; i < PdfStandardFonts::count(); ++i) {
            const QString name = QString::fromLatin1(PdfStandardFonts::name(i));
            QFile f(QDir(ship).filePath(name + ".afm"));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            const PdfFontMetrics::Widths fromFile = PdfFontMetrics::parseAfm(f.readAll());
            const unsigned short *builtIn = PdfStandardFonts::widths(PdfStandardFonts::name(i));
            // Code 0 is left out of the comparison; codes 1 to 255 must agree exactly.
            for (int c = 1; c < 256; ++c)
                QVERIFY2(fromFile[c] == builtIn[c], qPrintable(QStringLiteral("%1 code %2").arg(name).arg(c)));
        }
        // Published widths: Helvetica "a" 556, Times-Roman "a" 444, Courier 600.
        QCOMPARE(PdfStandardFonts::widths("Helvetica")['a'], 556);
        QCOMPARE(PdfStandardFonts::widths("Times-Roman")['a'], 444);
        // 0xE9 is é and 0x80 the euro sign in Windows-1252, so these two lines check that the
        // tables are indexed by that encoding, beyond plain ASCII.
        QCOMPARE(PdfStandardFonts::widths("Courier-Bold")[0xE9], 600);
        QCOMPARE(PdfStandardFonts::widths("Helvetica-Bold")[0x80], 556);
    }

    void afmReading_data()
    {
        QTest::addColumn<QByteArray>("afm");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("width");
        // The 3 announced here does not match the number of glyph lines in the rows, so the reader
        // must not rely on it.
        const QByteArray head = "StartFontMetrics 4.1\r\nFontName X\r\nStartCharMetrics 3\r\n";
        // Widths are cut to whole units, not rounded: 667.6 gives 667.
        QTest::newRow("plain") << head + "C 32 ; WX 278 ; N space ;\r\nC 65 ; WX 667.6 ; N A ;\r\nEndCharMetrics\r\n" << 65 << 667;
        QTest::newRow("stops at an unencoded glyph") << head + "C 65 ; WX 600 ; N A ;\r\nC -1 ; WX 500 ; N x ;\r\nC 66 ; WX 700 ; N B ;\r\n" << 66 << 0;
        // Without EndCharMetrics even a glyph line that is well formed must not count, so a file
        // cut short gives zeros and not half a table.
        QTest::newRow("no end: all zero") << head + "C 65 ; WX 600 ; N A ;\r\n" << 65 << 0;
        // 300 does not fit a table of 256 codes. The line is passed over and reading goes on, as
        // the width of code 66 shows.
        QTest::newRow("code out of range ignored") << head + "C 300 ; WX 600 ; N A ;\r\nC 66 ; WX 1 ; N B ;\r\nEndCharMetrics\r\n" << 66 << 1;
        // Lines that cannot be read do not end the table, and EndCharMetrics is accepted without a
        // line end after it.
        QTest::newRow("garbage lines") << head + ";;;\r\nC\r\nC x ; WX y\r\nC 67 ; WX 5 ;\r\nEndCharMetrics" << 67 << 5;
    }

    void afmReading()
    {
        QFETCH(QByteArray, afm);
        QFETCH(int, code);
        QFETCH(int, width);
        QCOMPARE(int(PdfFontMetrics::parseAfm(afm)[code]), width);
    }

    // The watermark is drawn on every page and leaves the caller's font and
    // text colour as they were.
    void watermark()
    {
        Writer w;
        const QString file = path("watermark.pdf");
        w.pdf.PDFFileName(file);
        // The watermark is set before PDFBeginDoc so that the first page gets it as well.
        w.pdf.PDFFiligran(QStringLiteral("COPY"));
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(1, 10, 0);
        w.pdf.PDFSetTextColor(QStringLiteral("#0000FF"));
        w.pdf.PDFTextOut(QStringLiteral("first"), 50, 100);
        w.pdf.PDFEndPage();
        w.pdf.PDFNewPage();
        w.pdf.PDFTextOut(QStringLiteral("second"), 50, 100);
        QVERIFY(w.pdf.PDFEndDoc());
        QCOMPARE(w.pdf.currentFontName(), QStringLiteral("Courier"));
        const QByteArray courier = "/F" + QByteArray::number(w.pdf.fontList().indexOf(QStringLiteral("Courier")) + 1) + " 10.00 Tf";
        const QByteArray page2 = PdfTest::pageContent(w.pdf.fileText(), 2);
        // This is pink, 255, 192, 203, as fractions of 255. It must stay with the watermark and
        // not colour the caller's text.
        QVERIFY(page2.contains("q 1.000 0.753 0.796 rg \r\n"));
        QVERIFY(page2.contains(" Tm\r\n"));
        QVERIFY(page2.contains("50.00 Tf\r\n(COPY) Tj"));
        const qsizetype second = page2.indexOf("(second) Tj");
        QVERIFY(second > 0);
        // Searches backwards from the caller's text: the nearest blue must come after the nearest
        // watermark, which proves that the colour was set again once the watermark was drawn. The
        // next line does the same for Courier 10.
        QVERIFY(page2.lastIndexOf("q 0.000 0.000 1.000 rg \r\n", second) > page2.lastIndexOf("(COPY) Tj", second));
        QVERIFY(page2.lastIndexOf(courier, second) > page2.lastIndexOf("(COPY) Tj", second));
        PDF_QPDF_CHECK(file);
        bool found = false;
        const QString text = PdfTest::pdfToText(file, &found);
        if (found) {
            QVERIFY(text.contains(QStringLiteral("second")));
            // The reader splits the slanted letters apart.
            QVERIFY(QString(text).remove(QRegularExpression(QStringLiteral("\\s"))).count(QStringLiteral("COPY")) >= 2);
        }
    }

    // A cell wraps its text at blanks to its width and frames it.
    void cellWrapsAndFrames()
    {
        Writer w;
        const QString file = path("cell.pdf");
        w.pdf.PDFFileName(file);
        w.pdf.PDFBeginDoc();
        w.pdf.PDFSetFont(0, 10, 0);
        w.pdf.PDFSetBorder(1);
        w.pdf.PDFSetAlignement(1);
        QCOMPARE(w.pdf.PDFGetAlignement(), QStringLiteral("Left"));
        // The text is about 205 points wide in Helvetica 10, so a width of 100 needs at least
        // three lines.
        w.pdf.PDFCell(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"), 50, 100, 100, 14);
        QVERIFY(w.pdf.PDFEndDoc());
        const QByteArray content = PdfTest::pageContent(w.pdf.fileText(), 1);
        const int lines = int(content.count("%DEBUT_CELL/%"));
        QVERIFY2(lines >= 3, content.constData());
        // Each wrapped line is a cell of its own, 14 points high, and y ends below the last: three
        // lines would give 100 + 42 = 142.
        QCOMPARE(w.pdf.currentY(), 100.0 + 14 * lines);
        PDF_QPDF_CHECK(file);
        bool found = false;
        const QString text = PdfTest::pdfToText(file, &found);
        // simplified() turns the line breaks made by the wrapping back into single blanks, so a
        // lost or split word would show.
        if (found)
            QCOMPARE(text.simplified(), QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"));
    }

    void cellCodes()
    {
        Writer w;
        w.pdf.PDFSetAlignement(0);
        QCOMPARE(w.pdf.PDFGetAlignement(), QStringLiteral("Center"));
        w.pdf.PDFSetAlignement(2);
        QCOMPARE(w.pdf.PDFGetAlignement(), QStringLiteral("Right"));
        // Right is in force before this call, so the answer Left shows that a wrong code falls
        // back to a fixed value and does not keep the last one.
        w.pdf.PDFSetAlignement(8);
        QCOMPARE(w.pdf.PDFGetAlignement(), QStringLiteral("Left"));
        // The single message belongs to code 8; the valid codes before it must stay silent.
        QCOMPARE(w.messages.size(), 1);
        QCOMPARE(w.messages[0].text, QStringLiteral("Code alignement incorrect : 8.\r\nL'alignement utilisé sera l'alignement à gauche."));
        QCOMPARE(w.messages[0].title, QStringLiteral("Code Alignement de Cellule - PDFPrinter"));
    }

    void afmWithoutEndMeasuresZero()
    {
        QTemporaryDir folder;
        QFile f(QDir(folder.path()).filePath("Helvetica.afm"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("StartCharMetrics 1\r\nC 65 ; WX 600 ; N A ;\r\n");
        // Closing writes the buffered bytes to disk, so that PDFLoadAfm can read them.
        f.close();
        Writer w;
        w.pdf.PDFLoadAfm(folder.path());
        // A metric file that is present but incomplete counts as it is, with zero widths: the
        // compiled-in Helvetica does not step in. Compare fontMissingFromFolder, where there is no
        // file for the font.
        QCOMPARE(w.pdf.PDFGetStringWidth(QStringLiteral("AAA"), QStringLiteral("Helvetica"), 10), 0.0);
    }
};

TRO_TEST_GUILESS_MAIN(TestPdfText)
#include "tst_pdftext.moc"
