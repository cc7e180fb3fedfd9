/*
 * Checks the barcode encoder by turning data into a string of modules, 1 for dark and 0 for light,
 * and comparing it with known results. Each test slot with a _data partner runs once per row of
 * that table, creates its own encoder objects, calls BarEncode and then looks at the returned
 * pattern, the error state and the human-readable text. Small helpers strip the quiet zones, draw
 * a pattern as an image, start a command-line tool and turn its hexadecimal output back into
 * modules. The last two tests use these to compare with zbarimg and zint, and are skipped where
 * the tool is not installed.
 */
#include "encoders/barcode/clsBarCode.h"
#include "testsupport/TestMain.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks of the barcode encoder: check digits, exact patterns, refusals, and
// the symbols read back by independent tools (zbarimg decodes the rendered
// image, zint --dump gives its own modules for the same data).

namespace {

// The enumerators are copied into qint32 constants because QtTest checks that a value streamed
// into a row has exactly the type of its column, and the "type" columns are declared as qint32.
constexpr qint32 Codabar = clsBarCode::Codabar, Code128 = clsBarCode::Code128,
                 Code25 = clsBarCode::Code25, Code39 = clsBarCode::Code39,
                 Ean8 = clsBarCode::Ean8, Ean13 = clsBarCode::Ean13, Itf = clsBarCode::Itf,
                 Msi = clsBarCode::Msi, PostNet = clsBarCode::PostNet, UpcA = clsBarCode::UpcA,
                 UpcE = clsBarCode::UpcE, Code93 = clsBarCode::Code93;

// Five light modules on each side. The 10 and the 5 in symbolOf() are derived from this length and
// have to change with it.
const QString QuietZone = QStringLiteral("00000");

// The pattern between the quiet zones.
QString symbolOf(const QString &pattern)
{
    // On a malformed pattern the result is a marked text rather than an empty string, so the
    // caller's comparison fails and its message shows the whole pattern.
    if (pattern.size() < 10 || !pattern.startsWith(QuietZone) || !pattern.endsWith(QuietZone))
        return QStringLiteral("<no quiet zones: %1>").arg(pattern);
    // The ten light modules of a refused encoding pass the check above and give an empty symbol
    // here.
    return pattern.mid(5, pattern.size() - 10);
}

// Renders a pattern as a scanner would see it on paper: a wide white margin,
// a few pixels per module and tall bars.
QImage render(const QString &pattern)
{
    // An EAN-13 pattern has 95 modules plus 10 of quiet zone, so its image is 105 * 3 + 2 * 40 =
    // 395 pixels wide and 120 + 80 = 200 high. The five quiet modules and the margin together
    // leave 55 white pixels before the first bar.
    const int px = 3, margin = 40, height = 120;
    QImage img(int(pattern.size()) * px + 2 * margin, height + 2 * margin, QImage::Format_Grayscale8);
    // Everything starts white, so only the dark modules need drawing below.
    img.fill(255);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != QLatin1Char('1'))
            continue;
        for (int y = margin; y < margin + height; ++y) {
            // Format_Grayscale8 has one byte per pixel, so the byte index is the x coordinate.
            // Module i covers the bytes from margin + i * px to margin + i * px + px - 1, and the
            // largest index stays left of the right margin.
            uchar *line = img.scanLine(y);
            for (int x = 0; x < px; ++x)
                line[margin + i * px + x] = 0;
        }
    }
    return img;
}

// Runs a tool to its end and returns its standard output as text; standard error goes to *err when
// given. The exit code is not consulted: callers judge by the output.
QString runTool(const QString &program, const QStringList &args, QByteArray *err = nullptr)
{
    QProcess p;
    p.start(program, args);
    // False comes back both when 30 seconds have passed and when the program could not be started.
    // The text returned then is not empty, so it gets past the callers' check for missing output
    // and shows up in the comparison that follows; *err stays as it was.
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Waits for the killed process to end, because destroying a QProcess that still runs makes
        // Qt print a warning and block there.
        p.waitForFinished();
        return QStringLiteral("<%1 did not finish>").arg(program);
    }
    if (err)
        *err = p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// zint --dump writes each row as hexadecimal nibbles; this gives the modules of
// one row with trailing light modules dropped.
QString zintRow(const QString &hexRow)
{
    QString bits;
    for (QChar c : hexRow) {
        bool ok = false;
        // One character is one nibble. Characters that are not hexadecimal digits, such as blanks
        // between groups, fail the conversion and are skipped.
        const int v = QString(c).toInt(&ok, 16);
        if (!ok)
            continue;
        // The highest bit is the leftmost module: "D" gives 1101 and "2" gives 0010, so "D2" reads
        // 11010010.
        for (int i = 3; i >= 0; --i)
            bits.append((v >> i) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
    }
    // A row is filled up to whole nibbles, so light modules at its end may be padding and cannot
    // be told from the symbol. "D2" ends up as 1101001.
    while (bits.endsWith(QLatin1Char('0')))
        bits.chop(1);
    return bits;
}

// Gives an encoder pattern the same trimming that zintRow() applies. An MSI symbol, for example,
// ends in 100100 here and would otherwise differ from zint's row by its last two light modules.
QString withoutTrailingSpace(QString s)
{
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

} // namespace

// QtTest calls each private slot as a test, and a slot named like another with _data added fills
// that test's table first. A new table-driven test therefore needs both slots. QVERIFY and
// QCOMPARE return from the slot when they fail, so the lines after them may rely on what they
// checked.
class TestBarcode : public QObject
{
    Q_OBJECT

private slots:
    void checkDigits_data();
    void checkDigits();
    void sameSymbol_data();
    void sameSymbol();
    void patterns_data();
    void patterns();
    void guardBars_data();
    void guardBars();
    void refusals_data();
    void refusals();
    void refusalKeepsLastDataCode();
    void symbologyNames_data();
    void symbologyNames();
    void zbarimgReads_data();
    void zbarimgReads();
    void zintAgrees_data();
    void zintAgrees();
};

// The check digits and characters the encoder computes, and the human-readable
// text. "check" is what the symbology adds:
//  - EAN/UPC: the check digit, shown after the main number;
//  - MSI: the two check digits, shown at the end;
//  - Code 2 of 5, POSTNET: the check digit, in the bars only: the symbol is
//    that of the data followed by it, without check digit;
//  - Code 128, Code 93: the check values, whose symbol characters stand
//    before the stop character.
void TestBarcode::checkDigits_data()
{
    // The names and types given here must match the QFETCH lines in checkDigits(), and each row
    // must stream its values in this order.
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("dataCode");
    QTest::addColumn<QString>("check");

    QTest::newRow("EAN-13") << Ean13 << "400638133393" << "4006381333931" << "1";
    QTest::newRow("EAN-13 grouped with hyphens") << Ean13 << "400-6381-33393" << "4006381333931" << "1";
    // Fourteen digits are read as 12 digits plus an add-on of 2, not as 13 and a rest. The check
    // digit is then put between them: 400638133393, 1, 12.
    QTest::newRow("EAN-13 two-digit add-on") << Ean13 << "40063813339312" << "400638133393112" << "1";
    QTest::newRow("EAN-13 with check and five-digit add-on")
        << Ean13 << "4006381333931 52495" << "400638133393152495" << "1";
    QTest::newRow("EAN-8") << Ean8 << "9638507" << "96385074" << "4";
    QTest::newRow("UPC-A") << UpcA << "03600029145" << "036000291452" << "2";
    // The check digit belongs to the UPC-A number that the short form stands for, and the last
    // digit selects how it expands. Here 0425261 becomes 04210000526; the digits in odd places sum
    // to 13, those in even places to 7, and 3 * 13 + 7 = 46 needs 4 to reach 50.
    QTest::newRow("UPC-E last digit 1") << UpcE << "0425261" << "04252614" << "4";
    // A final 3 expands another way: 0123453 stands for 01230000045, giving 3 * 7 + 8 = 29 and the
    // check digit 1.
    QTest::newRow("UPC-E last digit 3") << UpcE << "0123453" << "01234531" << "1";
    // A final 4 keeps four digits in front of the zeros: 0123444 stands for 01234000004, giving 3
    // * 10 + 4 = 34 and the check digit 6.
    QTest::newRow("UPC-E last digit 4") << UpcE << "0123444" << "01234446" << "6";
    // A final 5 to 9 is itself the last digit of the long number: 0654327 stands for 06543200007,
    // giving 3 * 15 + 12 = 57 and the check digit 3.
    QTest::newRow("UPC-E last digit 7") << UpcE << "0654327" << "06543273" << "3";
    QTest::newRow("UPC-E number system 1") << UpcE << "1234565" << "12345656" << "6";
    // MSI modulo 10 counts positions from the right: odd and even lengths.
    QTest::newRow("MSI odd length") << Msi << "123" << "12302" << "02";
    // Every second digit from the right is doubled. For 1234 that is 8 + 3 + 4 + 1 = 16, so the
    // first check digit is 4. The second covers the first as well: 12344 gives 8 + 4 + 6 + 2 + 2 =
    // 22, so it is 8.
    QTest::newRow("MSI even length") << Msi << "1234" << "123448" << "48";
    QTest::newRow("MSI spaces around") << Msi << " 80523 " << "8052342" << "42";
    // Weights 3 and 1 from the right.
    QTest::newRow("Code 2 of 5 123") << Code25 << "12-3" << "123" << "6";
    QTest::newRow("Code 2 of 5 55") << Code25 << "55" << "55" << "0";
    QTest::newRow("POSTNET 55555") << PostNet << "55555" << "55555" << "5";
    QTest::newRow("POSTNET 12345") << PostNet << "1234-5" << "12345" << "5";
    QTest::newRow("Code 128 A") << Code128 << "A" << "A" << "34";
    QTest::newRow("Code 128 1234") << Code128 << "1234" << "1234" << "88";
    // The start character counts 104 and each value is weighted by its place: 104 + 65 + 2 * 66 +
    // 3 * 67 + 4 * 0 + 5 * 17 + 6 * 18 = 695, and 695 mod 103 = 77.
    QTest::newRow("Code 128 lower case") << Code128 << "abc 12" << "abc 12" << "77";
    QTest::newRow("Code 93 TEST93") << Code93 << "TEST93" << "TEST93" << "41 6";
    // Z is 35 and K is 20, weighted from the right. C is 20 + 2 * 35 = 90, mod 47 = 43, which is a
    // shift character and not a printable one. K takes C in: 43 + 2 * 20 + 3 * 35 = 188, mod 47 =
    // 0.
    QTest::newRow("Code 93 C is ($)") << Code93 << "ZK" << "ZK" << "43 0";
    QTest::newRow("Code 93 full ASCII") << Code93 << "a|" << "a|" << "46 30";
    // No check characters; the text as the symbology shows it.
    QTest::newRow("ITF odd count gets a leading 0") << Itf << "123" << "0123" << "";
    QTest::newRow("Codabar in capitals") << Codabar << "a123b" << "A123B" << "";
    QTest::newRow("Code 39 plain: capitals, space as _") << Code39 << "Ab 1" << "AB_1" << "";
    QTest::newRow("Code 39 of 32 characters")
        << Code39 << QString(32, QLatin1Char('Z')) << QString(32, QLatin1Char('Z')) << "";
}

// Compares the text directly, then looks for the check characters where the symbology puts them:
// in the text for EAN, UPC and MSI, in the bars for the others. The expected bars come from
// encoding something else, so no character table is repeated here.
void TestBarcode::checkDigits()
{
    QFETCH(qint32, type);
    QFETCH(QString, data);
    QFETCH(QString, dataCode);
    QFETCH(QString, check);
    clsBarCode bc;
    const QString pattern = bc.BarEncode(data, type, true, false);
    QVERIFY2(!bc.failed(), qPrintable(bc.errorText()));
    QCOMPARE(bc.pbDataCode, dataCode);
    QCOMPARE(bc.mbtBarCodeType, type);

    // Uses an encoder of its own, so that the text and error state of bc are not touched by the
    // reference encodings.
    auto encode = [](const QString &text, qint32 type, bool check) {
        clsBarCode other;
        return other.BarEncode(text, type, check, false);
    };
    const QStringList values = check.split(QLatin1Char(' '));
    switch (type) {
    // The check digit follows the 12 main digits, so it is at index 12 even when an add-on comes
    // after it. The cases below use 7 and 11 for the same reason.
    case Ean13: QCOMPARE(dataCode.mid(12, 1), check); break;
    case Ean8: case UpcE: QCOMPARE(dataCode.mid(7, 1), check); break;
    case UpcA: QCOMPARE(dataCode.mid(11, 1), check); break;
    case Msi: QCOMPARE(dataCode.right(2), check); break;
    case Code25:
    case PostNet:
        // With "123" and check digit 6, the symbol must equal that of "1236" encoded with the
        // check flag off.
        QCOMPARE(pattern, encode(dataCode + check, type, false));
        break;
    case Code128: {
        // value v is the symbol character of the character v + 32
        const QString symbol = symbolOf(pattern);
        // Value 34 is the character 66, "B". Encoding "B" alone puts its 11 modules right after
        // the 11 of the start character. This needs a check value of at most 94, since 94 + 32 =
        // 126 is the last printable ASCII character.
        const QString expected = symbolOf(encode(QChar(values[0].toInt() + 32), Code128, true)).mid(11, 11);
        // The symbol ends with the check character (11 modules) and the stop character (13), so
        // the check character begins 24 modules before the end.
        QCOMPARE(symbol.mid(symbol.size() - 24, 11), expected);
        break;
    }
    case Code93: {
        // values 0 to 42 are the characters below; 43 to 46 the shifts ($) (%) (/) (+)
        const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
        const QStringList shifts{QStringLiteral("100100110"), QStringLiteral("111011010"),
                                 QStringLiteral("111010110"), QStringLiteral("100110010")};
        auto modulesOf = [&](int v) {
            // Values below 43 are encoded alone and cut out after the 9 modules of the start
            // character. The four shifts cannot be given as data of their own, so their modules
            // are written out above and indexed from 43.
            return v < 43 ? symbolOf(encode(set.mid(v, 1), Code93, true)).mid(9, 9) : shifts[v - 43];
        };
        const QString symbol = symbolOf(pattern);
        // ... C, K, stop (9 modules), termination bar (1 module)
        QCOMPARE(symbol.right(28).left(9), modulesOf(values[0].toInt()));
        QCOMPARE(symbol.right(19).left(9), modulesOf(values[1].toInt()));
        break;
    }
    default:
        // Rows for ITF, Codabar and Code 39 come here and must leave "check" empty. A row that
        // names a check value for them fails instead of passing without being tested.
        QVERIFY(check.isEmpty());
    }
}

// Data that must give the very same pattern as other data.
void TestBarcode::sameSymbol_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("sameAs");
    // The second encoding has a flag of its own because for Code 39 the flag chooses the variant:
    // true is the plain one, false full ASCII. The first rows encode in full ASCII and compare
    // with the plain symbol of the spelled-out pairs.
    QTest::addColumn<bool>("sameAsCheck");

    QTest::newRow("Code 39 full ASCII writes a small letter as + and capital")
        << Code39 << false << "Ab 1" << "A+B 1" << true;
    QTest::newRow("Code 39 full ASCII q") << Code39 << false << "q" << "+Q" << true;
    QTest::newRow("Code 39 full ASCII {") << Code39 << false << "{" << "%P" << true;
    // Each of the three characters becomes a pair: ! is /A, ; is %F and $ is /D.
    QTest::newRow("Code 39 full ASCII !;$") << Code39 << false << "!;$" << "/A%F/D" << true;
    QTest::newRow("Code 39 plain _ is a space") << Code39 << true << "A_B" << "A B" << true;
    QTest::newRow("Code 39 plain small letters") << Code39 << true << "abc" << "ABC" << true;
    // The check-digit flag matters to Code 2 of 5, Code 39 and POSTNET only.
    const QList<QPair<qint32, QString>> flagIgnored{
        {Codabar, "A12B"},     {Code128, "Ab1"},        {Ean8, "9638507"}, {Ean13, "400638133393"},
        {Itf, "1234"},         {Msi, "1234"},           {UpcA, "03600029145"}, {UpcE, "0425261"},
        {Code93, "TEST93"}};
    for (const auto &[type, text] : flagIgnored)
        QTest::addRow("check flag ignored by type %d", type) << type << true << text << text << false;
    QTest::newRow("ITF digits only") << Itf << true << "ab-123" << "0123" << true;
    QTest::newRow("Code 2 of 5 digits only") << Code25 << true << "ab-123" << "123" << true;
    QTest::newRow("POSTNET digits only") << PostNet << true << "ab-123" << "123" << true;
    QTest::newRow("EAN-13 grouped") << Ean13 << true << "400-6381 33393" << "400638133393" << true;
    QTest::newRow("EAN-13 check digit given or computed")
        << Ean13 << true << "4006381333931" << "400638133393" << true;
    QTest::newRow("Codabar small letters") << Codabar << true << "a123b" << "A123B" << true;
}

// Encodes both texts with separate encoders and requires identical patterns.
void TestBarcode::sameSymbol()
{
    QFETCH(qint32, type);
    QFETCH(bool, check);
    QFETCH(QString, data);
    QFETCH(QString, sameAs);
    QFETCH(bool, sameAsCheck);
    clsBarCode a, b;
    const QString pa = a.BarEncode(data, type, check, false);
    const QString pb = b.BarEncode(sameAs, type, sameAsCheck, false);
    // Has to come before the comparison: two refused encodings return the same empty pattern and
    // would count as equal.
    QVERIFY2(!a.failed() && !b.failed(), qPrintable(a.errorText() + b.errorText()));
    QCOMPARE(pa, pb);
}

// Exact patterns where the module layout itself is the point.
void TestBarcode::patterns_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("symbol"); // without quiet zones

    // start B, "A" (33), check 34, stop
    QTest::newRow("Code 128 A")
        << Code128 << true << "A"
        << "11010010000" "10100011000" "10001011000" "1100011101011";
    // "1234" in code set B: 17..20, check (104+17+36+57+80) mod 103 = 88
    QTest::newRow("Code 128 1234 in set B")
        << Code128 << true << "1234"
        << "11010010000" "10011100110" "11001110010" "11001011100" "11001001110"
           "11110010010" "1100011101011";
    // Digits go in pairs, the first as bars and the second as the spaces between them. 1 has the
    // bars 11 1 1 1 11 and 2 the spaces 0 00 0 0 00, which interleave to 11010010101100.
    QTest::newRow("ITF 1234, check flag true")
        << Itf << true << "1234"
        << "1010" "11010010101100" "11011010010100" "1101";
    // start, 5 and 5, check digit (weights 3,1 from the right: 15+5=20 -> 0), stop
    QTest::newRow("Code 2 of 5 55")
        << Code25 << true << "55"
        << "1110111010" "11101011101010" "11101011101010" "10101110111010" "111010111";
    QTest::newRow("Code 2 of 5 55 without check")
        << Code25 << false << "55"
        << "1110111010" "11101011101010" "11101011101010" "111010111";
    // frame, 5 digits of 5 (01010), check 5, frame; no quiet zones
    QTest::newRow("POSTNET 55555 is 32 bars")
        << PostNet << true << "55555"
        << "1" "01010" "01010" "01010" "01010" "01010" "01010" "1";
    QTest::newRow("POSTNET without check is 27 bars")
        << PostNet << false << "55555"
        << "1" "01010" "01010" "01010" "01010" "01010" "1";
    // start/stop, (+) A, (%) Q, C, K, start/stop, termination bar
    QTest::newRow("Code 93 of a| uses shifts")
        << Code93 << true << "a|"
        << "101011110" "100110010" "110101000" "111011010" "110110100"
           "100110010" "110010110" "101011110" "1";
    // Codabar characters separated by a narrow space; wide elements two modules.
    QTest::newRow("Codabar A.$/:B")
        << Codabar << true << "A.$/:B"
        << "1011001001" "0" "1101101101" "0" "101100101" "0" "1101101011"
           "0" "1101011011" "0" "1001001011";
    // A digit is written as four bits, highest first, with 100 for a 0 bit and 110 for a 1 bit. So
    // 3, which is 0011, becomes 100 100 110 110.
    QTest::newRow("MSI 123 (check digits 0 and 2)")
        << Msi << true << "123"
        << "110" "100100100110" "100100110100" "100100110110" "100100100100"
           "100100110100" "100100";
    // EAN-13 4006381333931: first digit 4 gives L G L L G G
    QTest::newRow("EAN-13")
        << Ean13 << true << "4006381333931"
        << "101" "0001101" "0100111" "0101111" "0111101" "0001001" "0110011" "01010"
           "1000010" "1000010" "1000010" "1110100" "1000010" "1100110" "101";
    // UPC-E 04252614: check 4, number system 0 gives G L G G L L
    QTest::newRow("UPC-E")
        << UpcE << true << "0425261"
        << "101" "0011101" "0010011" "0111001" "0011011" "0101111" "0011001" "010101";
    // Add-on 52495: checksum 1 gives G L G L L, after a 9-module gap
    QTest::newRow("EAN-8 with five-digit add-on")
        << Ean8 << true << "9638507452495"
        << "101" "0001011" "0101111" "0111101" "0110111" "01010"
           "1001110" "1110010" "1000100" "1011100" "101"
           "000000000" "1011" "0111001" "01" "0010011" "01" "0011101" "01"
           "0001011" "01" "0110001";
}

// POSTNET patterns are compared whole, since they carry no quiet zones for symbolOf() to remove.
void TestBarcode::patterns()
{
    QFETCH(qint32, type);
    QFETCH(bool, check);
    QFETCH(QString, data);
    QFETCH(QString, symbol);
    clsBarCode bc;
    const QString pattern = bc.BarEncode(data, type, check, false);
    QVERIFY2(!bc.failed(), qPrintable(bc.errorText()));
    if (type == PostNet)
        QCOMPARE(pattern, symbol);
    else
        QCOMPARE(symbolOf(pattern), symbol);
}

// Renderers lengthen the guard bars by their numbers counted from the left:
// the count of bars and where the guard bars stand must hold for any data.
void TestBarcode::guardBars_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("bars");
    QTest::addColumn<QList<int>>("guards");  // bar numbers
    QTest::addColumn<QList<int>>("modules"); // the module each starts at

    // In EAN-13 every digit has two bars. Bars 1 and 2 are the left guard, six digits take 3 to
    // 14, the middle guard is 15 and 16, six more digits take 17 to 28, and the right guard is 29
    // and 30. In modules, the middle guard 01010 begins at 3 + 6 * 7 = 45, so its bars start at 46
    // and 48.
    const QList<int> ean13{1, 2, 15, 16, 29, 30}, ean13At{0, 2, 46, 48, 92, 94};
    QTest::newRow("EAN-13") << Ean13 << "400638133393" << 30 << ean13 << ean13At;
    QTest::newRow("EAN-13 all 8") << Ean13 << "888888888888" << 30 << ean13 << ean13At;
    // The add-on adds 7 bars: two in its start 1011, two for each of its two digits and one in the
    // separator between them. It stands to the right, so the numbers of the guard bars do not
    // move.
    QTest::newRow("EAN-13 + 2") << Ean13 << "40063813339312" << 30 + 7 << ean13 << ean13At;
    QTest::newRow("EAN-8") << Ean8 << "9638507" << 22 << QList<int>{1, 2, 11, 12, 21, 22}
                           << QList<int>{0, 2, 32, 34, 64, 66};
    QTest::newRow("UPC-A") << UpcA << "03600029145" << 30 << ean13 << ean13At;
    // UPC-E has no middle guard. Its six digits end at module 45, and the closing 010101 has bars
    // at 46, 48 and 50.
    QTest::newRow("UPC-E") << UpcE << "0425261" << 17 << QList<int>{1, 2, 15, 16, 17}
                           << QList<int>{0, 2, 46, 48, 50};
    // A five-digit add-on adds 2 + 5 * 2 + 4 = 16 bars: the start, the digits and four separators.
    QTest::newRow("UPC-E + 5") << UpcE << "0425261 52495" << 17 + 16 << QList<int>{1, 2, 15, 16, 17}
                               << QList<int>{0, 2, 46, 48, 50};
}

// Finds the module at which each bar begins, then looks up the guard bars by number.
void TestBarcode::guardBars()
{
    QFETCH(qint32, type);
    QFETCH(QString, data);
    QFETCH(int, bars);
    QFETCH(QList<int>, guards);
    QFETCH(QList<int>, modules);
    clsBarCode bc;
    const QString symbol = symbolOf(bc.BarEncode(data, type, true, false));
    QList<int> starts; // module at which each bar begins
    for (int i = 0; i < symbol.size(); ++i) {
        if (symbol[i] == QLatin1Char('1') && (i == 0 || symbol[i - 1] == QLatin1Char('0')))
            starts.append(i);
    }
    // The count comes first because the loop below indexes by bar number. A refused encoding has
    // no bars and stops here.
    QCOMPARE(starts.size(), bars);
    for (int g = 0; g < guards.size(); ++g)
        QCOMPARE(starts[guards[g] - 1], modules[g]);
}

// Data a symbology cannot hold: a clear message, no symbol.
void TestBarcode::refusals_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");

    // The messages are compared character by character, including their carriage returns and
    // double blanks, so a change of wording in the encoder has to be repeated here.
    const QString invalid = QStringLiteral("Invalid Character Specified");
    const QString noData = QStringLiteral("There is no data to encode.");
    const QString noDigits = QStringLiteral("The data holds no digits to encode.");
    const QString msiLength = QStringLiteral(
        "MSI data must be at least 3 characters long and no more than 14 characters total");
    const QString eanLength = QStringLiteral("The string to encode is incorrect length.");
    const QString upcELength = QStringLiteral(
        "UPC E encoding is limited to 1 number system character (either 0 or 1) and 6 numeric "
        "characters for the manufacturer and product.");

    // Runs over the type numbers themselves, so a symbology added below TypeCount is covered
    // without a new row.
    for (qint32 type = 0; type < clsBarCode::TypeCount; ++type)
        QTest::addRow("empty data, type %d", type) << type << true << QString() << noData;
    QTest::newRow("unknown type 12") << qint32(12) << true << "123" << "Unknown barcode type 12.";
    QTest::newRow("unknown type -1") << qint32(-1) << true << "123" << "Unknown barcode type -1.";

    QTest::newRow("EAN-13 eleven digits") << Ean13 << true << "40063813339" << eanLength;
    // The letter is dropped before the digits are counted, so the complaint is about the length
    // and not about an invalid character.
    QTest::newRow("EAN-13 letters leave too few digits") << Ean13 << true << "40063813339X" << eanLength;
    QTest::newRow("EAN-13 five digits") << Ean13 << true << "12345" << eanLength;
    QTest::newRow("EAN-13 wrong check digit")
        << Ean13 << true << "4006381333932"
        << "The check digit of 4006381333932 is wrong: it should be 1.";
    QTest::newRow("EAN-8 wrong length") << Ean8 << true << "123456"
        << "The EAN 8 string to encode is limited to: \r7- no check-digit supplied\r"
           "9- no check-digit with 2 digit supplemental\r12- no check-digit with 5 digit "
           "supplemental\r The check digit is added automatically.\r8- check-digit supplied \r"
           "10- check-digit with 2 digit supplemental\r13- check-digit with 5 digit supplemental.";
    QTest::newRow("UPC-A wrong length") << UpcA << true << "123456789012345"
        << "UPC A encoding is limited to: \r11-no check-digit supplied, \r13- no check-digit with "
           "2 digit supplemental,\r16- no check-digit with 5 digit supplemental,\r12- check-digit "
           "supplied, \r14- check-digit with 2 digit supplemental, \r17-  check-digit with 5 "
           "digit supplemental.";
    // 03600029145 gives 3 * 14 + 16 = 58, so the check digit has to be 2. A digit that was
    // supplied is verified and not silently replaced.
    QTest::newRow("UPC-A wrong check digit") << UpcA << true << "036000291453"
        << "The check digit of 036000291453 is wrong: it should be 2.";
    QTest::newRow("UPC-E wrong length") << UpcE << true << "042526" << upcELength;
    QTest::newRow("UPC-E wrong check digit") << UpcE << true << "04252615"
        << "The check digit of 04252615 is wrong: it should be 4.";
    QTest::newRow("UPC-E number system 2") << UpcE << true << "2425261"
        << "UPC E may only encode number system zero (0) data.";
    QTest::newRow("ITF without digits") << Itf << true << "ab-" << noDigits;
    QTest::newRow("Code 2 of 5 without digits") << Code25 << true << "x" << noDigits;
    QTest::newRow("POSTNET without digits") << PostNet << true << " " << noDigits;

    QTest::newRow("MSI two digits") << Msi << true << "12" << msiLength;
    QTest::newRow("MSI fifteen digits") << Msi << true << "123456789012345" << msiLength;
    QTest::newRow("MSI letter") << Msi << true << "12a"
        << "MSI data limited to numeric data only";
    // Unlike the EAN, ITF, Code 2 of 5 and POSTNET types, MSI does not drop a hyphen; only blanks
    // around the number are accepted.
    QTest::newRow("MSI sign") << Msi << true << "-123" << "MSI data limited to numeric data only";
    QTest::newRow("Codabar no start/stop") << Codabar << true << "123"
        << "Start/Stop Characters Not Found.Any one of A,B,C or D is attached to the start and "
           "end of the bar code";
    QTest::newRow("Codabar underscore") << Codabar << true << "A1_2B" << invalid;
    // Unicode upper-casing turns a sharp s into "SS", which Code 39 could print. The row requires
    // a refusal, so that the symbol never holds other letters than the data.
    QTest::newRow("Code 39 plain lower-case sharp s") << Code39 << true << QString::fromUtf8("A\u00dfB") << invalid;
    QTest::newRow("Code 39 plain semicolon") << Code39 << true << "A;B" << invalid;
    QTest::newRow("Code 39 full ASCII tab") << Code39 << false << "A\tB" << invalid;
    // One more than the limit; the 32 characters that still fit are a row of checkDigits_data().
    QTest::newRow("Code 39 33 characters") << Code39 << true << QString(33, QLatin1Char('A'))
        << "3 of 9 barcodes are limited to 32 characters.";
    QTest::newRow("Code 93 tab") << Code93 << true << "A\tB" << invalid;
    QTest::newRow("Code 93 e acute") << Code93 << true << QString::fromUtf8("caf\u00e9") << invalid;
    QTest::newRow("Code 128 line feed") << Code128 << true << "A\nB" << invalid;
    QTest::newRow("Code 128 euro sign") << Code128 << true << QString::fromUtf8("5\u20ac") << invalid;
}

// Requires the exact message and a pattern without any bar: an empty one for POSTNET, and for the
// other types just the two quiet zones, ten light modules.
void TestBarcode::refusals()
{
    QFETCH(qint32, type);
    QFETCH(bool, check);
    QFETCH(QString, data);
    QFETCH(QString, error);
    clsBarCode bc;
    const QString pattern = bc.BarEncode(data, type, check, false);
    QCOMPARE(bc.errorText(), error);
    QVERIFY(bc.failed());
    QCOMPARE(pattern, type == PostNet ? QString() : QStringLiteral("0000000000"));
    QCOMPARE(bc.pbSupplement, QString());
    // The encoder is new, so its text is still empty unless the refused call has set it.
    if (type != Code39) // Code 39 shows its data even when a character is refused
        QCOMPARE(bc.pbDataCode, QString());
}

// A refusal leaves the text of the last good encoding; a good encoding after a
// refusal clears the error.
void TestBarcode::refusalKeepsLastDataCode()
{
    clsBarCode bc;
    bc.BarEncode(QStringLiteral("400638133393"), Ean13, true, false);
    QCOMPARE(bc.pbDataCode, QStringLiteral("4006381333931"));
    QCOMPARE(bc.BarEncode(QStringLiteral("12"), Ean13, true, false), clsBarCode::emptyPattern());
    QVERIFY(bc.failed());
    QCOMPARE(bc.pbDataCode, QStringLiteral("4006381333931"));
    // 67 modules is a whole EAN-8 symbol: 3 + 4 * 7 + 5 + 4 * 7 + 3.
    QVERIFY(symbolOf(bc.BarEncode(QStringLiteral("9638507"), Ean8, true, false)).size() == 67);
    QVERIFY(!bc.failed());
    QCOMPARE(bc.pbDataCode, QStringLiteral("96385074"));
    // Plain Code 39 sets its text before it looks at the characters.
    bc.BarEncode(QStringLiteral("a;b"), Code39, true, false);
    QVERIFY(bc.failed());
    QCOMPARE(bc.pbDataCode, QStringLiteral("A;B"));
}

// Names match in either case but are not trimmed, as the rows for "ean8" and "EAN13 " show. In the
// rows of unknown names the type and flag are only fillers, since the test returns before it
// compares them.
void TestBarcode::symbologyNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("known");
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("check");
    QTest::newRow("EAN13") << "EAN13" << true << Ean13 << true;
    QTest::newRow("ean8 lower case") << "ean8" << true << Ean8 << true;
    QTest::newRow("UPCA") << "UPCA" << true << UpcA << true;
    QTest::newRow("UPCE") << "UPCE" << true << UpcE << true;
    QTest::newRow("ITF") << "ITF" << true << Itf << true;
    QTest::newRow("Code25") << "Code25" << true << Code25 << true;
    QTest::newRow("Code39") << "Code39" << true << Code39 << true;
    QTest::newRow("Code39s") << "Code39s" << true << Code39 << false;
    QTest::newRow("Code128") << "Code128" << true << Code128 << true;
    QTest::newRow("CodaBar") << "CodaBar" << true << Codabar << true;
    QTest::newRow("MSI") << "MSI" << true << Msi << true;
    QTest::newRow("PostNet") << "PostNet" << true << PostNet << true;
    QTest::newRow("Code93") << "Code93" << true << Code93 << true;
    QTest::newRow("empty name") << "" << false << qint32(0) << false;
    QTest::newRow("unknown name") << "QRCode" << false << qint32(0) << false;
    QTest::newRow("name with blank") << "EAN13 " << false << qint32(0) << false;
}

// Checks the name lookup, and that encoding by name gives the same pattern and error as BarEncode
// with the type and flag found.
void TestBarcode::symbologyNames()
{
    QFETCH(QString, name);
    QFETCH(bool, known);
    QFETCH(qint32, type);
    QFETCH(bool, check);
    qint32 gotType = -1;
    // Both outputs start with values that no known row expects, so the comparisons below pass only
    // if typeForName() has written them.
    bool gotCheck = !check;
    QCOMPARE(clsBarCode::typeForName(name, &gotType, &gotCheck), known);
    clsBarCode named;
    // The text suits Codabar, and its seven digits suit EAN-8 and UPC-E, but MSI refuses the
    // letters and EAN-13 the length. Errors are therefore compared as well as patterns.
    const QString pattern = named.encodeNamed(QStringLiteral("A1234567B"), name);
    if (!known) {
        QCOMPARE(named.errorText(), QStringLiteral("Unknown barcode symbology \"%1\".").arg(name));
        QCOMPARE(pattern, clsBarCode::emptyPattern());
        return;
    }
    QCOMPARE(gotType, type);
    QCOMPARE(gotCheck, check);
    clsBarCode direct;
    QCOMPARE(pattern, direct.BarEncode(QStringLiteral("A1234567B"), type, check, false));
    QCOMPARE(named.errorText(), direct.errorText());
}

// zbarimg decodes the rendered symbol to the same data.
void TestBarcode::zbarimgReads_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("decoded"); // one line per symbol found
    QTest::addColumn<QStringList>("options"); // symbologies zbarimg reads only on request

    const QStringList none;
    QTest::newRow("Code 128 text") << Code128 << true << "Tarvik-42 ab~" << "Tarvik-42 ab~" << none;
    QTest::newRow("Code 128 digits in set B") << Code128 << true << "1234567890" << "1234567890" << none;
    QTest::newRow("Code 128 every printable")
        << Code128 << true << " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}" << " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}"
        << none;
    QTest::newRow("EAN-13") << Ean13 << true << "400638133393" << "4006381333931" << none;
    QTest::newRow("EAN-13 first digit 9") << Ean13 << true << "978020137962" << "9780201379624" << none;
    // zbarimg reports the add-on as a second line of output, and finds five-digit add-ons only
    // when that symbology is switched on.
    QTest::newRow("EAN-13 with add-on 52495")
        << Ean13 << true << "978020137962-52495" << "52495\n9780201379624"
        << QStringList{QStringLiteral("-Sean5.enable")};
    QTest::newRow("EAN-13 with add-on 12")
        << Ean13 << true << "4006381333931 12" << "12\n4006381333931"
        << QStringList{QStringLiteral("-Sean2.enable")};
    QTest::newRow("EAN-8") << Ean8 << true << "9638507" << "96385074" << none;
    QTest::newRow("UPC-A") << UpcA << true << "03600029145" << "036000291452"
                           << QStringList{QStringLiteral("-Supca.enable")};
    QTest::newRow("UPC-E") << UpcE << true << "0425261" << "04252614"
                           << QStringList{QStringLiteral("-Supce.enable")};
    QTest::newRow("UPC-E last digit 3") << UpcE << true << "0123453" << "01234531"
                                        << QStringList{QStringLiteral("-Supce.enable")};
    QTest::newRow("UPC-E last digit 4") << UpcE << true << "0123444" << "01234446"
                                        << QStringList{QStringLiteral("-Supce.enable")};
    QTest::newRow("UPC-E last digit 7") << UpcE << true << "0654327" << "06543273"
                                        << QStringList{QStringLiteral("-Supce.enable")};
    QTest::newRow("Code 39 plain") << Code39 << true << "Item 42-$/+%." << "ITEM 42-$/+%." << none;
    // zbarimg returns full-ASCII Code 39 as its Code 39 characters.
    QTest::newRow("Code 39 full ASCII")
        << Code39 << false << "Tarvik {1}; a!" << "T+A+R+V+I+K %P1%R%F +A/A" << none;
    QTest::newRow("Code 93") << Code93 << true << "TEST93" << "TEST93" << none;
    QTest::newRow("Code 93 full ASCII") << Code93 << true << "Tarvik a|?!" << "Tarvik a|?!" << none;
    QTest::newRow("Codabar") << Codabar << true << "a40156b" << "A40156B" << none;
    QTest::newRow("Codabar punctuation") << Codabar << true << "C1-$:/.+2D" << "C1-$:/.+2D" << none;
    QTest::newRow("ITF even") << Itf << true << "12345678" << "12345678" << none;
    QTest::newRow("ITF odd gets a 0") << Itf << true << "1234567" << "01234567" << none;
}

// Saves the drawn symbol as a PNG file, lets zbarimg decode it and compares the lines found with
// the expected ones.
void TestBarcode::zbarimgReads()
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        QSKIP("zbarimg is not installed (Debian package zbar-tools); the symbols were not read back");
    QFETCH(qint32, type);
    QFETCH(bool, check);
    QFETCH(QString, data);
    QFETCH(QString, decoded);
    QFETCH(QStringList, options);

    clsBarCode bc;
    const QString pattern = bc.BarEncode(data, type, check, false);
    QVERIFY2(!bc.failed(), qPrintable(bc.errorText()));
    // The directory and the image in it are deleted when this object goes out of scope, also when
    // a check returns early.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    QVERIFY(render(pattern).save(file));

    QByteArray err;
    // With --raw the output is the bare data without the name of the symbology in front, so it can
    // be compared as it is.
    QStringList args{QStringLiteral("--raw"), QStringLiteral("-q")};
    args << options << file;
    const QString out = runTool(zbarimg, args, &err);
    QVERIFY2(!out.isEmpty(), err.constData());
    // An add-on is reported as a symbol of its own, in no fixed order.
    QStringList got = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Both lists are sorted so that the order of symbol and add-on does not matter, while a symbol
    // too many or too few still fails.
    QStringList expected = decoded.split(QLatin1Char('\n'));
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

// zint draws the same modules for the symbologies zbarimg cannot read.
void TestBarcode::zintAgrees_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("zintArgs");

    const QString msi = QStringLiteral("MSI_PLESSEY"), c25 = QStringLiteral("C25IND");
    // These options make zint add the check digits that the encoder adds: two modulo 10 digits for
    // MSI and one for Code 2 of 5.
    const QString mod1010 = QStringLiteral("--vers=2"), checkDigit = QStringLiteral("--vers=1");
    for (const char *d : {"123", "1234", "80523", "9", "12345678901234", "000"}) {
        // The encoder refuses MSI data of fewer than 3 characters, so "9" gets no row.
        if (qstrlen(d) >= 3)
            QTest::addRow("MSI %s", d) << Msi << QString::fromLatin1(d) << QStringList{msi, mod1010};
    }
    for (const char *d : {"123", "55", "0", "9876543210", "1234567"})
        QTest::addRow("Code 2 of 5 %s", d) << Code25 << QString::fromLatin1(d) << QStringList{c25, checkDigit};
    for (const char *d : {"55555", "123456789", "12345678901"})
        QTest::addRow("POSTNET %s", d) << PostNet << QString::fromLatin1(d) << QStringList{QStringLiteral("POSTNET")};
    // Symbologies built from modules, where zint draws exactly what the
    // standard fixes (zint writes "+" before an add-on).
    const QString ean = QStringLiteral("EANX"), upca = QStringLiteral("UPCA"),
                  upce = QStringLiteral("UPCE"), c93 = QStringLiteral("CODE93");
    QTest::newRow("EAN-13") << Ean13 << "400638133393" << QStringList{ean};
    QTest::newRow("EAN-13 + 2") << Ean13 << "400638133393+12" << QStringList{ean};
    QTest::newRow("EAN-13 + 5") << Ean13 << "978020137962+52495" << QStringList{ean};
    QTest::newRow("EAN-8") << Ean8 << "9638507" << QStringList{ean};
    QTest::newRow("EAN-8 + 5") << Ean8 << "9638507+86104" << QStringList{ean};
    QTest::newRow("UPC-A") << UpcA << "03600029145" << QStringList{upca};
    QTest::newRow("UPC-A + 2") << UpcA << "03600029145+07" << QStringList{upca};
    QTest::newRow("UPC-E") << UpcE << "0425261" << QStringList{upce};
    QTest::newRow("UPC-E number system 1") << UpcE << "1234565" << QStringList{upce};
    QTest::newRow("UPC-E + 5") << UpcE << "0123453+90000" << QStringList{upce};
    QTest::newRow("Code 93") << Code93 << "TEST93" << QStringList{c93};
    QTest::newRow("Code 93 full ASCII") << Code93 << "Tarvik a|?!~" << QStringList{c93};
    QTest::newRow("Code 93 with ($) check") << Code93 << "ZK" << QStringList{c93};
}

// Gives both encoders the same data and compares modules. The "+" before an add-on is meant for
// zint; the encoder drops it and tells the add-on by the number of digits, as in 400638133393+12
// with 12 + 2.
void TestBarcode::zintAgrees()
{
    const QString zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
    if (zint.isEmpty())
        QSKIP("zint is not installed (Debian package zint); the symbols were not compared");
    QFETCH(qint32, type);
    QFETCH(QString, data);
    QFETCH(QStringList, zintArgs);

    // takeFirst() removes the symbology name that belongs to -b. What is left in zintArgs are the
    // further options, added on the next line, so the two lines cannot be swapped.
    QStringList args{QStringLiteral("--dump"), QStringLiteral("-b"), zintArgs.takeFirst()};
    args << zintArgs << QStringLiteral("-d") << data;
    QByteArray err;
    const QStringList rows = runTool(zint, args, &err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!rows.isEmpty(), err.constData());

    clsBarCode bc;
    const QString pattern = bc.BarEncode(data, type, true, false);
    QVERIFY2(!bc.failed(), qPrintable(bc.errorText()));
    if (type != PostNet) {
        QCOMPARE(rows.size(), 1);
        // The gap before an EAN/UPC add-on may be 7 to 12 modules: compare the
        // symbols on either side. No other run of light modules is that long.
        static const QRegularExpression gap(QStringLiteral("0{7,}"));
        QString ours = withoutTrailingSpace(symbolOf(pattern)), theirs = zintRow(rows.first());
        // Both gaps shrink to one mark whatever their width: the encoder's nine light modules
        // between 101 and 1011 become 101|1011. Trimming comes before this, or light modules at
        // the end could turn into a mark too.
        ours.replace(gap, QStringLiteral("|"));
        theirs.replace(gap, QStringLiteral("|"));
        QCOMPARE(ours, theirs);
        return;
    }
    // zint draws POSTNET as two rows of one-module bars with one-module gaps:
    // the top row holds the full-height bars only, the bottom row every bar.
    QCOMPARE(rows.size(), 2);
    const QString tall = zintRow(rows[0]), all = zintRow(rows[1]);
    QString bars;
    // Bars stand at the even positions and gaps at the odd ones. A bar is full height, 1, when the
    // top row is dark there too, otherwise half height, 0. For a 5 alone, all is 101010101 and
    // tall is 0010001, which gives 01010; the last bar lies beyond the trimmed top row, hence the
    // test of its size.
    for (int i = 0; i < all.size(); i += 2) {
        QCOMPARE(all[i], QLatin1Char('1'));
        bars.append(i < tall.size() && tall[i] == QLatin1Char('1') ? QLatin1Char('1') : QLatin1Char('0'));
    }
    QCOMPARE(pattern, bars);
}

// The moc file is included after this because the class with Q_OBJECT is declared in this source
// file and not in a header; without it the class would have no meta-object code to link.
TRO_TEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
