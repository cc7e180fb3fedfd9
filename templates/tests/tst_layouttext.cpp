/*
 * Checks the conversion between a LayoutDesign and its text, where records end in CR LF and fields
 * are parted by commas. Small designs or single records are built in memory, passed through
 * writeLayoutText or readLayoutText, and compared as fields or as whole texts. ReadOptions
 * supplies prototypes, whose values stay where a record gives none, and the expected kind, which
 * can make the reader stop. Escaping, image keys and picture references are tested on their own,
 * and the round trips then join reader and writer in both text forms.
 */
#include "templates/layout/LayoutText.h"
#include "testsupport/TestMain.h"

#include <QtTest>

// The print layout text: escaping, the reading rules every reader shares, the
// writer's record order and refusals, image keys, and write -> read -> write
// in both the database form and the quoted file form.

using namespace Layout;

namespace {

// Ends each record. It cannot occur inside an escaped text, where a line break becomes the broken
// bar and a comma becomes a tilde.
const QString LineBreak = QStringLiteral("\r\n");
const QChar BrokenBar(0x00A6);

// A design with one element of each kind and values away from every default.
LayoutDesign richDesign()
{
    LayoutDesign d;
    d.kind = QStringLiteral("Invoice");
    // The values are height, width, colour and tag, in the order the band record writes them after
    // the band word. The footer alone gets a tag, so a tag lost on the way shows up in roundTrip.
    d.band(Band::Head) = {3252, 9864, HighlightText, {}};
    d.band(Band::ItemHead) = {576, 9864, CaptionText, {}};
    d.band(Band::Item) = {408, 9864, HighlightText, {}};
    d.band(Band::Footer) = {4204, 9864, 0, QStringLiteral("t")};

    LayoutLabel label;
    label.band = Band::Head;
    label.index = 1;
    // Negative on purpose: an element may start above its band, and the sign has to survive the
    // trip.
    label.top = -80;
    label.left = 5580;
    label.height = 552;
    label.width = 1812;
    label.bold = label.italic = label.underline = true;
    label.fontSize = 18;
    // Holds both things that need escaping, a comma and a CR LF; without escaping the comma would
    // shift the fields after it and the break would end the record.
    label.text = QStringLiteral("Invoice, copy\r\nsecond line");
    label.alignment = 2;
    label.charset = 204;
    label.foreColor = 16711680;
    d.labels << label;

    LayoutLabel field;
    field.band = Band::Item;
    field.index = 1;
    field.text = QStringLiteral("Price");
    field.tag = QStringLiteral("dUnitPrice");
    field.format = QStringLiteral("DecimalPrice");
    field.alignment = 1;
    field.fontName = QStringLiteral("Times New Roman");
    field.fontSize = 10;
    d.fields << field;

    LayoutImage image;
    image.index = 1;
    image.top = 114;
    image.left = 114;
    image.height = 840;
    image.width = 872;
    // An image key in the form imageKey gives: template 12, image 1 makes -(12 * 10000 + 1) =
    // -120001.
    image.reference = QStringLiteral("-120001");
    d.images << image;

    LayoutBarcode barcode;
    barcode.band = Band::Footer;
    barcode.index = 1;
    barcode.dataField = QStringLiteral("aProductCode");
    barcode.symbology = QStringLiteral("EAN13");
    // This flag and strikethru are on while bold stays off, so flags written or read in each
    // other's place are noticed.
    barcode.hideText = true;
    barcode.orientation = 51;
    barcode.code = QStringLiteral("40063812");
    barcode.dataCaption = QStringLiteral("Product Bar Code");
    barcode.strikethru = true;
    barcode.charset = 1;
    d.barcodes << barcode;

    LayoutShape shape;
    shape.band = Band::ItemHead;
    shape.index = 1;
    shape.shape = 4;
    shape.borderColor = 16744576;
    shape.borderWidth = 3;
    shape.backStyle = 0;
    shape.fillStyle = 1;
    d.shapes << shape;

    LayoutLine line;
    line.band = Band::Footer;
    line.index = 1;
    line.top = -92;
    line.x1 = 100;
    line.y1 = 116;
    line.x2 = 9708;
    line.y2 = 116;
    line.borderWidth = 2;
    d.lines << line;
    return d;
}

// A refusal is only logged here and gives back empty text; it is the caller's own comparison that
// then fails. A test that compares two results of this function should first make sure one of them
// is not empty, as roundTrip does.
QString writeOrFail(const LayoutDesign &d, TextForm form = TextForm::Database)
{
    const WriteResult r = writeLayoutText(d, form);
    if (!r.ok())
        qWarning() << r.error;
    return r.text;
}

// Supplies the first nine fields of a label: band, kind word, index 1, top 100, left 200, height
// 288, width 972 and the two colours. The tail starts at the bold word, and the caller must add
// the CR LF where it needs one.
QString labelRecord(const QString &tail)
{
    return QStringLiteral("picHead,label,1,100,200,288,972,-2147483643,0,") + tail;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. The three groups follow the order of the work: escaping, then reading, then
// writing and the round trips, with keys and references last.
class tst_LayoutText : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
    void unescape_data();
    void unescape();
    void typedMarksComeBackAsCommaAndLineBreak();

    void quotedRecordReadsAsBare();
    void shortLabelRecordKeepsPrototype();
    void styleWords_data();
    void styleWords();
    void ignoredPieces_data();
    void ignoredPieces();
    void elementsAreNumberedAnew();
    void numericFields_data();
    void numericFields();
    void labelKindCheck_data();
    void labelKindCheck();
    void onlyCrLfEndsRecords();

    void emptyDesignIsFiveLines();
    void recordOrder();
    void fileFormRecord();
    void roundTrip_data();
    void roundTrip();
    void textStartingWithQuoteComesBackWhole();
    void refusals_data();
    void refusals();

    void imageKeys_data();
    void imageKeys();
    void referenceKinds_data();
    void referenceKinds();
};

void tst_LayoutText::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // The CR LF pair gives one mark, not two. This fits the next two rows: a carriage return
    // becomes the bar and a line feed simply vanishes.
    QTest::newRow("comma and line break") << "a,b\r\nc" << QStringLiteral("a~b") + BrokenBar + "c";
    QTest::newRow("lone line feed dropped") << "a\nb" << "ab";
    QTest::newRow("lone carriage return") << "a\rb" << QStringLiteral("a") + BrokenBar + "b";
    // Marks already in the text are not escaped in turn, so the escaped form alone cannot tell a
    // typed tilde from a comma.
    QTest::newRow("marks left alone") << QStringLiteral("~") + BrokenBar << QStringLiteral("~") + BrokenBar;
    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain") << "Unit Price" << "Unit Price";
}

void tst_LayoutText::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(modFunctions::EscapeLayoutText(text), escaped);
}

void tst_LayoutText::unescape_data()
{
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("text");
    QTest::newRow("tilde and broken bar") << QStringLiteral("x~y") + BrokenBar + "z" << "x,y\r\nz";
    QTest::newRow("typed tilde") << "~" << ",";
    // Each bar gives a full CR LF and neighbours are not merged, so empty lines survive. It also
    // means that a lone carriage return, once escaped, comes back as CR LF.
    QTest::newRow("two breaks") << QString(2, BrokenBar) << "\r\n\r\n";
    QTest::newRow("plain") << "Total" << "Total";
}

void tst_LayoutText::unescape()
{
    QFETCH(QString, escaped);
    QFETCH(QString, text);
    QCOMPARE(modFunctions::UnescapeLayoutText(escaped), text);
}

void tst_LayoutText::typedMarksComeBackAsCommaAndLineBreak()
{
    LayoutDesign d;
    LayoutLabel l;
    // An index above 0 is needed, because the writer passes over a label with index 0 as the
    // prototype.
    l.index = 1;
    l.text = QStringLiteral("a~b") + BrokenBar + "c";
    d.labels << l;
    const ReadResult r = readLayoutText(writeOrFail(d));
    QCOMPARE(r.design.labels.size(), 1);
    QCOMPARE(r.design.labels[0].text, QStringLiteral("a,b\r\nc"));
}

void tst_LayoutText::quotedRecordReadsAsBare()
{
    const QString quoted = QStringLiteral("\"picHead\",\"label\",1,1792,392,288,972,-2147483643,0,\"norm\","
                                          "\"norm\",\"Arial\",\"8\",\"Name\",\"\",0,\"data\",\"norm\",0");
    const QString bare = QStringLiteral("picHead,label,1,1792,392,288,972,-2147483643,0,norm,norm,Arial,8,"
                                        "Name,,0,data,norm,0");
    ReadOptions options;
    // Prototype values that differ from those in the record: finding Arial and 0 below proves that
    // they were read, not left over from Courier and 77.
    options.prototypes.label.fontName = QStringLiteral("Courier");
    options.prototypes.label.charset = 77;
    const LayoutDesign a = readLayoutText(quoted + LineBreak, options).design;
    const LayoutDesign b = readLayoutText(bare + LineBreak, options).design;
    QCOMPARE(a.labels.size(), 1);
    // Comparing the written texts covers each written field of the label at once; the checks after
    // it then make sure that the shared result is also the right one.
    QCOMPARE(writeOrFail(a), writeOrFail(b));
    const LayoutLabel &l = a.labels[0];
    QCOMPARE(l.band, Band::Head);
    QCOMPARE(l.top, 1792);
    QCOMPARE(l.left, 392);
    QCOMPARE(l.height, 288);
    QCOMPARE(l.width, 972);
    QCOMPARE(l.backColor, WindowBackground);
    QCOMPARE(l.fontName, QStringLiteral("Arial"));
    QCOMPARE(l.fontSize, 8.0);
    QCOMPARE(l.text, QStringLiteral("Name"));
    QCOMPARE(l.charset, 0);
    QVERIFY(!l.bold && !l.italic && !l.underline);
}

void tst_LayoutText::shortLabelRecordKeepsPrototype()
{
    // A record of 17 fields, written before underline and character set existed.
    ReadOptions options;
    // A character set the record does not mention. The nine fields from labelRecord and the eight
    // here make 17, so reading ends before the last two, and 204 must still be there afterwards.
    options.prototypes.label.charset = 204;
    const ReadResult r = readLayoutText(labelRecord(QStringLiteral("bold,norm,Arial,9,Old,,1,data")) + LineBreak, options);
    QCOMPARE(r.design.labels.size(), 1);
    const LayoutLabel &l = r.design.labels[0];
    QVERIFY(!l.underline);
    QCOMPARE(l.charset, 204);
    QVERIFY(l.bold);
    QCOMPARE(l.text, QStringLiteral("Old"));
    QCOMPARE(l.alignment, 1);
}

// The word must match exactly, in lower case and without blanks, and whatever else stands there
// means off. Quotes around it are the exception, as they belong to the file form and are taken
// away before the comparison.
void tst_LayoutText::styleWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("on");
    QTest::newRow("bold") << "bold" << true;
    QTest::newRow("capital B") << "Bold" << false;
    QTest::newRow("upper case") << "BOLD" << false;
    QTest::newRow("blank before") << " bold" << false;
    QTest::newRow("norm") << "norm" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("quoted") << "\"bold\"" << true;
}

void tst_LayoutText::styleWords()
{
    QFETCH(QString, word);
    QFETCH(bool, on);
    LayoutDesign d = readLayoutText(labelRecord(word + ",norm,Arial,8,x,,0,data,norm,0") + LineBreak).design;
    QCOMPARE(d.labels.size(), 1);
    QCOMPARE(d.labels[0].bold, on);
    // The replace changes word itself, so this has to come after the bold check. A word such as
    // "Bold" holds no lower-case bold and goes in unchanged, which must read as off for italic
    // too; " bold" turns into " italic", still with its blank.
    d = readLayoutText(labelRecord("norm," + word.replace("bold", "italic") + ",Arial,8,x,,0,data,norm,0") + LineBreak).design;
    QCOMPARE(d.labels[0].italic, on);
}

void tst_LayoutText::ignoredPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("three characters with a comma") << "a,b\r\n";
    QTest::newRow("no comma") << "picHead label 1 100 200 288 972\r\n";
    QTest::newRow("unknown kind word") << "picHead,widget,1,100,200,288,972\r\n";
    QTest::newRow("kind word in other case") << "picHead,Label,1,100,200,288,972\r\n";
    // Were the band word matched without regard to case, this record would set the head band to
    // height 1 and width 2, and the comparison with the blank design would fail.
    QTest::newRow("band word in other case") << "main,Head,1,2,0,\r\n";
    QTest::newRow("kind record naming an element kind") << "document,label\r\n";
    QTest::newRow("empty pieces") << "\r\n\r\n\r\n";
    QTest::newRow("records without line end of their own") << "main\r\n,\r\n";
}

void tst_LayoutText::ignoredPieces()
{
    QFETCH(QString, text);
    // A design that no text has touched gives the expected band sizes, so the test need not repeat
    // the default numbers.
    const LayoutDesign blank;
    const ReadResult r = readLayoutText(text);
    QCOMPARE(r.design.elementCount(), 0);
    for (int b = 0; b < BandCount; ++b) {
        QCOMPARE(r.design.bands[b].height, blank.bands[b].height);
        QCOMPARE(r.design.bands[b].width, blank.bands[b].width);
    }
}

void tst_LayoutText::elementsAreNumberedAnew()
{
    QString text = QStringLiteral("document,\r\nmain,head,1000,9000,0,\r\n");
    // Both place marks in the record take the same index, so the text L2, L5 or L9 still tells
    // which source number a label had after it has been numbered 1, 2 or 3.
    for (int index : {2, 5, 9})
        text += QStringLiteral("picHead,label,%1,0,0,288,972,0,0,norm,norm,Arial,8,L%1,,0,data,norm,0\r\n").arg(index);
    const ReadResult r = readLayoutText(text);
    QCOMPARE(r.design.labels.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(r.design.labels[i].index, i + 1);
    // The third label read is the one that was number 9: order in the text decides the new number,
    // not the old index.
    QCOMPARE(r.design.labels[2].text, QStringLiteral("L9"));
    QCOMPARE(r.design.band(Band::Head).height, 1000);
    QCOMPARE(r.design.band(Band::Head).width, 9000);
    const QString written = writeOrFail(r.design);
    QVERIFY(written.contains("picHead,label,1,0,0,288,972,0,0,norm,norm,Arial,8,L2,"));
    QVERIFY(written.contains("picHead,label,2,0,0,288,972,0,0,norm,norm,Arial,8,L5,"));
    QVERIFY(written.contains("picHead,label,3,0,0,288,972,0,0,norm,norm,Arial,8,L9,"));
}

void tst_LayoutText::numericFields_data()
{
    // The top field of a label whose prototype top is 77.
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("top");
    // The outcomes fall into three groups: a number that fits 32 bits is rounded to a whole one,
    // something that is no number gives 0, and a number out of range leaves the prototype's 77.
    // The 77 differs from each other expected value, so the groups cannot be confused.
    QTest::newRow("whole") << "1792" << 1792;
    QTest::newRow("negative") << "-80" << -80;
    QTest::newRow("fraction rounded") << "10.6" << 11;
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Rounding halves
    // away from zero would give 3, 4 and -3.
    QTest::newRow("half to even, down") << "2.5" << 2;
    QTest::newRow("half to even, up") << "3.5" << 4;
    QTest::newRow("negative half") << "-2.5" << -2;
    QTest::newRow("blanks around") << " 8 " << 8;
    QTest::newRow("exponent") << "1e3" << 1000;
    QTest::newRow("not a number gives 0") << "abc" << 0;
    QTest::newRow("empty gives 0") << "" << 0;
    // A real comma would part the field in two, so a semicolon stands in the middle here.
    QTest::newRow("decimal comma is no number") << "1;5" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    // One above the largest 32-bit value, and the row for -2147483649 is one below the smallest;
    // with the two rows that still fit they pin both limits exactly.
    QTest::newRow("too large keeps the prototype") << "2147483648" << 77;
    QTest::newRow("far too large keeps the prototype") << "99999999999999999999" << 77;
    QTest::newRow("too small keeps the prototype") << "-2147483649" << 77;
    QTest::newRow("infinity is no number") << "inf" << 0;
}

void tst_LayoutText::numericFields()
{
    QFETCH(QString, field);
    QFETCH(int, top);
    ReadOptions options;
    options.prototypes.label.top = 77;
    // The record stops after the left field. Finding 200 there shows that an odd top value neither
    // drops the element nor stops the fields after it from being read.
    const ReadResult r = readLayoutText("picHead,label,1," + field + ",200\r\n", options);
    QCOMPARE(r.design.labels.size(), 1);
    QCOMPARE(r.design.labels[0].top, top);
    QCOMPARE(r.design.labels[0].left, 200);
}

// A refusal needs two things at once: the expected kind is a label kind, and the kind record says
// something else, be it empty. An expected document kind such as Invoice, or none, lets label
// layouts through.
void tst_LayoutText::labelKindCheck_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("kindRecord");
    QTest::addColumn<bool>("refused");
    QTest::newRow("label designer, document layout") << "CustomerLabel" << "document,Invoice" << true;
    QTest::newRow("label designer, other label kind") << "CustomerLabel" << "document,VendorLabel" << true;
    QTest::newRow("label designer, empty kind") << "Product" << "document," << true;
    QTest::newRow("label designer, its kind") << "CustomerLabel" << "document,CustomerLabel" << false;
    QTest::newRow("document designer, label layout") << "Invoice" << "document,VendorLabel" << false;
    QTest::newRow("no expectation") << "" << "document,Product" << false;
}

void tst_LayoutText::labelKindCheck()
{
    QFETCH(QString, expected);
    QFETCH(QString, kindRecord);
    QFETCH(bool, refused);
    ReadOptions options;
    options.expectedKind = expected;
    // One field stands on each side of the kind record, so the count tells where reading ended: 1
    // when refused, 2 when it went on to the end.
    const QString text = "picFooter,field,1,0,0,288,972\r\n" + kindRecord + "\r\npicFooter,field,1,0,0,288,972\r\n";
    const ReadResult r = readLayoutText(text, options);
    QCOMPARE(r.refusedKind, refused);
    // Reading stops at the refusing record: what came before it stays.
    QCOMPARE(r.design.fields.size(), refused ? 1 : 2);
}

void tst_LayoutText::onlyCrLfEndsRecords()
{
    // A lone LF or CR inside a record is part of a field, not a record end.
    const QString text = writeOrFail(richDesign());
    QString lf = text;
    lf.replace(LineBreak, "\n");
    // With no CR LF left the whole text is one single record, and as it starts with the document
    // word it yields no element at all.
    QCOMPARE(readLayoutText(lf).design.elementCount(), 0);
    // The label is read from hand-written text, because the writer would turn the carriage return
    // into a bar and refuse the line feed in the font name.
    const ReadResult r = readLayoutText(labelRecord(QStringLiteral("norm,norm,Ari\nal,8,a\rb,,0,data,norm,0\r\n")));
    QCOMPARE(r.design.labels.size(), 1);
    QCOMPARE(r.design.labels[0].fontName, QStringLiteral("Ari\nal"));
    QCOMPARE(r.design.labels[0].text, QStringLiteral("a\rb"));
}

void tst_LayoutText::emptyDesignIsFiveLines()
{
    LayoutDesign d;
    d.kind = QStringLiteral("Invoice");
    // One kind record and four band records come out even when nothing has been placed. The band
    // sizes and colours are those a new LayoutDesign starts with, so a changed default must be
    // changed here too.
    QCOMPARE(writeOrFail(d), QStringLiteral("document,Invoice\r\n"
                                            "main,head,972,8652,-2147483634,\r\n"
                                            "main,itemhead,576,8652,-2147483639,\r\n"
                                            "main,item,612,8652,-2147483634,\r\n"
                                            "main,footer,2532,8652,-2147483634,\r\n"));
}

void tst_LayoutText::recordOrder()
{
    LayoutDesign d = richDesign();
    // A second and third element of some kinds, out of index order, one of
    // them hidden (deleted) and one the prototype (index 0).
    LayoutLabel early = d.labels[0];
    // Index 0 marks the prototype. The writer leaves it out, just as it leaves out the label made
    // invisible below.
    early.index = 0;
    LayoutLabel hidden = d.labels[0];
    hidden.index = 2;
    hidden.visible = false;
    LayoutLabel late = d.labels[0];
    late.index = 3;
    late.text = QStringLiteral("third");
    // Number 3 goes in front of number 1 in the list, so the right order in the result can only
    // come from sorting by index. The line with index 7 does the same for lines.
    d.labels.prepend(late);
    d.labels << hidden << early;
    LayoutLine line = d.lines[0];
    line.index = 7;
    d.lines.prepend(line);

    const QStringList records = writeOrFail(d).split(LineBreak, Qt::SkipEmptyParts);
    QStringList kinds;
    // The first three fields are enough to know a record: for an element they are band, kind word
    // and index, for a band record they end with the height.
    for (const QString &r : records)
        kinds << r.section(',', 0, 2);
    // Elements come grouped by kind, and by index within a kind, whatever band they are in. The
    // writer keeps gaps in the numbers, as 1 and 3 or 1 and 7 show; closing them is left to the
    // reader.
    QCOMPARE(kinds, (QStringList{"document,Invoice", "main,head,3252", "main,itemhead,576", "main,item,408",
                                 "main,footer,4204", "picHead,label,1", "picHead,label,3", "picItem,field,1",
                                 "picHead,image,1", "picFooter,barcode,1", "picItemHead,shape,1",
                                 "picFooter,line,1", "picFooter,line,7"}));
}

void tst_LayoutText::fileFormRecord()
{
    LayoutDesign d;
    // Band, font and colours are left unset, so the expected record also fixes their defaults:
    // picHead, Arial, size 8, -2147483643 and 0.
    LayoutLabel l;
    l.index = 1;
    l.top = 1792;
    l.left = 392;
    l.height = 288;
    l.width = 972;
    l.text = QStringLiteral("Name");
    d.labels << l;
    const QStringList records = writeOrFail(d, TextForm::File).split(LineBreak);
    // One kind record, four bands and one label make six. The last one ends in CR LF too, so the
    // split gives a seventh, empty piece, which is checked at the end.
    QCOMPARE(records.size(), 7);
    QCOMPARE(records[0], QStringLiteral("\"document\",\"\""));
    QCOMPARE(records[1], QStringLiteral("\"main\",\"head\",972,8652,-2147483634,\"\""));
    QCOMPARE(records[5], QStringLiteral("\"picHead\",\"label\",1,1792,392,288,972,-2147483643,0,\"norm\","
                                        "\"norm\",\"Arial\",\"8\",\"Name\",\"\",0,\"data\",\"norm\",0"));
    QCOMPARE(records[6], QString());
}

void tst_LayoutText::roundTrip_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("database form") << int(TextForm::Database);
    QTest::newRow("file form") << int(TextForm::File);
}

void tst_LayoutText::roundTrip()
{
    // The form travels through the test table as an int and is cast back to TextForm at each use.
    QFETCH(int, form);
    const LayoutDesign d = richDesign();
    const QString first = writeOrFail(d, TextForm(form));
    // Without this check a refused design would pass the comparison below, since reading and
    // writing empty text could be compared with empty text.
    QVERIFY(!first.isEmpty());
    const LayoutDesign read = readLayoutText(first).design;
    // Text equality alone would miss a value that the writer drops on both passes, which is why
    // single fields are checked against the original values further down.
    QCOMPARE(writeOrFail(read, TextForm(form)), first);
    // Both forms read to the same design.
    QCOMPARE(writeOrFail(read), writeOrFail(d));

    // Every value made the trip.
    const LayoutLabel &l = read.labels[0];
    // The comma and the line break went out as tilde and broken bar, and must be back as typed.
    QCOMPARE(l.text, d.labels[0].text);
    QCOMPARE(l.top, -80);
    QVERIFY(l.bold && l.italic && l.underline);
    QCOMPARE(l.alignment, 2);
    QCOMPARE(l.charset, 204);
    QCOMPARE(l.foreColor, 16711680);
    QCOMPARE(read.fields[0].format, QStringLiteral("DecimalPrice"));
    QCOMPARE(read.fields[0].tag, QStringLiteral("dUnitPrice"));
    QCOMPARE(read.fields[0].fontName, QStringLiteral("Times New Roman"));
    QCOMPARE(read.images[0].reference, QStringLiteral("-120001"));
    const LayoutBarcode &b = read.barcodes[0];
    QVERIFY(b.hideText && b.strikethru && !b.bold);
    QCOMPARE(b.orientation, 51);
    QCOMPARE(b.symbology, QStringLiteral("EAN13"));
    QCOMPARE(b.code, QStringLiteral("40063812"));
    QCOMPARE(b.dataCaption, QStringLiteral("Product Bar Code"));
    QCOMPARE(b.charset, 1);
    QCOMPARE(read.shapes[0].shape, 4);
    QCOMPARE(read.shapes[0].borderColor, 16744576);
    QCOMPARE(read.lines[0].x2, 9708);
    QCOMPARE(read.band(Band::Footer).tag, QStringLiteral("t"));
    QCOMPARE(read.kind, QStringLiteral("Invoice"));
}

void tst_LayoutText::textStartingWithQuoteComesBackWhole()
{
    // Every reader strips a leading double quote with the last character, so
    // the database form quotes such texts to keep them.
    LayoutDesign d;
    LayoutLabel l;
    l.index = 1;
    // Written bare, this text would lose its first and last characters and come back as Best"
    // price. With a further pair of quotes around it, the reader strips only that pair and the
    // text is whole again.
    l.text = QStringLiteral("\"Best\" prices");
    l.fontName = QStringLiteral("\"Odd\" font");
    d.labels << l;
    for (TextForm form : {TextForm::Database, TextForm::File}) {
        const LayoutDesign read = readLayoutText(writeOrFail(d, form)).design;
        QCOMPARE(read.labels.size(), 1);
        QCOMPARE(read.labels[0].text, l.text);
        QCOMPARE(read.labels[0].fontName, l.fontName);
    }
    // A quote inside or at the end stays as it is in the database form.
    d.labels[0].text = QStringLiteral("5\" wide");
    // This text does not begin with a quote, so nothing is stripped on reading and it can stand
    // bare between its commas.
    QVERIFY(writeOrFail(d).contains(QStringLiteral(",5\" wide,")));
}

void tst_LayoutText::refusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    // Only the text of a label goes through escaping. The other strings are written as they are,
    // so a comma or line break in one of them would shift or cut the record, and the writer
    // refuses the design instead.
    QTest::newRow("comma in a font name") << "font" << "Label 1: the font name \"Arial, Bold\" holds a comma";
    QTest::newRow("line break in a tag") << "tag" << "Label 1: the tag \"a\nb\" holds a comma";
    QTest::newRow("comma in a barcode code") << "code" << "Barcode 4: the code \"12,34\" holds a comma";
    QTest::newRow("comma in a picture path") << "path" << "Image 2: the picture reference \"/home/a,b.jpg\" holds";
    QTest::newRow("comma in the kind") << "kind" << "The kind record: the kind \"In,voice\" holds";
    QTest::newRow("carriage return in a band tag") << "band" << "A band record: the tag \"x\ry\" holds";
    // The limit is on the label's own text; the last part of refusals shows that a text exactly at
    // the limit is accepted.
    QTest::newRow("text too long") << "long" << "Label 1: the text is longer than 32,767 characters.";
}

void tst_LayoutText::refusals()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    LayoutDesign d;
    LayoutLabel l;
    // The three elements get the different numbers 1, 2 and 4, none of which is needed for the
    // refusal itself, so the number in the message proves that the right element is named.
    l.index = 1;
    LayoutImage image;
    image.index = 2;
    LayoutBarcode barcode;
    barcode.index = 4;
    if (what == "font")
        l.fontName = QStringLiteral("Arial, Bold");
    else if (what == "tag")
        l.tag = QStringLiteral("a\nb");
    else if (what == "code")
        barcode.code = QStringLiteral("12,34");
    else if (what == "path")
        image.reference = QStringLiteral("/home/a,b.jpg");
    else if (what == "kind")
        d.kind = QStringLiteral("In,voice");
    else if (what == "band")
        d.band(Band::Item).tag = QStringLiteral("x\ry");
    else if (what == "long")
        l.text = QString(MaxTextLength + 1, QLatin1Char('x'));
    d.labels << l;
    d.images << image;
    d.barcodes << barcode;
    // The refusal must not depend on the form: quotes around a field in the file form do not make
    // a comma inside it acceptable.
    for (TextForm form : {TextForm::Database, TextForm::File}) {
        const WriteResult r = writeLayoutText(d, form);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.startsWith(message), qPrintable(r.error));
        // Nothing of the records before the bad one is handed out, so a caller cannot store half a
        // layout by mistake.
        QVERIFY(r.text.isEmpty());
    }
    if (what == "long") {
        // Taking one character off the text of MaxTextLength + 1 brings it down to the limit
        // itself, and the same design is then written.
        d.labels[0].text.chop(1); // 32,767 characters are stored
        QVERIFY(writeLayoutText(d).ok());
    }
}

void tst_LayoutText::imageKeys_data()
{
    QTest::addColumn<qint64>("templateKey");
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("key");
    // The key is minus the sum of the template key times 10000 and the index: 12 * 10000 + 3 =
    // 120003, hence -120003.
    QTest::newRow("template 12, image 3") << qint64(12) << qint64(3) << true << -120003;
    QTest::newRow("template 1, image 9999") << qint64(1) << qint64(9999) << true << -19999;
    // 214748 * 10000 + 3648 is 2147483648, whose negative is the smallest 32-bit value. One more
    // on the index, as in the next row, no longer fits.
    QTest::newRow("largest that fits") << qint64(214748) << qint64(3648) << true << int(-2147483647 - 1);
    QTest::newRow("one beyond") << qint64(214748) << qint64(3649) << false << 0;
    QTest::newRow("template key too large") << qint64(214749) << qint64(1) << false << 0;
    // 429497 * 10000 is 4294970000, which wraps to 2704 in 32 bits and would look like a small,
    // usable key. The range has to be checked on the full value.
    QTest::newRow("template key that would wrap") << qint64(429497) << qint64(0) << false << 0;
    // Here the product with 10000 would overflow even 64 bits, so the template key must be judged
    // before it is multiplied.
    QTest::newRow("huge template key") << (qint64(1) << 62) << qint64(1) << false << 0;
    QTest::newRow("huge index") << qint64(1) << -(qint64(1) << 62) << false << 0;
}

void tst_LayoutText::imageKeys()
{
    QFETCH(qint64, templateKey);
    QFETCH(qint64, index);
    QFETCH(bool, fits);
    QFETCH(int, key);
    const std::optional<qint32> k = imageKey(templateKey, index);
    // A key that does not fit comes back as an empty optional. The 0 in those rows is only a
    // filler and is not compared.
    QCOMPARE(k.has_value(), fits);
    if (fits)
        QCOMPARE(*k, key);
}

void tst_LayoutText::referenceKinds_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << "" << int(ReferenceKind::None);
    // Blanks alone count as no reference, not as a path made of blanks.
    QTest::newRow("blank") << "   " << int(ReferenceKind::None);
    QTest::newRow("image key") << "-120003" << int(ReferenceKind::ImageKey);
    QTest::newRow("path") << "/home/shop/logo.jpg" << int(ReferenceKind::FilePath);
    QTest::newRow("windows path") << "C:\\Tarvik\\3DLRSIGN.wmf" << int(ReferenceKind::FilePath);
    // The whole reference has to be a number to count as an image key; leading digits are not
    // enough, so a file name may begin with them.
    QTest::newRow("number then text") << "12abc" << int(ReferenceKind::FilePath);
}

void tst_LayoutText::referenceKinds()
{
    QFETCH(QString, reference);
    QFETCH(int, kind);
    QCOMPARE(int(referenceKind(reference)), kind);
}

// These tests work on strings and design values alone, without fonts or painting, so they need no
// GUI application.
TRO_TEST_GUILESS_MAIN(tst_LayoutText)
#include "tst_layouttext.moc"
