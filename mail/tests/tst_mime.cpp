/*
 * Feeds the MimeText functions fixed inputs and compares what comes back with expected text. The
 * slots ending in _data fill tables, and QtTest runs the slot of the same name once for each row;
 * slots without a table do their own setup. The slots share no state, so each can run alone.
 * Expected values are written out where they pin a format, and built with Qt's own Base64 where
 * the splitting or the character set is under test.
 */
#include "mail/smtp/MimeText.h"
#include "testsupport/TestMain.h"

#include <QRegularExpression>
#include <QtTest>

// The text rules of the mail messages: encoders, header words, body lines,
// date, boundary, content types and the embedding of pictures.
class tst_Mime : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds a table by name: base64Bytes_data fills the rows for base64Bytes. Renaming one
    // without the other leaves the test without its rows.
    void base64Bytes_data();
    void base64Bytes();
    void base64LinesMatchTheStandardDecoder();
    void decodeBase64_data();
    void decodeBase64();
    void uuencodeLine_data();
    void uuencodeLine();
    void headerText_data();
    void headerText();
    void timeZoneText_data();
    void timeZoneText();
    void normalizeBody_data();
    void normalizeBody();
    void dateBoundaryAndMessageId();
    void contentBaseAndType_data();
    void contentBaseAndType();
    void embedAttachments();
};

// A line takes 57 bytes, which make 76 characters (57 / 3 * 4), and the last line ends in CR LF
// too. At 58 bytes the text has 80 characters: 76 on the first line and 4 on the second.
void tst_Mime::base64Bytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("YWJj\r\n");
    QTest::newRow("one byte") << QByteArray("a") << QByteArray("YQ==\r\n");
    QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("YWI=\r\n");
    QTest::newRow("57 bytes, one line") << QByteArray(57, 'x') << QByteArray(QByteArray(57, 'x').toBase64() + "\r\n");
    const QByteArray b58 = QByteArray(58, 'x').toBase64();
    QTest::newRow("58 bytes, two lines") << QByteArray(58, 'x') << QByteArray(b58.left(76) + "\r\n" + b58.mid(76) + "\r\n");
}

void tst_Mime::base64Bytes()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(MimeText::EncodeBase64Bytes(input), expected);
}

void tst_Mime::base64LinesMatchTheStandardDecoder()
{
    // Blocks of 11400 bytes (as attachments go out) joined give the encoding of
    // the whole: every line but the last holds 76 characters.
    QByteArray data;
    // 7919 is odd, so the low byte runs through all 256 values before it repeats.
    for (int i = 0; i < 30000; ++i)
        data.append(char((i * 7919) & 0xFF));
    QByteArray joined;
    // 11400 is 200 * 57, so a full block ends on a full line and puts no padding inside the joined
    // text. The blocks here are 11400, 11400 and 7200 bytes.
    for (int at = 0; at < data.size(); at += 11400)
        joined += MimeText::EncodeBase64Bytes(data.mid(at, 11400));
    const QList<QByteArray> lines = joined.split('\n');
    // The text ends in CR LF, so split gives an empty item after the last line. The loop leaves
    // out that item and the last line, which may be short.
    for (int i = 0; i + 2 < lines.size(); ++i)
        QCOMPARE(lines[i].size(), 77); // 76 and CR
    QCOMPARE(QByteArray::fromBase64(QByteArray(joined).replace("\r\n", "")), data);
}

void tst_Mime::decodeBase64_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("abc") << "YWJj" << "abc";
    QTest::newRow("padding") << "YQ==" << "a";
    QTest::newRow("Username challenge") << "VXNlcm5hbWU6" << "Username:";
    // One character outside the alphabet, even a blank, empties the whole result; the part before
    // it is not returned.
    QTest::newRow("blank inside") << "YW Jj" << "";
    QTest::newRow("character outside") << "YW*j" << "";
}

void tst_Mime::decodeBase64()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(MimeText::DecodeBase64String(input), expected);
}

// The first character is 32 plus the byte count: ! for 1, # for 3. Then come groups of six bits,
// each plus 32, with = filling an incomplete group. For ab the values 24, 22 and 8 give the
// characters 8, 6 and (.
void tst_Mime::uuencodeLine_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // "a" = 0x61: values 24, 16 -> "8" "0"
    QTest::newRow("one byte") << QByteArray("a") << QByteArray("!80==");
    QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("\"86(=");
    QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("#86)C");
    // The value 0 is written as a grave accent, not as the blank that 32 + 0 would give.
    QTest::newRow("zero values") << QByteArray(3, '\0') << QByteArray("#````");
    // A count of 64 does not fit in six bits; the result is empty.
    QTest::newRow("64 bytes") << QByteArray(64, 'a') << QByteArray();
}

void tst_Mime::uuencodeLine()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(MimeText::UUEncodeLine(input), expected);
}

void tst_Mime::headerText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain subject") << "Invoice 1001" << false << "Invoice 1001";
    QTest::newRow("plain name quoted") << "Ann Smith" << true << "\"Ann Smith\"";
    // Quotation marks are asked for but left out, because the name goes out as an encoded word.
    QTest::newRow("accent") << QStringLiteral("Caf\u00e9") << true << "=?ISO-8859-1?B?Q2Fm6Q==?=";
    // The first word takes 42 characters: 56 in Base64 and 73 with its frame, within the 75 that
    // RFC 2047 allows. The 8 left over go into a second word on a continuation line.
    const QString fifty = QStringLiteral("\u00e9") + QString(49, 'a');
    QTest::newRow("50 characters, two words")
        << fifty << false
        << "=?ISO-8859-1?B?" + QString::fromLatin1(("\xe9" + QByteArray(41, 'a')).toBase64())
               + "?=\r\n\t=?ISO-8859-1?B?" + QString::fromLatin1(QByteArray(8, 'a').toBase64()) + "?=";
    // ISO-8859-1 has no euro sign; Windows-1252 has it as byte 0x80. Cyrillic fits neither and
    // goes out as UTF-8.
    QTest::newRow("euro sign") << QStringLiteral("5 \u20ac") << false << "=?WINDOWS-1252?B?NSCA?=";
    QTest::newRow("cyrillic") << QStringLiteral("\u0421\u0447\u0435\u0442") << false
                              << "=?UTF-8?B?" + QString::fromLatin1(QStringLiteral("\u0421\u0447\u0435\u0442").toUtf8().toBase64()) + "?=";
}

void tst_Mime::headerText()
{
    QFETCH(QString, input);
    QFETCH(bool, quote);
    QFETCH(QString, expected);
    QCOMPARE(MimeText::EncodeHeaderText(input, quote), expected);
}

void tst_Mime::timeZoneText_data()
{
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTC+2") << 7200 << "+0200";
    QTest::newRow("UTC-5") << -18000 << "-0500";
    QTest::newRow("UTC+5:30") << 19800 << "+0530";
    QTest::newRow("UTC-3:30") << -12600 << "-0330";
    QTest::newRow("UTC") << 0 << "+0000";
    // The hour figure is 0 here, so the sign has to come from the whole offset.
    QTest::newRow("UTC-0:30") << -1800 << "-0030";
}

void tst_Mime::timeZoneText()
{
    QFETCH(int, offsetSeconds);
    QFETCH(QString, expected);
    QCOMPARE(MimeText::TimeZoneText(offsetSeconds), expected);
}

// A leading dot is doubled because a lone dot ends the message in SMTP. Lines hold at most 998
// characters, and no line end is added after the last one.
void tst_Mime::normalizeBody_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("dot line") << ".x" << "..x";
    QTest::newRow("lone dot after LF") << "a\n.\nb" << "a\r\n..\r\nb";
    QTest::newRow("CR breaks") << "a\rb" << "a\r\nb";
    QTest::newRow("CR LF kept") << "a\r\n.b" << "a\r\n..b";
    QTest::newRow("1200 without blanks") << QString(1200, 'x') << QString(998, 'x') + "\r\n" + QString(202, 'x');
    // These are 1011 characters. The break goes after the blank at 991, not at 998, so the second
    // word stays whole and the blank is kept.
    const QString words = QString(990, 'a') + " " + QString(20, 'b');
    QTest::newRow("break after the blank") << words << QString(990, 'a') + " \r\n" + QString(20, 'b');
    // A break creates a new line start, so the dot that now leads the line must be doubled too.
    // Doubling dots before long lines are broken would miss it.
    const QString dotted = QString(990, 'a') + " ." + QString(20, 'b');
    QTest::newRow("dot at a break") << dotted << QString(990, 'a') + " \r\n.." + QString(20, 'b');
}

void tst_Mime::normalizeBody()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(MimeText::NormalizeBody(input), expected);
}

void tst_Mime::dateBoundaryAndMessageId()
{
    const QDateTime local(QDate(2025, 1, 5), QTime(9, 3, 7), QTimeZone(7200));
    QCOMPARE(MimeText::BuildDateText(local), QStringLiteral("Sun, 5 Jan 2025 09:03:07 +0200"));
    // 5 Jan 2025 is day 45662 (0xB25E) after 30 Dec 1899; noon is 50,000,000.
    const QDateTime noon(QDate(2025, 1, 5), QTime(12, 0), QTimeZone(7200));
    // The second figure is the local time of day in units of 1/100,000,000 day: 0.5 gives
    // 50,000,000, or 0x02FAF080.
    QCOMPARE(MimeText::BuildBoundary(noon), QStringLiteral("----_=_NextPart_000_0000B25E.02FAF080"));
    const QString id = MimeText::BuildMessageId(QDateTime(QDate(2025, 1, 5), QTime(7, 3, 7, 45), QTimeZone::utc()),
                                                QStringLiteral("mail.example.com"));
    // The digits are the UTC time down to the millisecond. The 20 characters after the dot are
    // checked by kind and number only.
    QVERIFY2(QRegularExpression(QStringLiteral("^20250105070307045\\.[A-Za-z0-8]{20}@mail\\.example\\.com$"))
                 .match(id)
                 .hasMatch(),
             qPrintable(id));
}

void tst_Mime::contentBaseAndType_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("base of a folder") << "base" << "C:\\Shop\\Pages" << "http://C:/Shop/Pages/";
    QTest::newRow("base with scheme") << "base" << "HTTP://shop.example/" << "HTTP://shop.example/";
    QTest::newRow("type pdf") << "type" << "Invoice 12.pdf" << "application/pdf";
    QTest::newRow("type jpeg") << "type" << "logo.JPG" << "image/jpeg";
    QTest::newRow("type html") << "type" << "Invoice.htm" << "text/html";
    QTest::newRow("no extension") << "type" << "README" << "application/octet-stream";
    QTest::newRow("unknown extension") << "type" << "data.zzqq9" << "application/octet-stream";
}

void tst_Mime::contentBaseAndType()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    if (kind == QLatin1String("base"))
        QCOMPARE(MimeText::NormalizeContentBase(input), expected);
    else
        QCOMPARE(MimeText::GetContentType(input, QStringLiteral("application/octet-stream")), expected);
}

void tst_Mime::embedAttachments()
{
    // The name stands in running text, in a quoted src and in an unquoted one. Only the two in
    // tags change, and the folder before the name goes with them.
    QString html = QStringLiteral("<p>Logo.png is ours</p><img src=\"/home/shop/pics/logo.png\" alt=x>"
                                  "<img src=C:\\pics\\logo.png><p>see terms.pdf</p>");
    QList<bool> embedded;
    QVERIFY(MimeText::EmbedAttachments(html, {QStringLiteral("logo.png"), QStringLiteral("terms.pdf")}, embedded));
    QCOMPARE(html, QStringLiteral("<p>Logo.png is ours</p><img src=\"cid:logo.png\" alt=x>"
                                  "<img src=cid:logo.png><p>see terms.pdf</p>"));
    // One flag for each name, in the order of the list.
    QCOMPARE(embedded, (QList<bool>{true, false}));

    // A name in a tag whose "=" stands before the tag is left alone.
    QString odd = QStringLiteral("a=b <i logo.png>");
    QVERIFY(!MimeText::EmbedAttachments(odd, {QStringLiteral("logo.png")}, embedded));
    QCOMPARE(odd, QStringLiteral("a=b <i logo.png>"));
}

TRO_TEST_GUILESS_MAIN(tst_Mime)
#include "tst_mime.moc"
