/*
 * Compares the building blocks of an HTML page with exact strings, first in memory and last as
 * bytes in a file. Each test with a _data partner runs once per row of that table, and Qt matches
 * the two by name. Print settings go through an ini file that the code under test reads back,
 * while the charset and the decimal counts are globals of Module1. A test that changes the charset
 * puts it back, but the decimal counts stay as set. The file test builds a page from head, text
 * and end, checks the written bytes and then has iconv decode them.
 */
#include "core/AppState.h"
#include "core/Module1.h"
#include "mail/html/HtmlBlocks.h"
#include "mail/html/HtmlFile.h"
#include "mail/html/HtmlPages.h"
#include "platform/Ini.h"
#include "statements/PrintSettings.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The pieces every HTML page is made of: font markup from the print
// settings, the page head's code page, the screen-template check lookup, the
// value forms, and writing a page in its code page.
class TestHtmlBlocks : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the first test. valueForms formats its expected time with a default QLocale,
    // which is US English from here on, whatever the machine uses.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void fontMarkup_data();
    void fontMarkup();
    void fontMarkupEscapesText();
    void pageHead_data();
    void pageHead();
    void screenTemplateCheck_data();
    void screenTemplateCheck();
    void plainNumber_data();
    void plainNumber();
    void valueForms();
    void fileBytesInCodePage_data();
    void fileBytesInCodePage();
};

// The expected SIZE values fit three tenths of Font2Size, rounded to a whole number with halves
// going to the even one: 8 gives 2.4 and so 2, 15 gives 4.5 and so 4, 25 gives 7.5 and so 8. The
// blank after SIZE= is part of the compared markup.
void TestHtmlBlocks::fontMarkup_data()
{
    QTest::addColumn<QStringList>("settings"); // key=value of section [Invoice]
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty section") << QStringList() << "Acme" << R"(<FONT FACE="Arial" SIZE= 4>Acme</FONT>)";
    QTest::newRow("size 8") << QStringList{"Font2Size=8"} << "x" << R"(<FONT FACE="Arial" SIZE= 2>x</FONT>)";
    QTest::newRow("size 15 half to even") << QStringList{"Font2Size=15"} << "x" << R"(<FONT FACE="Arial" SIZE= 4>x</FONT>)";
    QTest::newRow("size 16") << QStringList{"Font2Size=16"} << "x" << R"(<FONT FACE="Arial" SIZE= 5>x</FONT>)";
    QTest::newRow("size 25 half to even") << QStringList{"Font2Size=25"} << "x" << R"(<FONT FACE="Arial" SIZE= 8>x</FONT>)";
    QTest::newRow("size 10.5") << QStringList{"Font2Size=10.5"} << "x" << R"(<FONT FACE="Arial" SIZE= 3>x</FONT>)";
    // A key that is present but empty counts as size 0. Only a missing key gives the default 4, as
    // in the first row.
    QTest::newRow("size empty") << QStringList{"Font2Size="} << "x" << R"(<FONT FACE="Arial" SIZE= 0>x</FONT>)";
    QTest::newRow("bold and strikethrough")
        << QStringList{"Font2Bold=true", "Font2Strikethru=TRUE"} << "x" << R"(<B><S><FONT FACE="Arial" SIZE= 4>x</FONT></S></B>)";
    // Numbers other than 0 switch a flag on, the negative one too. The tags nest in the fixed
    // order B, I, U, S and close in reverse, and an empty text still gets its markup.
    QTest::newRow("all four flags, numbers")
        << QStringList{"Font2Bold=1", "Font2Italic=-1", "Font2Underline=True", "Font2Strikethru=2", "Font2Name=Tahoma"}
        << "" << R"(<B><I><U><S><FONT FACE="Tahoma" SIZE= 4></FONT></S></U></I></B>)";
    QTest::newRow("flag neither word nor number") << QStringList{"Font2Bold=yes"} << "x"
                                                  << R"(<FONT FACE="Arial" SIZE= 4>x</FONT>)";
    QTest::newRow("other group untouched") << QStringList{"Font3Size=25", "Font3Bold=True"} << "x"
                                           << R"(<FONT FACE="Arial" SIZE= 4>x</FONT>)";
}

void TestHtmlBlocks::fontMarkup()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    TestSupport::ProgramDir dir;
    // Splits at the first equals sign only. "Font2Size=" therefore writes an empty value instead
    // of leaving the key out, which the "size empty" row depends on.
    for (const QString &kv : settings)
        modINI::WriteIniValue(PrintSettings::defaultFile(), "Invoice", kv.section('=', 0, 0), kv.section('=', 1));
    QCOMPARE(Module1::HtmlFontText(text, 2, "Invoice"), expected);
    // A page build reads the groups once; it must give the same markup.
    QCOMPARE(HtmlPage::Fonts("Invoice")(2, text), expected);
}

void TestHtmlBlocks::fontMarkupEscapesText()
{
    TestSupport::ProgramDir dir;
    modINI::WriteIniValue(PrintSettings::defaultFile(), "Invoice", "Font1Name", "A\"B");
    // The font name stands inside a quoted attribute, so a bare quote in it would end FACE early.
    // The ampersand must be escaped once, not again as part of &lt;.
    QCOMPARE(Module1::HtmlFontText("<b>Tom & Co</b>", 1, "Invoice"),
             QString(R"(<FONT FACE="A&quot;B" SIZE= 4>&lt;b&gt;Tom &amp; Co&lt;/b&gt;</FONT>)"));
}

void TestHtmlBlocks::pageHead_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<int>("codePage");
    // Charsets 0, 1, 163 and 222 all expect 1252; the other rows have a code page of their own.
    const QList<QPair<int, int>> rows = {{204, 1251}, {0, 1252},   {1, 1252},   {163, 1252}, {222, 1252},
                                         {128, 932},  {129, 949},  {134, 936},  {136, 950},  {161, 1253},
                                         {162, 1254}, {177, 1255}, {178, 1256}, {186, 1257}, {238, 1250}};
    for (const auto &r : rows)
        QTest::addRow("charset %d", r.first) << r.first << r.second;
}

void TestHtmlBlocks::pageHead()
{
    QFETCH(int, charset);
    QFETCH(int, codePage);
    QCOMPARE(Module1::CharsetCodePage(charset), codePage);
    // head() takes its charset from this global. The old value goes back before the comparison
    // because a failing QCOMPARE returns at once and would leave the row's charset to later tests.
    const qint32 saved = Module1::FontCharset;
    Module1::FontCharset = charset;
    const QString head = HtmlPage::head();
    Module1::FontCharset = saved;
    QCOMPARE(head, QStringLiteral("<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n"
                                  "<META content=\"text/html; charset=windows-%1\" http-equiv=Content-Type><body>\r\n")
                       .arg(codePage));
}

void TestHtmlBlocks::screenTemplateCheck_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("caption");
    // Preset as the caption before the call, so that a caption set to empty can be told from one
    // that was never written.
    const QString untouched = "(untouched)";
    QTest::newRow("on with caption") << QStringList{"scrHead,check,5,1,Date"} << 5 << true << "Date";
    QTest::newRow("off keeps caption") << QStringList{"scrHead,check,5,0,Date"} << 5 << false << "Date";
    QTest::newRow("first of two lines wins")
        << QStringList{"scrHead,check,5,0,First", "scrHead,check,5,1,Second"} << 5 << false << "First";
    QTest::newRow("index not a number is 0") << QStringList{"scrHead,check,x,1,Zero"} << 0 << true << "Zero";
    // The trailing comma makes a fourth, empty field, so this line does match: the check is off
    // and the caption becomes empty. The next row has only three fields and leaves the caption
    // alone.
    QTest::newRow("three fields never match") << QStringList{"scrHead,check,5,"} << 5 << false << "";
    QTest::newRow("fewer than four fields") << QStringList{"scrHead,check,5xxxxx"} << 5 << false << untouched;
    QTest::newRow("four fields: empty caption") << QStringList{"scrHead,check,5,1"} << 5 << true << "";
    QTest::newRow("blank caption") << QStringList{"scrHead,check,5,1,   "} << 5 << true << "";
    // The caption is the fifth field alone, so it cannot hold a comma.
    QTest::newRow("comma cuts caption") << QStringList{"scrHead,check,27,1,Item, Description"} << 27 << true << "Item";
    QTest::newRow("short line skipped") << QStringList{"a,check,5,1"} << 5 << false << untouched;
    QTest::newRow("other head") << QStringList{"scrBody,check,5,1,Date"} << 5 << false << untouched;
    QTest::newRow("value other than 1 is off") << QStringList{"scrHead,check,5,2,Date"} << 5 << false << "Date";
    QTest::newRow("no line") << QStringList{} << 5 << false << untouched;
}

void TestHtmlBlocks::screenTemplateCheck()
{
    QFETCH(QStringList, lines);
    QFETCH(int, index);
    QFETCH(bool, on);
    QFETCH(QString, caption);
    QString got = "(untouched)";
    QCOMPARE(Module1::ScreenTemplateCheck(index, lines, got), on);
    QCOMPARE(got, caption);
}

// A number that is not negative starts with a blank where the minus sign would stand, and a zero
// before the decimal point is dropped: 0.5 gives " .5" and -0.25 gives "-.25".
void TestHtmlBlocks::plainNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2.0 << " 2";
    QTest::newRow("2.5") << 2.5 << " 2.5";
    QTest::newRow("0.5") << 0.5 << " .5";
    QTest::newRow("-0.25") << -0.25 << "-.25";
    QTest::newRow("-1") << -1.0 << "-1";
    QTest::newRow("0") << 0.0 << " 0";
    QTest::newRow("15 digits") << 1234567.891 << " 1234567.891";
    // The sum is 0.30000000000000004 as a double; the surplus digits must not reach the page.
    QTest::newRow("binary noise") << 0.1 + 0.2 << " .3";
}

void TestHtmlBlocks::plainNumber()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(HtmlPage::plainNumber(value), text);
}

void TestHtmlBlocks::valueForms()
{
    Module1::AmountDecimals = 2;
    Module1::PriceDecimals = 3;
    QCOMPARE(HtmlPage::money(1234567.5), QString("1,234,567.50"));
    QCOMPARE(HtmlPage::money(-1234.5), QString("-1,234.50"));
    // An amount that rounds to zero loses its minus sign.
    QCOMPARE(HtmlPage::money(-0.001), QString("0.00"));
    QCOMPARE(HtmlPage::money(QVariant()), QString());
    QCOMPARE(HtmlPage::unitPrice(2.5), QString("2.500"));
    QCOMPARE(HtmlPage::taxRate(8.25), QString("8.250 %"));
    // Unlike money, a tax rate has no thousands separator.
    QCOMPARE(HtmlPage::taxRate(1234.5), QString("1234.500 %"));
    QCOMPARE(HtmlPage::textValue(QVariant()), QString());
    QCOMPARE(HtmlPage::textValue(QString("   ")), QString());
    QCOMPARE(HtmlPage::textValue(QString(" a ")), QString(" a "));
    // A time of midnight is left out; the next check has a time and shows it.
    QCOMPARE(HtmlPage::dateValue(QDateTime(QDate(2026, 1, 5), QTime(0, 0))), QString("1/5/26"));
    QCOMPARE(HtmlPage::dateValue(QString("2026-01-05 14:30:00")),
             "1/5/26 " + QLocale().toString(QTime(14, 30), QLocale::ShortFormat));
    QCOMPARE(HtmlPage::dateValue(QVariant()), QString());
    QCOMPARE(HtmlPage::periodDate("01/05/26"), QDate(2026, 1, 5));
    // Two-digit years split between 26 and 30: 26 is read as 2026, 30 as 1930. Four digits are
    // taken as they are.
    QCOMPARE(HtmlPage::periodDate("12/31/30"), QDate(1930, 12, 31));
    QCOMPARE(HtmlPage::periodDate("12/31/2030"), QDate(2030, 12, 31));
    QVERIFY(!HtmlPage::periodDate("2026-01-05").isValid());
    // The month comes first, and 13 is refused rather than read as a day.
    QVERIFY(!HtmlPage::periodDate("13/01/26").isValid());
}

void TestHtmlBlocks::fileBytesInCodePage_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("iconvName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expectedBody");
    QTest::newRow("cyrillic in 1251") << 204 << "CP1251" << QString::fromUtf8("Жук € Ā") << QByteArray("\xC6\xF3\xEA \x88 &#256;");
    QTest::newRow("western in 1252") << 0 << "CP1252" << QString::fromUtf8("Café € Жук")
                                     << QByteArray("Caf\xE9 \x80 &#1046;&#1091;&#1082;");
    // The character takes two UTF-16 units but must give one reference, 0x1F600 being 128512, not
    // one for each surrogate.
    QTest::newRow("outside the BMP") << 0 << "CP1252" << QString::fromUtf8("a😀b") << QByteArray("a&#128512;b");
    // The second byte of a double-byte character can be plain ASCII, here { and G. Code page 932
    // has the Cyrillic letter, so it gets no reference.
    QTest::newRow("japanese in 932") << 128 << "CP932" << QString::fromUtf8("日本 Ж") << QByteArray("\x93\xFA\x96{ \x84G");
}

void TestHtmlBlocks::fileBytesInCodePage()
{
    QFETCH(int, charset);
    QFETCH(QString, iconvName);
    QFETCH(QString, text);
    QFETCH(QByteArray, expectedBody);
    TestSupport::ProgramDir dir;
    const qint32 saved = Module1::FontCharset;
    Module1::FontCharset = charset;
    const QString page = HtmlPage::head() + text + HtmlPage::pageEnd();
    // The global is back before write() runs, so the row's code page can no longer come from it;
    // the page text still declares it.
    Module1::FontCharset = saved;
    const QString path = dir.file("Invoice.htm");
    QVERIFY(HtmlFile::write(path, page));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.endsWith("</html>\r\n"));
    QVERIFY2(bytes.contains("\r\n" + expectedBody + "</body>"), bytes.constData());
    // Encoders commonly put a question mark for a character they cannot store. A new row must not
    // have one in its text, or this check fails.
    QVERIFY(!bytes.contains('?'));

    // An independent decoder reads the file in the declared code page and
    // gives back the text, with references where the code page had no room.
    if (QStandardPaths::findExecutable("iconv").isEmpty())
        QSKIP("iconv is not installed");
    QProcess iconv;
    iconv.start("iconv", {"-f", iconvName, "-t", "UTF-8", path});
    QVERIFY(iconv.waitForFinished(10000));
    QCOMPARE(iconv.exitCode(), 0);
    const QString decoded = QString::fromUtf8(iconv.readAllStandardOutput());
    QString expectedText = text;
    // Rewrites the text as the decoded file should show it: a character becomes its reference only
    // where the expected bytes hold that reference. In "a😀b" the two units at index 1 become the
    // nine characters of &#128512; and i moves on by 8, so the loop continues at b. The look at i
    // + 1 needs every high surrogate to have its partner.
    for (qsizetype i = 0; i < expectedText.size(); ++i) {
        const char32_t cp = expectedText.at(i).isHighSurrogate()
                                ? QChar::surrogateToUcs4(expectedText.at(i), expectedText.at(i + 1))
                                : expectedText.at(i).unicode();
        const QByteArray ref = "&#" + QByteArray::number(quint32(cp)) + ';';
        if (expectedBody.contains(ref)) {
            const int len = cp > 0xFFFF ? 2 : 1;
            expectedText.replace(i, len, QString::fromLatin1(ref));
            i += ref.size() - 1;
        }
    }
    QVERIFY2(decoded.contains("\r\n" + expectedText + "</body>"), qPrintable(decoded));
}

TRO_TEST_MAIN(TestHtmlBlocks)
#include "tst_htmlblocks.moc"
