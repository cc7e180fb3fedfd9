// The text of a response as the reader takes it: what XML allows is read
// (references, CDATA, comments, processing instructions, line ends, the
// declaration, characters beyond the first plane), and what it does not is
// refused with a reason and leaves the collections as they were: cut-off
// texts, bad nesting, stray markup, undeclared entities, bad character
// references, characters XML does not allow, attributes given twice or
// unquoted. xmllint judges every case that can be written as UTF-8, so the
// reader neither refuses a well-formed text nor takes a malformed one.
#include "accounting/qbxml/ResponseReader.h"
#include "accounting/qbxml/ResponseTokenizer.h"
#include "testsupport/TestMain.h"

#include <QProcess>
#include <QtTest>

using namespace modQuickBooks;

namespace {

// A customer query response with one gap, %1, for the records. The status code 0 stays fixed, so
// rows built from it differ only in what stands inside the response element.
const QString textCustomersRs = QStringLiteral(
    "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\" statusSeverity=\"Info\">%1</CustomerQueryRs>"
    "</QBXMLMsgsRs></QBXML>");

// xmllint's verdict: true when the text is well-formed.
bool textXmllintAccepts(const QString &xml)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("-")});
    if (!p.waitForStarted(10000))
        return false;
    // Converting to UTF-8 cannot preserve half of a surrogate pair, so xmllint would judge a
    // different text from the one the reader gets. Rows with such characters therefore set their
    // lint column to false.
    p.write(xml.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // Both conditions count: Qt gives the exit code a meaning only when the process ended
    // normally, so a crash of xmllint is not taken for approval.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Builds collections that already hold one customer, "Kept". After a successful read it must have
// been replaced, and after a refused one it must still be there, so one starting state serves both
// tests.
QbCollections textKeptCollections()
{
    QbCollections c;
    auto kept = std::make_shared<Customer>();
    kept->FullName = QStringLiteral("Kept");
    c.colCustomers.add(kept, kept->FullName);
    return c;
}

// Reads the text as kind 0, the customers, into c. The cap defaults to 1 << 20, which is 1048576
// characters; the row "huge attribute" is built to exceed it.
QueryReadResult readCustomersText(const QString &text, QbCollections &c, qsizetype maxCharacters = 1 << 20)
{
    ReadLimits limits;
    limits.maxCharacters = maxCharacters;
    return readQueryResponse(text, 0, c, limits, [] { return 0.5; });
}

}

class TestResponseText : public QObject
{
    Q_OBJECT

private slots:
    // Texts XML allows: the one customer's full name and its status message.
    void wellFormedTextsAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("notes");
        // Wraps a name, and optional further elements, in one complete customer. Both gaps are
        // filled by a single arg call, so a percent sign followed by a digit in the name would not
        // be taken for the second gap.
        const auto customer = [](const QString &fullName, const QString &more = {}) {
            return textCustomersRs.arg(QStringLiteral("<CustomerRet><FullName>%1</FullName>%2</CustomerRet>").arg(fullName, more));
        };
        QTest::newRow("predefined entities") << customer(QStringLiteral("A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;"))
                                             << QStringLiteral("A & B <C> \"D\" 'E'") << QString();
        // Covers the decimal form (65 is A) and the hexadecimal form (42 is B). The last
        // reference, 1F600, lies above FFFF and must become two UTF-16 units in the QString.
        QTest::newRow("character references")
            << customer(QStringLiteral("&#65;&#x42;&#x00E9;&#x1F600;")) << QStringLiteral("AB\u00E9") + QString::fromUcs4(U"\U0001F600")
            << QString();
        QTest::newRow("beyond the first plane, written")
            << customer(QString::fromUcs4(U"Gr\u00FC\u00DFe \U0001F600")) << QString::fromUcs4(U"Gr\u00FC\u00DFe \U0001F600")
            << QString();
        // Inside CDATA neither tags nor references are interpreted, so &amp; stays as five
        // characters and is not turned into an ampersand.
        QTest::newRow("CDATA") << customer(QStringLiteral("<![CDATA[<b>&amp;</b>]]>")) << QStringLiteral("<b>&amp;</b>")
                               << QString();
        // The comment and the processing instruction split the name into "Blue & ", "Hill" and " &
        // Sons". The reader has to join the pieces, blanks included, and add nothing for what
        // stood between them.
        QTest::newRow("text, comment, text")
            << customer(QStringLiteral("Blue &amp; <!-- a note -->Hill<?pi data?> &amp; Sons"))
            << QStringLiteral("Blue & Hill & Sons") << QString();
        // XML turns CRLF and a lone CR into one LF. Thus a, CRLF, b, CR, c, LF, d is read as four
        // lines without a blank line between a and b.
        QTest::newRow("line ends in text") << customer(QStringLiteral("X"), QStringLiteral("<Notes>a\r\nb\rc\nd</Notes>"))
                                           << QStringLiteral("X") << QStringLiteral("a\nb\nc\nd");
        // Line ends are normalised in CDATA as well, although nothing else in it is changed.
        QTest::newRow("line ends in CDATA")
            << customer(QStringLiteral("X"), QStringLiteral("<Notes><![CDATA[a\r\nb]]></Notes>")) << QStringLiteral("X")
            << QStringLiteral("a\nb");
        // Gathers the liberties XML grants outside the content: a byte-order mark, single quotes
        // in the declaration, a second processing instruction, and blanks or a line end before the
        // closing bracket of start and end tags.
        QTest::newRow("declaration, byte-order mark, blanks in tags")
            << QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding='utf-8' standalone=\"yes\" ?>\r\n"
                              "<?qbxml version=\"13.0\"?>\n<QBXML ><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">"
                              "<CustomerRet><FullName>X</FullName ><Notes >n</Notes\n></CustomerRet ></CustomerQueryRs>"
                              "</QBXMLMsgsRs></QBXML>")
            << QStringLiteral("X") << QStringLiteral("n");
        // An empty Notes element is read as empty text; it is not an error.
        QTest::newRow("empty elements") << customer(QStringLiteral("X"), QStringLiteral("<Notes/><Email />"))
                                        << QStringLiteral("X") << QString();
        QTest::newRow("comments around the root")
            << QStringLiteral("<!-- before -->") + customer(QStringLiteral("X")) + QStringLiteral("<!-- after -->\n")
            << QStringLiteral("X") << QString();
    }
    void wellFormedTextsAreRead()
    {
        QFETCH(QString, text);
        QFETCH(QString, fullName);
        QFETCH(QString, notes);
        // Guards the row itself: if xmllint rejects the text, the case is wrong and says nothing
        // about the reader.
        QVERIFY2(textXmllintAccepts(text), qPrintable(text));
        QbCollections c = textKeptCollections();
        const QueryReadResult r = readCustomersText(text, c);
        QVERIFY2(r.outcome == ReadOutcome::Read, qPrintable(r.reason));
        // The collection started with "Kept", so a count of 1 together with the new name shows
        // that the read replaced the old content and did not add to it.
        QCOMPARE(c.colCustomers.count(), 1);
        QCOMPARE(c.colCustomers.at(0)->FullName, fullName);
        QCOMPARE(c.colCustomers.at(0)->Notes, notes);
    }

    // Attribute values: references decoded, line ends and tabs read as blanks.
    void statusAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("message");
        QTest::newRow("references") << QStringLiteral("statusMessage=\"Object &quot;8&quot; &amp; &#x41;&#66; &lt;\"")
                                    << QStringLiteral("Object \"8\" & AB <");
        QTest::newRow("single quotes") << QStringLiteral("statusMessage='say \"no\"'") << QStringLiteral("say \"no\"");
        // A written CRLF becomes one blank, as do the tab and the LF, but the reference &#10;
        // survives as a real line end. That is why the expected message has blanks up to d and a
        // newline before e.
        QTest::newRow("line ends and tabs") << QStringLiteral("statusMessage=\"a\r\nb\tc\nd&#10;e\"")
                                            << QStringLiteral("a b c d\ne");
        QTest::newRow("blanks around =") << QStringLiteral("statusMessage = \"m\"") << QStringLiteral("m");
    }
    void statusAttributes()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, message);
        // The row's text is placed inside the tag of an add response. The response element is
        // empty and carries a non-zero status code, so the reader has to manage without any record
        // in it.
        const QString text = QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerAddRs statusCode=\"3100\" %1/></QBXMLMsgsRs>"
                                            "</QBXML>")
                                 .arg(attributes);
        QVERIFY2(textXmllintAccepts(text), qPrintable(text));
        const AddResponseResult r = readAddResponse(text, QStringLiteral("CustomerAdd"), QStringLiteral("ListID"), ReadLimits{});
        // Read means only that the text could be taken in. The package's own verdict, here 3100,
        // is handed on separately in the status.
        QCOMPARE(r.outcome, AddResponseResult::Read);
        QCOMPARE(r.status.code, QStringLiteral("3100"));
        QCOMPARE(r.status.message, message);
        // No row gives statusSeverity. A missing attribute must come back as a null string, which
        // isNull tells apart from one that is present but empty.
        QVERIFY(r.status.severity.isNull());
    }

    // Malformed and hostile texts: refused with a reason, nothing changed.
    void malformedTextsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        // Holds a part of the expected reason. Where it is empty any reason will do, since every
        // string contains the empty one; the test asks separately that a reason is given.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("lint"); // whether xmllint can judge it (UTF-8, no document type)
        // A valid response that would replace "Kept" with "New". Several rows put a fault before
        // or after it, so a reader that stored customers before reaching the end of the text would
        // be caught.
        const QString whole = textCustomersRs.arg(QStringLiteral("<CustomerRet><FullName>New</FullName></CustomerRet>"));
        // Puts the fault after a complete FullName inside the customer, so the reader has already
        // taken in good data when it meets the bad part.
        const auto with = [](const QString &inside) {
            return textCustomersRs.arg(QStringLiteral("<CustomerRet><FullName>New</FullName>%1</CustomerRet>").arg(inside));
        };
        // Cut off at every kind of place.
        int cutNumber = 0;
        // The cuts fall inside an attribute value, after it, after the tag, within a start and an
        // end tag's name, one character before the end, and inside a comment, CDATA, a reference
        // and an instruction. The last two texts, empty and only blanks, have no root at all.
        for (const QString &cut : {QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0"),
                                   QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\""),
                                   QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">"),
                                   QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"><Cust"),
                                   QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"></Custom"),
                                   whole.left(whole.size() - 1), QStringLiteral("<QBXML><!-- a"),
                                   QStringLiteral("<QBXML><![CDATA[a]]"), QStringLiteral("<QBXML>&am"),
                                   QStringLiteral("<QBXML><?pi a?"), QString(), QStringLiteral("  \n")})
            QTest::newRow(qPrintable(QStringLiteral("cut %1: ").arg(++cutNumber) + cut.right(12))) << cut << QString() << true;
        QTest::newRow("crossed nesting") << with(QStringLiteral("<Notes><b></Notes></b>"))
                                         << QStringLiteral("does not match the start tag") << true;
        QTest::newRow("end tag without start") << whole + QStringLiteral("</QBXML>") << QString() << true;
        QTest::newRow("second root") << whole + QStringLiteral("<QBXML/>") << QStringLiteral("second root") << true;
        QTest::newRow("text after the root") << whole + QStringLiteral("x") << QString() << true;
        QTest::newRow("text before the root") << QStringLiteral("x") + whole << QString() << true;
        // nbsp is known from HTML, but XML predefines only amp, lt, gt, quot and apos. Without a
        // declaration the name must be refused and not guessed.
        QTest::newRow("undeclared entity") << with(QStringLiteral("<Notes>&nbsp;</Notes>"))
                                           << QStringLiteral("refers to the entity \"nbsp\", which is not read") << true;
        QTest::newRow("entity in an attribute")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"&zero;\"/></QBXMLMsgsRs></QBXML>")
            << QStringLiteral("entity \"zero\"") << true;
        QTest::newRow("bare ampersand") << with(QStringLiteral("<Notes>A & B</Notes>")) << QString() << true;
        QTest::newRow("reference to NUL") << with(QStringLiteral("<Notes>&#0;</Notes>")) << QString() << true;
        // D800 belongs to the surrogates, which are halves of a UTF-16 pair and not characters, so
        // a reference may not name one even though the number is below the Unicode limit.
        QTest::newRow("reference to a surrogate") << with(QStringLiteral("<Notes>&#xD800;</Notes>")) << QString() << true;
        // One past the last code point, 10FFFF, so this checks the exact upper edge.
        QTest::newRow("reference beyond Unicode")
            << with(QStringLiteral("<Notes>&#x110000;</Notes>")) << QString() << true;
        // Too large for a 64-bit integer. A reader that let the value wrap around while adding
        // digits might end on a valid character, so the size has to be checked as the digits are
        // read.
        QTest::newRow("reference with a huge number")
            << with(QStringLiteral("<Notes>&#99999999999999999999999;</Notes>")) << QString() << true;
        QTest::newRow("reference without digits") << with(QStringLiteral("<Notes>&#x;</Notes>")) << QString() << true;
        QTest::newRow("control character") << with(QStringLiteral("<Notes>a\x01</Notes>")) << QString() << true;
        QTest::newRow("control character in a name")
            << with(QStringLiteral("<No\x02tes/>")) << QString() << true;
        QTest::newRow("U+FFFF") << with(QStringLiteral("<Notes>a\uFFFF</Notes>")) << QString() << false;
        // The high half of a pair followed by markup in place of its low half. UTF-8 cannot
        // express it, so xmllint is not asked.
        QTest::newRow("lone high surrogate")
            << with(QStringLiteral("<Notes>a") + QChar(0xD83D) + QStringLiteral("</Notes>")) << QString() << false;
        // The same fault from the other side, a low half with no high half before it, and placed
        // in an attribute so that the check on attribute values is exercised too.
        QTest::newRow("lone low surrogate")
            << with(QStringLiteral("<Notes attr=\"") + QChar(0xDE00) + QStringLiteral("\"/>")) << QString() << false;
        // XML bars this sequence from ordinary text because it ends a CDATA section; its bracket
        // must be escaped there.
        QTest::newRow("]]> in text") << with(QStringLiteral("<Notes>a]]>b</Notes>")) << QString() << true;
        QTest::newRow("-- in a comment") << with(QStringLiteral("<!-- a -- b -->")) << QString() << true;
        QTest::newRow("< in an attribute")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"<0\"/></QBXMLMsgsRs></QBXML>")
            << QString() << true;
        QTest::newRow("attribute given twice")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\" statusCode=\"0\"/></QBXMLMsgsRs></QBXML>")
            << QStringLiteral("gives the attribute \"statusCode\" twice") << true;
        QTest::newRow("attribute not quoted")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=0/></QBXMLMsgsRs></QBXML>") << QString()
            << true;
        QTest::newRow("attribute without value")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode/></QBXMLMsgsRs></QBXML>") << QString() << true;
        // Both attributes are fine by themselves; only the blank that must separate them is
        // missing.
        QTest::newRow("attributes without a blank")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs a=\"1\"b=\"2\"/></QBXMLMsgsRs></QBXML>") << QString()
            << true;
        QTest::newRow("tag without a name") << with(QStringLiteral("< Notes/>")) << QString() << true;
        // The declaration counts only as the very first thing in the text. After a blank it would
        // be a processing instruction named xml, and that name is reserved.
        QTest::newRow("declaration not at the start") << QStringLiteral(" <?xml version=\"1.0\"?>") + whole << QString()
                                                      << true;
        // A document's declaration must state the version; the encoding alone is not enough.
        QTest::newRow("declaration without version") << QStringLiteral("<?xml encoding=\"utf-8\"?>") + whole << QString()
                                                     << true;
        QTest::newRow("declaration of version 2") << QStringLiteral("<?xml version=\"2.0\"?>") + whole << QString() << true;
        QTest::newRow("CDATA outside the root") << QStringLiteral("<![CDATA[x]]>") + whole << QString() << true;
        QTest::newRow("other declaration") << with(QStringLiteral("<!ELEMENT x ANY>")) << QString() << true;
        QTest::newRow("document type inside the root")
            << with(QStringLiteral("<!DOCTYPE x>")) << QStringLiteral("declares a document type") << true;
        // This one is well-formed XML, so xmllint would accept it and lint is false. The reader
        // refuses document types on principle, which also means that no entity can be declared.
        QTest::newRow("document type with an internal subset")
            << QStringLiteral("<!DOCTYPE QBXML [<!ENTITY e \"x\">]>") + whole << QStringLiteral("declares a document type")
            << false;
        // An attribute larger than the whole cap.
        QTest::newRow("huge attribute")
            << QStringLiteral("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\" statusMessage=\"%1\"/></QBXMLMsgsRs>"
                              "</QBXML>")
                   .arg(QString(2 << 20, QLatin1Char('a')))
            << QStringLiteral("characters are not read") << false;
    }
    void malformedTextsAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QFETCH(bool, lint);
        // A row that xmllint accepts would not be malformed, and a refusal would then prove
        // nothing about the rule the row names.
        if (lint)
            QVERIFY2(!textXmllintAccepts(text), "xmllint takes it: the case tests nothing");
        QbCollections c = textKeptCollections();
        const QueryReadResult r = readCustomersText(text, c);
        QCOMPARE(r.outcome, ReadOutcome::LoadFailed);
        QVERIFY(!r.reason.isEmpty());
        QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
        QCOMPARE(c.colCustomers.count(), 1);
        // The key is checked as well as the count, because a customer "New" in place of "Kept"
        // would also give a count of 1.
        QCOMPARE(c.colCustomers.keyAt(0), QStringLiteral("Kept"));

        // The add reader gets the same text and must refuse it too. The cap is set to 1048576 here
        // as well, because the row "huge attribute" is well-formed and only its 2097152 characters
        // of value make it fail.
        ReadLimits limits;
        limits.maxCharacters = 1 << 20;
        const AddResponseResult a = readAddResponse(text, QStringLiteral("CustomerAdd"), QStringLiteral("ListID"), limits);
        QCOMPARE(a.outcome, AddResponseResult::LoadFailed);
        QVERIFY(!a.reason.isEmpty());
    }

    // The place of a fault is given by line and column.
    void faultIsPlaced()
    {
        QbCollections c = textKeptCollections();
        const QueryReadResult r =
            readCustomersText(QStringLiteral("<QBXML>\n<QBXMLMsgsRs>\r\n  <CustomerQueryRs statusCode=\"0\">&bad;"), c);
        QCOMPARE(r.outcome, ReadOutcome::LoadFailed);
        QVERIFY2(r.reason.endsWith(QStringLiteral("(line 3, column 35)")), qPrintable(r.reason));
    }

    // A text handed out as a copy stays readable across the token after it,
    // which lets the reader join a field's texts without copying them first.
    void copiedTextOutlivesTheNextToken()
    {
        // None of the four texts can be a plain slice of the input: three contain a reference to
        // decode and the CDATA one a CRLF to shorten. The tokenizer must therefore build each one
        // itself.
        const QString text = QStringLiteral("<r>a&amp;b<![CDATA[c\r\nd]]>e&lt;f<!--x-->g&gt;h</r>");
        ResponseTokenizer in(text);
        QStringList texts;
        // A view owns no characters, so it is only as good as the tokenizer's storage behind it.
        // Keeping a QString here would copy at once and test nothing.
        QStringView previous;
        while (!in.atEnd()) {
            if (in.next() != ResponseTokenizer::Token::Characters)
                continue;
            // The view is read only now, after next() has produced the following text. If the
            // tokenizer reused one buffer for both, the earlier text would show the later one's
            // characters. On the first text there is nothing to look back on.
            if (!previous.isNull())
                texts << previous.toString();
            previous = in.text();
        }
        // The loop records each text one step late, so the last one is still pending when it ends,
        // and by then the closing tag has been passed as well.
        texts << previous.toString();
        QVERIFY(!in.hasError());
        // Four entries, not one: CDATA comes out as a token of its own, apart from the text on
        // either side of it. Joining them is the caller's task.
        QCOMPARE(texts, (QStringList{QStringLiteral("a&b"), QStringLiteral("c\nd"), QStringLiteral("e<f"),
                                     QStringLiteral("g>h")}));
    }
};

TRO_TEST_GUILESS_MAIN(TestResponseText)
#include "tst_responsetext.moc"
