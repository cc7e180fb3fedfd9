// Field values and text flow: the text a field prints by its format name,
// how a text is laid into its box line by line (and onto the next page), the
// size of a label layout, and the page model's page opening.
#include "rendering/FieldValues.h"
#include "rendering/TemplatePreview.h"
#include "rendering/tests/TestLayouts.h"
#include "testsupport/TestMain.h"

#include <QtTest>

using namespace Rendering;

// Qt Test cases that compare field formatting, text wrapping, label measuring and page bookkeeping
// with expected results worked out by hand. Rows built in a slot ending in _data are fetched by
// column name in the slot of the same name without that ending. The wrapping tests share one path:
// prepare sets up the page and one text record, WrapText works on that record by index, and lines
// reads back what was appended behind it. Each test builds its own preview, state or lists, so the
// tests do not depend on the order in which they run.
class tst_textflow : public QObject
{
    Q_OBJECT

private:
    // A preview whose page bottom is 9300 twips (10000 − 700), with one
    // element record at index 1 of PageTexts.
    static void prepare(TemplatePreview &p, float top, float width, float size)
    {
        // All measures are in twips, 20 to a point. The bottom that decides page changes is
        // PageHeight less BottomMargin, so changing either number shifts the 9300 that the page
        // tests count on.
        p.PageHeight = 10000;
        p.PageWidth = 12000;
        p.TopMargin = 700;
        p.LeftMargin = 700;
        p.BottomMargin = 700;
        PageText t;
        t.FontName = QStringLiteral("DejaVu Sans");
        t.FontSize = size;
        t.Left = 1000;
        t.Top = top;
        t.Width = width;
        t.Height = 300;
        t.Page = 1;
        // The list already holds an empty record at index 0, so this append lands at index 1, the
        // index the tests pass to WrapText.
        p.PageTexts.append(t);
    }
    static QStringList lines(const TemplatePreview &p)
    {
        QStringList out;
        // Index 0 is the empty record and 1 the element itself, so the wrapped lines start at 2.
        // Text that fits without a break appends nothing, and the result is then an empty list.
        for (qsizetype i = 2; i < p.PageTexts.size(); ++i)
            out << p.PageTexts[i].Text;
        return out;
    }

private slots:
    void formatValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9));
        // A null value prints as empty text, not as 0.00, while text that is no number passes
        // through unchanged.
        QTest::newRow("null amount") << QVariant() << "DecimalExt" << "";
        QTest::newRow("text amount") << QVariant(QStringLiteral("abc")) << "DecimalExt" << "abc";
        QTest::newRow("amount") << QVariant(1234.5) << "DecimalExt" << "1,234.50";
        // Rounding happens at the last decimal of the pattern: .126 becomes .13. The sign stays in
        // front of the grouped digits.
        QTest::newRow("negative amount") << QVariant(-1234567.126) << "DecimalExt" << "-1,234,567.13";
        QTest::newRow("numeric text amount") << QVariant(QStringLiteral("12.5")) << "DecimalExt" << "12.50";
        // DecimalPrice takes its pattern from PriceFormat and DecimalExt from AmountFormat. The
        // two patterns differ in their decimals, so a mix-up would show here as 2.50.
        QTest::newRow("price, three decimals") << QVariant(2.5) << "DecimalPrice" << "2.500";
        QTest::newRow("time") << QVariant(dt) << "Time" << "14:07:09";
        QTest::newRow("time of a date text") << QVariant(QStringLiteral("2024-03-05 08:00:01")) << "Time" << "08:00:01";
        QTest::newRow("short date") << QVariant(dt) << "Short Date" << "3/5/24";
        QTest::newRow("long date") << QVariant(dt) << "Long Date" << "Tuesday, March 5, 2024";
        QTest::newRow("number as a date stays a number") << QVariant(45.25) << "Short Date" << "45.25";
        // Without a format name a number gets neither grouping nor padding, and a whole double
        // prints without a decimal part.
        QTest::newRow("no format: number") << QVariant(1234.5) << "" << "1234.5";
        QTest::newRow("no format: whole double") << QVariant(100.0) << "" << "100";
        // Format names are case-sensitive: the lower-case spelling is not DecimalExt, so 7 stays 7
        // and does not become 7.00.
        QTest::newRow("unknown format") << QVariant(7) << "decimalext" << "7";
    }
    void formatValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        ValueFormats f;
        f.PriceFormat = QStringLiteral("###,##0.000");
        f.AmountFormat = QStringLiteral("###,##0.00");
        // The expected texts contain US separators and English day and month names, so the locale
        // is set here and not left to the machine running the test.
        f.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(FormatValue(value, format, f), expected);
    }

    void amountsFollowTheRegionalSeparators()
    {
        ValueFormats f;
        // The pattern is written with comma and point whatever the locale; only the output takes
        // the German separators.
        f.AmountFormat = QStringLiteral("###,##0.00");
        f.Locale = QLocale(QLocale::German, QLocale::Germany);
        QCOMPARE(FormatValue(1234.5, QStringLiteral("DecimalExt"), f), QStringLiteral("1.234,50"));
        f.AmountFormat = QStringLiteral("###,##0");
        // A half rounds away from zero: 1234.5 is exact in binary, and rounding to the even
        // neighbour would give 1.234 instead.
        QCOMPARE(FormatValue(1234.5, QStringLiteral("DecimalExt"), f), QStringLiteral("1.235"));
    }

    void fittingTextStaysInItsRecord()
    {
        TemplatePreview p;
        prepare(p, 1000, 6000, 8);
        // A tilde in the stored text prints as a comma. Since the text fits and has no break, it
        // is written into record 1 and no record is added.
        p.WrapText(1, QStringLiteral("Smith~ Jones"), false);
        QCOMPARE(p.PageTexts.size(), 2);
        QCOMPARE(p.PageTexts[1].Text, QStringLiteral("Smith, Jones"));
    }

    void breaksFlowLineByLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("size");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("broken bar in a wide box")
            << QStringLiteral("12 Main St¦Springfield~ IL") << 8.0f
            << QStringList{QStringLiteral("12 Main St"), QStringLiteral("Springfield, IL")};
        // The pair of carriage return and line feed is one break; counted separately, it would put
        // an empty line between each two words.
        QTest::newRow("carriage return and line feed")
            << QStringLiteral("one\r\ntwo\r\nthree") << 10.0f
            << QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        // An empty line still gets its own record and takes up a full step, so b lands at 1000 + 2
        // × 240 = 1480.
        QTest::newRow("empty line between breaks")
            << QStringLiteral("a¦¦b") << 8.0f << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    }
    void breaksFlowLineByLine()
    {
        QFETCH(QString, text);
        QFETCH(float, size);
        QFETCH(QStringList, expected);
        TemplatePreview p;
        prepare(p, 1000, 9000, size);
        p.WrapText(1, text, false);
        QCOMPARE(p.PageTexts[1].Text, QString()); // the element's own record keeps its box only
        QCOMPARE(lines(p), expected);
        for (qsizetype i = 2; i < p.PageTexts.size(); ++i) {
            // The line step is 30 twips per point of font size, one and a half times the font
            // height. At size 10 the lines stand at 1000, 1300 and 1600, at size 8 they are 240
            // apart.
            QCOMPARE(p.PageTexts[i].Top, 1000 + float(i - 2) * 30 * size);
            QCOMPARE(p.PageTexts[i].Page, 1);
            QCOMPARE(p.PageTexts[i].Width, 9000.0f);
            QCOMPARE(p.PageTexts[i].FontName, QStringLiteral("DejaVu Sans"));
        }
    }

    void longTextBreaksAtBlanksAndCutsLongWords()
    {
        TemplatePreview p;
        prepare(p, 1000, 1400, 8);
        const QString text = QStringLiteral("Stainless hexagon bolts Supercalifragilisticexpialidocious2000 M8");
        p.WrapText(1, text, false);
        const QStringList l = lines(p);
        // The exact number of lines depends on the font metrics of the machine, so only a lower
        // bound is checked.
        QVERIFY2(l.size() >= 4, qPrintable(l.join(QLatin1Char('|'))));
        // Joining without a separator restores the text only because the blank at a break stays at
        // the end of its line.
        QCOMPARE(l.join(QString()), text); // nothing lost, nothing added
        QVERIFY(l.first().endsWith(QLatin1Char(' ')));
        // The long word is cut inside itself: no line holds it whole.
        for (const QString &s : l)
            QVERIFY(!s.contains(QStringLiteral("Supercalifragilisticexpialidocious2000")));
        // A wide box keeps the same text on one line.
        TemplatePreview wide;
        prepare(wide, 1000, 30000, 8);
        wide.WrapText(1, text, false);
        QCOMPARE(wide.PageTexts.size(), 2);
    }

    void pageBottomMovesLinesUnlessKept()
    {
        // Starting below the page bottom (9300): the first line goes to the
        // top margin of the next page, unless the lines are kept on the page.
        TemplatePreview moved;
        prepare(moved, 9400, 9000, 8);
        moved.WrapText(1, QStringLiteral("a¦b"), false);
        QCOMPARE(moved.PageTexts[2].Top, 700.0f);
        QCOMPARE(moved.PageTexts[2].Page, 2);
        // The second line continues from the new top: 700 + 240 = 940.
        QCOMPARE(moved.PageTexts[3].Top, 940.0f);
        QCOMPARE(moved.PageTexts[3].Page, 2);

        TemplatePreview kept;
        prepare(kept, 9100, 9000, 8);
        kept.WrapText(1, QStringLiteral("a¦b¦c¦d"), true);
        QCOMPARE(lines(kept).size(), 4);
        for (qsizetype i = 2; i < kept.PageTexts.size(); ++i)
            QCOMPARE(kept.PageTexts[i].Page, 1);
        // With the keep flag set, the last line stands at 9820, well past the bottom of 9300, and
        // still counts as page 1.
        QCOMPARE(kept.PageTexts.last().Top, 9100.0f + 3 * 240);

        // Lines that run past the bottom move from the first line below it.
        TemplatePreview crossing;
        prepare(crossing, 9000, 9000, 8);
        crossing.WrapText(1, QStringLiteral("a¦b¦c"), false);
        QCOMPARE(crossing.PageTexts[2].Page, 1); // 9000
        // The top of a line decides, not its lower edge: this line would end at 9480, yet it stays
        // on the page.
        QCOMPARE(crossing.PageTexts[3].Page, 1); // 9240 is above the bottom (9300)
        QCOMPARE(crossing.PageTexts[4].Page, 2); // 9480 is below it
        QCOMPARE(crossing.PageTexts[4].Top, 700.0f);
    }

    void labelSize_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QSizeF>("size");
        using TestLayouts::Text;
        // The band's own record, with its 1440, adds nothing to the size; only elements placed in
        // the band do.
        QTest::newRow("no elements") << Text().main(QStringLiteral("footer"), 1440).text() << QSizeF(0, 0);
        // The size is the farthest right and lower edge over all elements, measured from zero, and
        // the two may come from different elements. Here the label gives the width, 200 + 2800 =
        // 3000, and the field the height, 500 + 400 = 900.
        QTest::newRow("label and field")
            << Text()
                   .label(QStringLiteral("picFooter"), 100, 200, 300, 2800, QStringLiteral("Code"))
                   .field(QStringLiteral("picFooter"), 500, 0, 400, 1000, QStringLiteral("aProductCode"))
                   .text()
            << QSizeF(3000, 900);
        // The second point is relative to the line's position: 100 + 2000 = 2100 and 100 + 300 =
        // 400. The line's own box, 2000 by 5000, is left out of the measure.
        QTest::newRow("line counts with its second point")
            << Text().line(QStringLiteral("picFooter"), 100, 100, 2000, 5000, 0, 1500, 2000, 300).text()
            << QSizeF(2100, 400);
        QTest::newRow("other bands are not the label")
            << Text()
                   .label(QStringLiteral("picHead"), 0, 0, 9000, 9000, QStringLiteral("x"))
                   .shape(QStringLiteral("picFooter"), 10, 20, 1000, 2000)
                   .text()
            << QSizeF(2020, 1010);
        // With 0 in place of the oversized number, the label's remaining measures stay well inside
        // the shape, so the shape alone sets the size. Clamping to the largest integer would blow
        // the result up instead.
        QTest::newRow("a number beyond range counts as 0")
            << Text().shape(QStringLiteral("picFooter"), 10, 20, 1000, 2000).text()
                   + QStringLiteral("picFooter,label,9,99999999999,100,300,500,0,0,norm,norm,Arial,8,x,,0,data,norm,0\r\n")
            << QSizeF(2020, 1010);
    }
    void labelSize()
    {
        QFETCH(QString, layout);
        QFETCH(QSizeF, size);
        QCOMPARE(GetLabelSize(layout), size);
    }

    void openingPages()
    {
        PageState s;
        s.DocNumberText = QStringLiteral("1005");
        s.HeadWidth = 11000;
        s.LeftMargin = 700;
        s.TopMargin = 720;
        // The return value tells the caller whether the newly opened page needs a continuation
        // label.
        QVERIFY(!OpenPage(s, 1)); // the document's first page: no label
        QCOMPARE(s.PageCount, 1);
        QCOMPARE(s.DocPageNo, 1);
        // Opening the same page again changes nothing, so a caller may ask before each element
        // without advancing the document's page number.
        QVERIFY(!OpenPage(s, 1)); // already open
        QCOMPARE(s.DocPageNo, 1);
        QVERIFY(OpenPage(s, 2));
        const PageText label = ContinuationLabel(s, 2);
        QCOMPARE(label.Text, QStringLiteral("# 1005   Page 2"));
        QCOMPARE(label.Left, 10200.0f);
        QCOMPARE(label.Top, 360.0f);
        QCOMPARE(label.FontSize, 8.0f);
        QVERIFY(!label.Bold);
        QCOMPARE(label.Page, 2);
        QVERIFY(label.FontName.isEmpty());

        PageLists lists;
        lists.PageTexts.append(label);
        // Results are positions in the list, not records. The label is at 1 because the empty
        // record holds position 0.
        QCOMPARE(PageLists::OnPage(lists.PageTexts, 2), QList<qsizetype>{1});
        QVERIFY(PageLists::OnPage(lists.PageTexts, 0).isEmpty()); // the empty record is never taken
        lists.Clear();
        // Clear leaves the empty record in place, so the next append lands at index 1 again.
        QCOMPARE(lists.PageTexts.size(), 1);
    }

    // The index of all pages gives each page what OnPage gives it, in list
    // order, also for records appended out of page order; records of page 0
    // or beyond the page count are left out.
    void pageIndexMatchesOnPage()
    {
        PageLists lists;
        // Appended from index 1 on, these give page 1 the positions 1, 2 and 5, page 2 the
        // positions 4 and 9, and page 3 the positions 3, 6 and 10.
        for (qint32 p : {1, 1, 3, 2, 1, 3, 0, 5, 2, 3})
            lists.PageTexts.append(PageText{.Page = p});
        lists.PageShapes.append(PageShape{.Page = 2});
        const PageIndexes index(lists, 3);
        for (qint32 p = -1; p <= 6; ++p) {
            const std::span<const qsizetype> got = index.texts.onPage(p);
            // Above the page count of 3 the two differ on purpose: OnPage would still find the
            // record of page 5, the index must not, so an empty list is expected there.
            const QList<qsizetype> expected = p <= 3 ? PageLists::OnPage(lists.PageTexts, p) : QList<qsizetype>{};
            QCOMPARE(QList<qsizetype>(got.begin(), got.end()), expected);
        }
        // QCOMPARE needs the same type on both sides, and the size of a span is a size_t.
        QCOMPARE(index.texts.onPage(1).size(), size_t(3));
        QCOMPARE(index.shapes.onPage(2).size(), size_t(1));
        QVERIFY(index.pictures.onPage(1).empty());
        // An index over empty lists with no pages must still answer a request for page 1 with an
        // empty span.
        QVERIFY(PageIndexes(PageLists(), 0).texts.onPage(1).empty());
    }
};

// The Q_OBJECT class is declared in a source file, so the moc output has to be included below it;
// without that the class's meta-object code would be missing at link time.
TRO_TEST_MAIN(tst_textflow)
#include "tst_textflow.moc"
