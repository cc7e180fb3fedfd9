/*
 * Converts print layouts between their comma-separated record text and a LayoutDesign. Reading
 * cuts the text at CR LF, splits a piece into fields that are views into the caller's text, and
 * lays the fields present over a copy of the element's prototype, so an absent field keeps the
 * prototype's value. Writing puts out the kind record, the bands and then the elements kind by
 * kind, and stops with an error at the first text that would break the field structure. A Reader
 * or Writer holds the state of a single call. The field positions in the two classes must stay in
 * step.
 */
#include "templates/layout/LayoutText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t BrokenBar = u'\u00A6';

}

namespace modFunctions {

// "a,b", CR LF, "c" becomes "a~b¦c", which fits in one field. A line feed on its own vanishes, and
// a carriage return on its own comes back from UnescapeLayoutText as CR LF. A tilde already in the
// text passes through here and comes back as a comma.
QString EscapeLayoutText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u',': out.append(QLatin1Char('~')); break;
        case u'\r': out.append(QChar(BrokenBar)); break;
        case u'\n': break;
        default: out.append(c); break;
        }
    }
    return out;
}

QString UnescapeLayoutText(QStringView text)
{
    // The first pass counts the breaks because a mark grows from one character to two, which makes
    // the reservation exact. It also lets a text without marks be copied straight.
    qsizetype breaks = 0;
    bool tilde = false;
    for (QChar c : text) {
        if (c.unicode() == BrokenBar)
            ++breaks;
        else if (c.unicode() == u'~')
            tilde = true;
    }
    if (!breaks && !tilde)
        return text.toString();
    QString out;
    out.reserve(text.size() + breaks);
    for (QChar c : text) {
        if (c.unicode() == BrokenBar)
            out.append(QLatin1String("\r\n"));
        else if (c.unicode() == u'~')
            out.append(QLatin1Char(','));
        else
            out.append(c);
    }
    return out;
}

}

namespace Layout {

namespace {

// Both tables are indexed by the value of Band, so their order must follow the enumeration.
// BandWords is the second field of a "main" record, BandNames the first field of an element
// record.
const char *const BandWords[BandCount] = {"head", "itemhead", "item", "footer"};
const char *const BandNames[BandCount] = {"picHead", "picItemHead", "picItem", "picFooter"};

std::optional<Band> bandOfWord(QStringView word)
{
    for (int i = 0; i < BandCount; ++i)
        if (word == QLatin1StringView(BandWords[i]))
            return Band(i);
    return std::nullopt;
}

std::optional<Band> bandOfName(QStringView name)
{
    for (int i = 0; i < BandCount; ++i)
        if (name == QLatin1StringView(BandNames[i]))
            return Band(i);
    return std::nullopt;
}

// The fields of one record, quotes stripped. Records use 21 fields at most;
// more are counted but not kept.
class Fields
{
public:
    static constexpr int Kept = 24;

    // Cuts at every comma, even inside double quotes, since quotes are stripped after the cut;
    // that is why texts are escaped or checked on writing. "a,,b" gives three fields with an empty
    // middle one, and an empty piece still counts as one field. The fields are views, so the
    // piece's text must outlive their use.
    void split(QStringView piece)
    {
        m_count = 0;
        qsizetype start = 0;
        for (;;) {
            const qsizetype comma = piece.indexOf(QLatin1Char(','), start);
            const QStringView f = comma < 0 ? piece.sliced(start) : piece.sliced(start, comma - start);
            if (m_count < Kept)
                m_fields[m_count] = unquote(f);
            ++m_count;
            if (comma < 0)
                break;
            start = comma + 1;
        }
    }

    qsizetype count() const { return m_count; }
    bool has(int i) const { return i < m_count; }
    // Gives an empty view past the end, so words can be compared without asking has() first. The
    // test against m_count also hides fields left over from a longer earlier record.
    QStringView operator[](int i) const { return i < m_count && i < Kept ? m_fields[i] : QStringView(); }

private:
    // A field whose first character is a double quote loses its first and last
    // characters: the quoted records of the files read as the bare ones.
    static QStringView unquote(QStringView f)
    {
        if (f.isEmpty() || f.front() != QLatin1Char('"'))
            return f;
        // A lone quote becomes an empty field. The last character goes whatever it is: a quote
        // followed by abc reads as ab.
        return f.size() < 2 ? QStringView() : f.sliced(1, f.size() - 2);
    }

    QStringView m_fields[Kept];
    qsizetype m_count = 0;
};

// Texts that repeat from record to record (font names, format names, the
// "data" word) share one string instead of allocating each time.
class TextCache
{
public:
    // Searches eight slots and, on a miss, overwrites the oldest one. The returned QString shares
    // its characters with the slot until one of them is changed. Empty texts take no slot.
    QString get(QStringView v)
    {
        if (v.isEmpty())
            return QString();
        for (const QString &s : m_recent)
            if (s == v)
                return s;
        QString s = v.toString();
        m_recent[m_next] = s;
        m_next = (m_next + 1) % int(std::size(m_recent));
        return s;
    }

private:
    QString m_recent[8];
    int m_next = 0;
};

class Reader
{
public:
    explicit Reader(const ReadOptions &options) : m_options(options) {}

    ReadResult read(QStringView text)
    {
        // Starting from a fresh result matters because the previous one was moved out on return.
        m_result = ReadResult();
        // A label designer takes only a label layout of its own kind.
        m_checkKind = isLabelKind(m_options.expectedKind);
        qsizetype pos = 0;
        const qsizetype n = text.size();
        while (pos < n) {
            // Only the pair CR LF ends a record; a single CR or LF stays inside its field. For the
            // last piece, next lies beyond n, which ends the loop.
            qsizetype end = text.indexOf(QLatin1String("\r\n"), pos);
            if (end < 0)
                end = n;
            const qsizetype next = end + 2;
            // Pieces of three characters or fewer are passed over. When readPiece refuses, reading
            // stops and the design keeps what came before.
            if (end - pos > 3 && !readPiece(text.sliced(pos, end - pos)))
                break;
            pos = next;
        }
        return std::move(m_result);
    }

private:
    // False when the piece refuses the whole text.
    bool readPiece(QStringView piece)
    {
        if (!piece.contains(QLatin1Char(',')))
            return true;
        m_f.split(piece);
        LayoutDesign &d = m_result.design;
        if (m_f[0] == QLatin1String("document")) {
            // The kind is compared only if a label kind was expected; a design for another kind
            // takes whatever the record names. Without a kind record there is nothing to compare,
            // and the text is accepted.
            if (m_checkKind && m_f[1] != m_options.expectedKind) {
                m_result.refusedKind = true;
                return false;
            }
            // The kind record is only that, whatever word it names.
            d.kind = m_f[1].toString();
            return true;
        }
        // The second field alone selects the record type, so a band word there makes a band record
        // whatever the first field says. A record with an unknown word is ignored and reading goes
        // on.
        const QStringView word = m_f[1];
        if (const std::optional<Band> b = bandOfWord(word)) {
            setInt(d.band(*b).height, 2);
            setInt(d.band(*b).width, 3);
            setInt(d.band(*b).backColor, 4);
            if (m_f.has(5))
                d.band(*b).tag = m_f[5].toString();
        } else if (word == QLatin1String("label")) {
            // The element is appended before it is read, so the list's new size serves as its
            // number. The number in the text is not used: a first label written with 7 gets index
            // 1.
            d.labels.append(m_options.prototypes.label);
            readLabel(d.labels.last(), d.labels.size(), false);
        } else if (word == QLatin1String("field")) {
            d.fields.append(m_options.prototypes.field);
            readLabel(d.fields.last(), d.fields.size(), true);
        } else if (word == QLatin1String("image")) {
            d.images.append(m_options.prototypes.image);
            LayoutImage &e = d.images.last();
            readBox(e, d.images.size());
            setText(e.reference, 7);
        } else if (word == QLatin1String("barcode")) {
            d.barcodes.append(m_options.prototypes.barcode);
            readBarcode(d.barcodes.last(), d.barcodes.size());
        } else if (word == QLatin1String("shape")) {
            d.shapes.append(m_options.prototypes.shape);
            LayoutShape &e = d.shapes.last();
            readBox(e, d.shapes.size());
            setInt(e.backColor, 7);
            setInt(e.backStyle, 8);
            setInt(e.borderColor, 9);
            setInt(e.shape, 10);
            setInt(e.borderStyle, 11);
            setInt(e.borderWidth, 12);
            setInt(e.fillStyle, 13);
            setText(e.tag, 14);
        } else if (word == QLatin1String("line")) {
            d.lines.append(m_options.prototypes.line);
            LayoutLine &e = d.lines.last();
            readBox(e, d.lines.size());
            setInt(e.x1, 7);
            setInt(e.y1, 8);
            setInt(e.x2, 9);
            setInt(e.y2, 10);
            setInt(e.borderStyle, 11);
            setInt(e.borderWidth, 12);
            setInt(e.borderColor, 13);
            setText(e.tag, 14);
        }
        return true;
    }

    void readBox(ElementBox &e, qsizetype number)
    {
        // An unknown band name leaves the element in the prototype's band.
        if (const std::optional<Band> b = bandOfName(m_f[0]))
            e.band = *b;
        e.index = qint32(std::min<qsizetype>(number, 2147483647));
        // Set here whatever the prototype says, because the writer leaves out invisible elements.
        e.visible = true;
        setInt(e.top, 3);
        setInt(e.left, 4);
        setInt(e.height, 5);
        setInt(e.width, 6);
    }

    void readLabel(LayoutLabel &e, qsizetype number, bool field)
    {
        readBox(e, number);
        setInt(e.backColor, 7);
        setInt(e.foreColor, 8);
        setFlag(e.bold, 9, u"bold");
        setFlag(e.italic, 10, u"italic");
        setCached(e.fontName, 11);
        setSize(e.fontSize, 12);
        if (m_f.has(13))
            e.text = modFunctions::UnescapeLayoutText(m_f[13]);
        setCached(e.tag, 14);
        setInt(e.alignment, 15);
        // In a plain label this position holds the fixed word "data", so it is read for data
        // fields only. The positions after it are the same for both.
        if (field)
            setCached(e.format, 16);
        setFlag(e.underline, 17, u"underline");
        setInt(e.charset, 18);
    }

    void readBarcode(LayoutBarcode &e, qsizetype number)
    {
        readBox(e, number);
        setInt(e.foreColor, 7);
        setCached(e.fontName, 8);
        setSize(e.fontSize, 9);
        setFlag(e.bold, 10, u"bold");
        setFlag(e.italic, 11, u"italic");
        setFlag(e.underline, 12, u"underline");
        setFlag(e.strikethru, 13, u"strikethru");
        setCached(e.dataField, 14);
        setCached(e.symbology, 15);
        // A word other than "R1", the empty one included, means false; a record that ends earlier
        // keeps the prototype's value.
        if (m_f.has(16))
            e.hideText = m_f[16] == QLatin1String("R1");
        setInt(e.orientation, 17);
        setText(e.code, 18);
        setCached(e.dataCaption, 19);
        setInt(e.charset, 20);
    }

    // A field that is present but blank or not a number sets 0. The old value stays when the field
    // is absent or its number does not fit 32 bits.
    void setInt(qint32 &target, int i)
    {
        if (!m_f.has(i))
            return;
        if (const std::optional<qint32> v = toLongOrZero(m_f[i]))
            target = *v;
    }
    // Unlike setInt, a blank or unreadable field leaves the old value, so a damaged record does
    // not end up with a font size of 0.
    void setSize(double &target, int i)
    {
        if (!m_f.has(i))
            return;
        if (const std::optional<double> v = toDouble(m_f[i]))
            target = *v;
    }
    // Style words count only as written: "Bold" is not bold.
    void setFlag(bool &target, int i, QStringView word)
    {
        if (m_f.has(i))
            target = m_f[i] == word;
    }
    void setText(QString &target, int i)
    {
        if (m_f.has(i))
            target = m_f[i].toString();
    }
    // For texts likely to recur among the elements; setText is for those that are not worth a
    // cache slot.
    void setCached(QString &target, int i)
    {
        if (m_f.has(i))
            target = m_cache.get(m_f[i]);
    }

    // A reference, so the options must live as long as the Reader; readLayoutText uses both within
    // one call.
    const ReadOptions &m_options;
    ReadResult m_result;
    Fields m_f;
    TextCache m_cache;
    bool m_checkKind = false;
};

// ---------------------------------------------------------------------------

class Writer
{
public:
    explicit Writer(TextForm form) : m_quoted(form == TextForm::File) {}

    WriteResult write(const LayoutDesign &d)
    {
        // An estimate that saves reallocations; a larger design still grows the string as needed.
        m_out.reserve(96 + d.elementCount() * 110);
        m_what = u"The kind record";
        word(QLatin1String("document"));
        if (!text(u"kind", d.kind))
            return fail();
        endRecord();
        // All bands are written in Band order, whether or not elements stand in them.
        for (int b = 0; b < BandCount; ++b) {
            const BandSettings &s = d.bands[size_t(b)];
            m_what = u"A band record";
            word(QLatin1String("main"));
            word(QLatin1StringView(BandWords[b]));
            number(s.height);
            number(s.width);
            number(s.backColor);
            if (!text(u"tag", s.tag))
                return fail();
            endRecord();
        }
        // The reader numbers the elements of a kind by their position, so the order within a kind
        // carries meaning, while the order of the kinds does not affect the numbers.
        if (!writeLabels(d.labels, false) || !writeLabels(d.fields, true))
            return fail();
        for (const LayoutImage *e : inOrder(d.images)) {
            box(*e, u"Image", QLatin1String("image"));
            if (!text(u"picture reference", e->reference))
                return fail();
            endRecord();
        }
        for (const LayoutBarcode *e : inOrder(d.barcodes)) {
            box(*e, u"Barcode", QLatin1String("barcode"));
            number(e->foreColor);
            if (!text(u"font name", e->fontName))
                return fail();
            fontSize(e->fontSize);
            style(e->bold, QLatin1String("bold"));
            style(e->italic, QLatin1String("italic"));
            style(e->underline, QLatin1String("underline"));
            style(e->strikethru, QLatin1String("strikethru"));
            if (!text(u"data field", e->dataField) || !text(u"symbology", e->symbology))
                return fail();
            // The empty word still takes its place, so the orientation stays at position 17 where
            // the reader looks for it.
            word(e->hideText ? QLatin1String("R1") : QLatin1String(""));
            number(e->orientation);
            if (!text(u"code", e->code) || !text(u"data field caption", e->dataCaption))
                return fail();
            number(e->charset);
            endRecord();
        }
        for (const LayoutShape *e : inOrder(d.shapes)) {
            box(*e, u"Shape", QLatin1String("shape"));
            // The order must match positions 7 to 13 of the reader's shape branch. Lines share
            // that range but put the border colour last.
            for (qint32 v : {e->backColor, e->backStyle, e->borderColor, e->shape, e->borderStyle,
                             e->borderWidth, e->fillStyle})
                number(v);
            if (!text(u"tag", e->tag))
                return fail();
            endRecord();
        }
        for (const LayoutLine *e : inOrder(d.lines)) {
            box(*e, u"Line", QLatin1String("line"));
            for (qint32 v : {e->x1, e->y1, e->x2, e->y2, e->borderStyle, e->borderWidth, e->borderColor})
                number(v);
            if (!text(u"tag", e->tag))
                return fail();
            endRecord();
        }
        WriteResult r;
        r.text = std::move(m_out);
        return r;
    }

private:
    // The elements to write: visible, index above 0, in ascending index.
    template<typename T>
    static QVarLengthArray<const T *, 64> inOrder(const QList<T> &list)
    {
        // Holds pointers into the caller's list, so the list must not change while they are in
        // use. Gaps in the numbering close on the way: elements 2 and 5 read back as 1 and 2.
        QVarLengthArray<const T *, 64> v;
        v.reserve(list.size());
        for (const T &e : list)
            if (e.visible && e.index > 0)
                v.append(&e);
        const auto byIndex = [](const T *a, const T *b) { return a->index < b->index; };
        // A list already in order skips the sort. The stable sort keeps elements with equal
        // numbers in list order.
        if (!std::is_sorted(v.begin(), v.end(), byIndex))
            std::stable_sort(v.begin(), v.end(), byIndex);
        return v;
    }

    bool writeLabels(const QList<LayoutLabel> &list, bool fields)
    {
        for (const LayoutLabel *e : inOrder(list)) {
            box(*e, fields ? u"Data field" : u"Label", fields ? QLatin1String("field") : QLatin1String("label"));
            number(e->backColor);
            number(e->foreColor);
            style(e->bold, QLatin1String("bold"));
            style(e->italic, QLatin1String("italic"));
            if (!text(u"font name", e->fontName))
                return false;
            fontSize(e->fontSize);
            // Measured before escaping, which cannot lengthen a text: a comma stays one character
            // and CR LF shrinks to one.
            if (e->text.size() > MaxTextLength) {
                m_error = QStringLiteral("%1 %2: the text is longer than 32,767 characters.")
                              .arg(m_what.toString()).arg(m_index);
                return false;
            }
            // The label text may hold commas and line breaks, so it goes through escapedText; the
            // other texts of the record are refused by text() if they hold one.
            escapedText(e->text);
            if (!text(fields ? u"data source" : u"tag", e->tag))
                return false;
            number(e->alignment);
            if (fields) {
                if (!text(u"format name", e->format))
                    return false;
            } else {
                // Fills position 16, where a data field has its format name, so that underline and
                // charset stand at 17 and 18 in both kinds.
                word(QLatin1String("data"));
            }
            style(e->underline, QLatin1String("underline"));
            number(e->charset);
            endRecord();
        }
        return true;
    }

    void box(const ElementBox &e, QStringView what, QLatin1StringView kind)
    {
        // The description and number are set before the fields are written, because text() uses
        // them to say which element it refused.
        m_what = what;
        m_index = e.index;
        word(QLatin1StringView(BandNames[int(e.band)]));
        word(kind);
        number(e.index);
        number(e.top);
        number(e.left);
        number(e.height);
        number(e.width);
    }

    // A text field written as it is: it must not hold a field or record
    // separator, or it would read back as other fields.
    bool text(QStringView name, const QString &value)
    {
        // The whole value is checked before anything is appended. The message takes its three
        // parts in one arg() call, so a "%1" inside the value is not replaced, and it shows 80
        // characters of the value at most.
        for (QChar c : value) {
            if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                QString where = m_what.toString();
                if (m_index > 0)
                    where += QLatin1Char(' ') + QString::number(m_index);
                m_error = QStringLiteral("%1: the %2 \"%3\" holds a comma or a line break, which a "
                                         "layout cannot store.")
                              .arg(where, name.toString(), value.left(80));
                return false;
            }
        }
        comma();
        // In the file form every text stands in double quotes. In the
        // database form a text stands bare, except one that begins with a
        // double quote: every reader strips a leading quote together with the
        // last character, so such a text is enclosed in quotes to come back whole.
        const bool quote = m_quoted || (!value.isEmpty() && value.front() == QLatin1Char('"'));
        // In the database form, "A" 5 with its own quotes goes out as ""A" 5", and the reader
        // takes off just the outer pair.
        if (quote)
            m_out.append(QLatin1Char('"'));
        m_out.append(value);
        if (quote)
            m_out.append(QLatin1Char('"'));
        return true;
    }

    // The label text or field caption, escaped as it is appended.
    void escapedText(const QString &value)
    {
        comma();
        const bool quote = m_quoted || (!value.isEmpty() && value.front() == QLatin1Char('"'));
        if (quote)
            m_out.append(QLatin1Char('"'));
        // Copies whole runs between special characters instead of single characters; from marks
        // the start of the run not yet copied. For "ab,c" the loop appends ab and the tilde and
        // sets from to 3, and the line after the loop appends c. A line feed ends a run but adds
        // nothing, as in EscapeLayoutText.
        qsizetype from = 0;
        const qsizetype n = value.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = value[i].unicode();
            if (c != u',' && c != u'\r' && c != u'\n')
                continue;
            m_out.append(QStringView(value).sliced(from, i - from));
            if (c == u',')
                m_out.append(QLatin1Char('~'));
            else if (c == u'\r')
                m_out.append(QChar(BrokenBar));
            from = i + 1;
        }
        m_out.append(QStringView(value).sliced(from));
        if (quote)
            m_out.append(QLatin1Char('"'));
    }

    // A fixed word of the format ("main", "picHead", "norm" ...): a text
    // field, quoted in the file form.
    void word(QLatin1StringView w)
    {
        comma();
        if (m_quoted)
            m_out.append(QLatin1Char('"'));
        m_out.append(w);
        if (m_quoted)
            m_out.append(QLatin1Char('"'));
    }

    void number(qint64 v)
    {
        comma();
        // Digits are filled in from the end of the buffer, the lowest first. 24 characters are
        // enough for the 19 digits and the sign of the longest 64-bit value.
        char buf[24];
        char *p = buf + sizeof buf;
        const bool negative = v < 0;
        // Negating in unsigned arithmetic also works for the lowest qint64, whose positive
        // counterpart does not exist. The do loop runs at least once, so 0 gives one digit.
        quint64 u = negative ? quint64(0) - quint64(v) : quint64(v);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (negative)
            *--p = '-';
        m_out.append(QLatin1StringView(p, buf + sizeof buf - p));
    }

    // Font sizes are written as whole numbers ("#0"), in files as a quoted text.
    void fontSize(double size)
    {
        comma();
        // Halves go away from zero: 8.25 is written as 8 and 8.5 as 9. The fraction is therefore
        // gone when the layout is read again.
        const double r = std::round(size) + 0.0; // + 0.0 turns -0 into 0
        // The conversion to an integer is limited to sizes that surely fit; larger ones are
        // formatted as a double without an exponent.
        const QString s = std::fabs(r) < 1e15 ? QString::number(qint64(r)) : QString::number(r, 'f', 0);
        if (m_quoted)
            m_out.append(QLatin1Char('"'));
        m_out.append(s);
        if (m_quoted)
            m_out.append(QLatin1Char('"'));
    }

    // The reader turns a style on only for its own word, so "norm" reads as off.
    void style(bool on, QLatin1StringView w) { word(on ? w : QLatin1String("norm")); }

    // Written before a field rather than after it, so a record has no trailing comma, which would
    // read as one more empty field. Whatever appends a field calls this first.
    void comma()
    {
        if (!m_atRecordStart)
            m_out.append(QLatin1Char(','));
        m_atRecordStart = false;
    }

    void endRecord()
    {
        m_out.append(QLatin1String("\r\n"));
        m_atRecordStart = true;
        // Zero tells text() that the record has no number to put in its message.
        m_index = 0;
    }

    // Leaves the text empty, so a caller cannot store a half-written layout.
    WriteResult fail()
    {
        WriteResult r;
        r.error = m_error;
        return r;
    }

    QString m_out;
    QString m_error;
    QStringView m_what;
    qint32 m_index = 0;
    bool m_quoted;
    bool m_atRecordStart = true;
};

} // namespace

QString bandWord(Band band) { return QLatin1StringView(BandWords[int(band)]).toString(); }
QString bandName(Band band) { return QLatin1StringView(BandNames[int(band)]).toString(); }

LayoutDesign::LayoutDesign()
{
    // A blank design: the designer's page of 8652 by 5004 twips, the footer
    // taking what the other bands and the three dividers leave.
    const qint32 heights[BandCount] = {972, 576, 612, 5004 - 972 - 576 - 612 - 96 - 108 - 108};
    for (int b = 0; b < BandCount; ++b) {
        bands[size_t(b)].height = heights[b];
        bands[size_t(b)].width = 8652;
        bands[size_t(b)].backColor = Band(b) == Band::ItemHead ? CaptionText : HighlightText;
    }
}

// The match is exact in letter case. For these kinds the reader refuses a layout whose kind record
// names another kind.
bool isLabelKind(QStringView kind)
{
    return kind == QLatin1String("Product") || kind == QLatin1String("CustomerLabel")
        || kind == QLatin1String("VendorLabel");
}

ReadResult readLayoutText(QStringView text, const ReadOptions &options)
{
    Reader reader(options);
    return reader.read(text);
}

WriteResult writeLayoutText(const LayoutDesign &design, TextForm form)
{
    Writer writer(form);
    return writer.write(design);
}

std::optional<qint32> imageKey(qint64 templateKey, qint64 index)
{
    // Both factors are checked before multiplying, so nothing overflows on the way.
    constexpr qint64 limit = qint64(1) << 40;
    // Within the limit of 2^40 the product stays near 1.1 x 10^16, far inside 64 bits.
    if (templateKey < -limit || templateKey > limit || index < -limit || index > limit)
        return std::nullopt;
    // Template 12 with image 3 gives -120003. Keys stay distinct while the index is between 0 and
    // 9999: template 1 with index 10000 would give the same key as template 2 with index 0. The
    // lowest key that fits is -2147483648, from template 214748 and index 3648.
    const qint64 key = -(templateKey * 10000 + index);
    if (key < -2147483647 - 1 || key > 2147483647)
        return std::nullopt;
    return qint32(key);
}

ReferenceKind referenceKind(QStringView reference)
{
    if (reference.trimmed().isEmpty())
        return ReferenceKind::None;
    bool ok = false;
    const double v = reference.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? ReferenceKind::ImageKey : ReferenceKind::FilePath;
}

// Tells two failures apart: a field that is blank or not a number gives 0, while a number outside
// 32 bits gives no value, so setInt can keep what it had.
std::optional<qint32> toLongOrZero(QStringView field)
{
    // Plain whole numbers, by far the most common, are read directly.
    const qsizetype n = field.size();
    // Eleven characters hold "-2147483648", and so few digits cannot overflow the 64-bit sum.
    // Anything but digits after an optional minus, a lone minus included, falls through to the
    // general path below.
    if (n > 0 && n <= 11) {
        qsizetype i = field.front() == QLatin1Char('-') ? 1 : 0;
        if (i < n) {
            qint64 v = 0;
            for (; i < n; ++i) {
                const char16_t c = field[i].unicode();
                if (c < u'0' || c > u'9')
                    break;
                v = v * 10 + (c - u'0');
            }
            if (i == n) {
                if (field.front() == QLatin1Char('-'))
                    v = -v;
                if (v < -2147483647 - 1 || v > 2147483647)
                    return std::nullopt;
                return qint32(v);
            }
        }
    }
    const QStringView t = field.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // "2.5" gives 2, "3.5" gives 4 and "1e3" gives 1000.
    const double r = std::nearbyint(d); // the default rounding mode: halves to even
    // Tested after rounding and before the cast, because converting a double outside the target's
    // range is undefined in C++.
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return qint32(r);
}

// A blank or unreadable field gives no value here, not 0 as in toLongOrZero.
std::optional<double> toDouble(QStringView field)
{
    bool ok = false;
    const double d = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

}
