#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The print layout text: the one text form of a banded page design, stored in
// Template.TemplatePrint and, with its text fields in double quotes, in the
// layout template files (.dtm) that users exchange.
//
// A text is a sequence of records, each ending with CR LF:
//
//   document,<kind>                          one kind record
//   main,<band word>,height,width,colour,tag four band records: head, itemhead, item, footer
//   <band name>,<element kind>,index,...     element records: labels, fields, images,
//                                            barcodes, shapes, lines; ascending index
//
// Reading never fails: pieces of 3 characters or fewer, pieces without a comma
// and records of unknown kind words are skipped, a field that a record lacks
// or that cannot be converted leaves the element's property at the value of
// its prototype, and elements are numbered anew 1, 2, 3 ... per kind. The text
// comes from files that anyone may edit, so the reader allocates only in
// proportion to the text and never trusts a number it reads.
//
// Writing refuses what the format cannot carry (a comma or line break in a text
// field that is written unescaped, a label text of more than 32,767
// characters) with a message, so that a design is never stored in a form that
// reads back differently.

namespace modFunctions {

// Every "," becomes "~", every carriage return "¦" (U+00A6); line feeds are
// dropped.
QString EscapeLayoutText(QStringView text);
// Every "¦" becomes CR LF and every "~" a ",".
QString UnescapeLayoutText(QStringView text);

}

namespace Layout {

// Colour numbers of the layout text: red + 256 green + 65536 blue, or
// -2147483648 + n for system colour n.
inline constexpr qint32 SystemColour(int n) { return qint32(-2147483647 - 1 + n); }
inline constexpr qint32 WindowBackground = SystemColour(5);
inline constexpr qint32 CaptionText = SystemColour(9);
inline constexpr qint32 HighlightText = SystemColour(14);

// The longest label or field text the format stores (its writers count
// characters in a signed 16-bit number).
inline constexpr int MaxTextLength = 32767;

enum class Band : quint8 { Head, ItemHead, Item, Footer };
inline constexpr int BandCount = 4;

// "head", "itemhead", "item", "footer".
QString bandWord(Band band);
// "picHead", "picItemHead", "picItem", "picFooter".
QString bandName(Band band);

struct BandSettings
{
    qint32 height = 0;
    qint32 width = 0;
    qint32 backColor = HighlightText;
    QString tag;
};

// What every element has: its band, its place in the band (twips, relative to
// the band's top-left corner) and, for the writer, its index and visibility.
struct ElementBox
{
    Band band = Band::Head;
    qint32 index = 0;     // written in field [2]; 0 and below are never written
    bool visible = true;  // hidden (deleted) elements are not written
    qint32 top = 0;
    qint32 left = 0;
    qint32 height = 0;
    qint32 width = 0;
};

// A label (fixed text) or a data field (text filled from a document): both
// have the same record.
struct LayoutLabel : ElementBox
{
    qint32 backColor = WindowBackground;
    qint32 foreColor = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 8;
    QString text;     // label text or field caption, unescaped
    QString tag;      // label tag, or the field id of a data field ("aInvNomer")
    qint32 alignment = 0; // 0 left, 1 right, 2 centre
    QString format;   // fields: the format name ("DecimalExt" ...); labels write "data"
    qint32 charset = 0;
};

struct LayoutImage : ElementBox
{
    // Empty (no picture), a picture file path, or an image key (a negative
    // whole number naming an ImageP row).
    QString reference;
};

struct LayoutBarcode : ElementBox
{
    qint32 foreColor = 0;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethru = false;
    QString dataField;    // field id when the code comes from a data field, else empty
    QString symbology;    // "EAN13", "Code39s" ...
    bool hideText = false; // written as "R1": no human-readable code under the bars
    qint32 orientation = 50; // 50 vertical bars, 51 horizontal bars
    QString code;         // the constant code, used when dataField is empty
    QString dataCaption;  // caption of dataField in the field catalogue
    qint32 charset = 0;
};

struct LayoutShape : ElementBox
{
    LayoutShape() { height = 612; width = 1236; }
    qint32 backColor = 16777215;
    qint32 backStyle = 1;
    qint32 borderColor = 0;
    qint32 shape = 0;     // 0 rectangle, 4 rounded rectangle
    qint32 borderStyle = 1;
    qint32 borderWidth = 1;
    qint32 fillStyle = 0;
    QString tag;
};

struct LayoutLine : ElementBox
{
    LayoutLine() { height = 612; width = 1788; }
    qint32 x1 = 180; // end points, twips inside the element's box
    qint32 y1 = 180;
    qint32 x2 = 1512;
    qint32 y2 = 180;
    qint32 borderStyle = 1;
    qint32 borderWidth = 1;
    qint32 borderColor = 0;
    QString tag;
};

// The values an element starts from before its record is read: a field that
// a record lacks or that cannot be converted keeps them.
struct LayoutPrototypes
{
    LayoutLabel label;
    LayoutLabel field;
    LayoutImage image;
    LayoutBarcode barcode;
    LayoutShape shape;
    LayoutLine line;
};

struct LayoutDesign
{
    LayoutDesign();

    // The kind record's word: the document kind, or a label kind ("Product",
    // "CustomerLabel", "VendorLabel"); empty in the default document layouts.
    QString kind;
    std::array<BandSettings, BandCount> bands;
    QList<LayoutLabel> labels;
    QList<LayoutLabel> fields;
    QList<LayoutImage> images;
    QList<LayoutBarcode> barcodes;
    QList<LayoutShape> shapes;
    QList<LayoutLine> lines;

    BandSettings &band(Band b) { return bands[size_t(b)]; }
    const BandSettings &band(Band b) const { return bands[size_t(b)]; }
    qsizetype elementCount() const
    {
        return labels.size() + fields.size() + images.size() + barcodes.size() + shapes.size()
            + lines.size();
    }
};

// True for the kinds whose layouts are labels: "Product", "CustomerLabel",
// "VendorLabel".
bool isLabelKind(QStringView kind);

struct ReadOptions
{
    // The kind of layout the reader expects. When it is a label kind, a kind
    // record naming any other kind refuses the text (a document layout must
    // not be read into a label designer).
    QString expectedKind;
    LayoutPrototypes prototypes;
};

struct ReadResult
{
    LayoutDesign design;
    // The text's kind record named another kind than the expected label kind:
    // reading stopped there and design holds what was read before it.
    bool refusedKind = false;
};

// Reads the database form and the quoted file form alike: a field whose first
// character is a double quote loses its first and last characters. Records
// end with CR LF (a file read with Module1::ReadTextFile has its line ends
// made CR LF, whatever they were).
ReadResult readLayoutText(QStringView text, const ReadOptions &options = {});

enum class TextForm {
    Database, // bare fields, as stored in Template.TemplatePrint
    File,     // text fields in double quotes, as in .dtm files
};

struct WriteResult
{
    QString text;
    QString error; // empty when the design was written; then text holds it
    bool ok() const { return error.isEmpty(); }
};

// Writes the kind record, the four band records and every visible element
// with an index above 0, by kind and in ascending index.
WriteResult writeLayoutText(const LayoutDesign &design, TextForm form = TextForm::Database);

// Image keys: the ProductKey of the ImageP row that holds the picture of image
// element `index` of the template `templateKey`: -(templateKey * 10000 + index).
// Empty when the key does not fit a signed 32-bit number.
std::optional<qint32> imageKey(qint64 templateKey, qint64 index);

// How a reader takes an image element's reference.
enum class ReferenceKind { None, ImageKey, FilePath };
ReferenceKind referenceKind(QStringView reference);

// The whole-number reading of numeric fields: blank or not a number gives 0,
// a fraction is rounded to the nearest whole number (halves to even); a value
// outside the signed 32-bit range gives nothing. Numbers are read in the C
// locale ("." as the decimal point), as the writers write them.
std::optional<qint32> toLongOrZero(QStringView field);
// A decimal number (the font size); nothing when the field is not a finite number.
std::optional<double> toDouble(QStringView field);

}
