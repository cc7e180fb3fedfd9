/*
 * Renders database records through stored layouts into lists of texts, shapes, pictures and
 * barcodes with page positions in twips. Form_Load reads the settings and calls renderRecord for
 * each key, which finds the layout and runs the bands that the kind needs. The bands pass their
 * element lines to placeElement, whose place methods read the data sources and move what passes
 * the page bottom. PageCount, DocPage, DocPageNo and YCursor carry the position from one step to
 * the next, so the order matters: the head sets YCursor for the items, and the items leave it
 * where the footer starts.
 */
#include "rendering/TemplatePreview.h"

#include "core/CommandRights.h"
#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlDialect.h"
#include "rendering/DocumentReader.h"
#include "rendering/TemplateQueries.h"
#include "templates/layout/LayoutText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Rendering {

namespace TQ = TemplateQueries;

namespace {

// WrapText treats this character as a forced line break, as it does a carriage return.
constexpr char16_t BrokenBar = u'\u00A6';

QString kestrova() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }

qint32 iniNumber(const QString &section, const QString &key, const QString &def)
{
    const QString v = modINI::ReadIniValue(kestrova(), section, key, def);
    return modFunctions::ToLongOrZero(v);
}

bool truthValue(const QString &text)
{
    // "True" in any case and any number other than 0 count as true, so "-1" and "1" both do.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return modFunctions::IsNumeric(t) && modFunctions::NumericValue(t) != 0;
}

bool isOneOf(const QString &kind, std::initializer_list<const char *> kinds)
{
    for (const char *k : kinds)
        if (kind == QLatin1String(k))
            return true;
    return false;
}

// The whole number of page bottoms in y.
qint32 bottomsIn(qint64 y, qint32 pageBottom)
{
    // A bottom of 0 or less gives 0 instead of a division by zero. With a bottom of 16000, y =
    // 33000 gives 2, so the element belongs two pages further on.
    if (pageBottom <= 0)
        return 0;
    return qint32(y / pageBottom);
}

QString describe(const std::exception &e)
{
    // The program's own error types carry a description of their own; other exceptions only have
    // what(), which is read as UTF-8.
    if (const auto *r = dynamic_cast<const RenderError *>(&e))
        return r->description();
    if (const auto *a = dynamic_cast<const ado::Error *>(&e))
        return a->description();
    return QString::fromUtf8(e.what());
}

}

// ---- data sources ------------------------------------------------------------

int DataSource::column(const QString &name) const
{
    // An answer is remembered for the exact text asked for, a miss (-1) included, so that rows do
    // not repeat the search. The names must therefore be complete before the first lookup.
    const auto known = m_columns.constFind(name);
    if (known != m_columns.constEnd())
        return *known;
    const QString n = name.trimmed();
    int found = -1;
    // An exact match is tried first, so two columns that differ only in case can both be reached.
    for (int i = 0; i < names.size() && !n.isEmpty(); ++i)
        if (names[i] == n) {
            found = i;
            break;
        }
    // Field names are found whatever their case, as the recordset finds
    // them: a server may hand back a column in another case than the
    // layout writes it.
    for (int i = 0; found < 0 && i < names.size() && !n.isEmpty(); ++i)
        if (names[i].compare(n, Qt::CaseInsensitive) == 0)
            found = i;
    m_columns.insert(name, found);
    return found;
}

QVariant DataSource::value(qsizetype row, int column) const
{
    // An out-of-range row or column gives an empty value, so callers may pass on the -1 that
    // column() returns for an unknown name.
    if (column < 0 || row < 0 || row >= qsizetype(rows.size()))
        return QVariant();
    return rows[size_t(row)].value(column);
}

DataSource OpenDataSource(const QString &sql, const QVariantList &params)
{
    // The whole result is copied into memory and the recordset is closed before returning, so the
    // DataSource can be kept and read without an open cursor.
    ado::Recordset rs;
    rs.Open(sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly, params);
    DataSource s;
    s.open = true;
    const int n = rs.fieldCount();
    for (int i = 0; i < n; ++i)
        s.names << rs.fieldName(i).trimmed();
    // The cast needs a count that is not negative; a -1 would become a huge size and make reserve
    // throw.
    s.rows.reserve(size_t(rs.RecordCount()));
    while (!rs.EOF_()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << rs.value(i);
        s.rows.push_back(std::move(row));
        rs.MoveNext();
    }
    rs.Close();
    return s;
}

DataSource TemplatePreview::openSource(const QString &sql, const QVariantList &params) const
{
    return OpenDataSource(sql, params);
}

// ---- start-up and the document loop -------------------------------------------

TemplatePreview::TemplatePreview() = default;

const LayoutLines &TemplatePreview::linesOf(const QString &layoutText)
{
    // Only the last layout is kept parsed. The returned reference dies as soon as this is called
    // with another text, so a band that loops over its elements may only trigger calls with the
    // same layout, as CreateInvoiceItems does when it repeats the item head.
    if (!m_lines || m_linesText != layoutText) {
        m_lines = std::make_unique<LayoutLines>(layoutText);
        m_linesText = layoutText;
    }
    return *m_lines;
}

QString TemplatePreview::FormatValue(const QVariant &value, const QString &formatName) const
{
    return Rendering::FormatValue(value, formatName, formats);
}

void TemplatePreview::Form_Load()
{
    try {
        Clear();
        ZoomFactor = 1;
        CurrentPage = 1;
        m_lines.reset();
        m_labelPagePending = false;

        TopMargin = iniNumber(QStringLiteral("Printer"), QStringLiteral("TopMargin"), QStringLiteral("700"));
        LeftMargin = iniNumber(QStringLiteral("Printer"), QStringLiteral("LeftMargin"), QStringLiteral("700"));
        BottomMargin = iniNumber(QStringLiteral("Printer"), QStringLiteral("BottomMargin"), QStringLiteral("700"));
        WholeDoc = truthValue(modINI::ReadIniValue(kestrova(), QStringLiteral("Printer"), QStringLiteral("WholeDoc"),
                                                   QStringLiteral("False")));
        prOrientation = iniNumber(QStringLiteral("Printer"), QStringLiteral("Orientation"), QStringLiteral("1"));
        // Without printerPage the page is A4 in twips, 210 x 297 mm. printerPage receives the
        // orientation itself, so only the fixed size is turned here; landscape makes it 16838
        // wide.
        QSizeF page = printerPage ? printerPage(prOrientation) : QSizeF(11906, 16838);
        if (!printerPage && prOrientation == 2)
            page.transpose();
        PageWidth = qint32(page.width());
        PageHeight = qint32(page.height());

        const QString logo = modINI::ReadIniValue(kestrova(), QStringLiteral("InventoryMain"), QStringLiteral("Logo"),
                                                  ProgramFolder::file(QStringLiteral("3DLRSIGN.WMF")));
        Picture1 = loadPictureFile(logo, nullptr);

        // A format that the caller has already set wins, then the program-wide one, and last one
        // built from the number of decimals.
        if (formats.PriceFormat.isEmpty())
            formats.PriceFormat = Module1::PriceFormat.isEmpty() ? Module1::NumberFormat(Module1::PriceDecimals)
                                                                 : Module1::PriceFormat;
        if (formats.AmountFormat.isEmpty())
            formats.AmountFormat = Module1::AmountFormat.isEmpty() ? Module1::NumberFormat(2) : Module1::AmountFormat;

        qint32 printOne = 1, printForEach = 1, quantity = 1;
        if (pbRegim == QLatin1String("Product")) {
            // The options are asked for before the three values are read, so what they store in
            // the ini file counts for this run. A false result ends the load before any record is
            // rendered.
            if (labelPrintOptions && !labelPrintOptions())
                return;
            printOne = iniNumber(QStringLiteral("LabelPrint"), QStringLiteral("PrintOne"), QStringLiteral("1"));
            printForEach = iniNumber(QStringLiteral("LabelPrint"), QStringLiteral("PrintForEach"), QStringLiteral("1"));
            quantity = iniNumber(QStringLiteral("LabelPrint"), QStringLiteral("Quantity"), QStringLiteral("1"));
        }
        m_printOne = printOne;
        m_printForEach = printForEach;
        m_labelQuantity = quantity;

        // The query is built with dummy arguments just to learn whether the kind is known; an
        // unknown kind stops here with one message instead of one for each record.
        if (TQ::RecordQuery(pbRegim, 0, false, 0).isEmpty())
            throw RenderError(QStringLiteral("No layout for the kind \"%1\".").arg(pbRegim));

        PageCount = 0;
        DocPage = 0;
        // The label cursor is set once for the run and not for each record, so the labels of the
        // next item continue on the same sheet.
        LabelCursorX = float(LeftMargin);
        LabelCursorY = float(TopMargin);
        for (qsizetype i = 0; i < PrintKeys.size(); ++i)
            renderRecord(i);

        // The statement branch of renderRecord does not bring DocPage in line with PageCount as
        // the other branches do, so the total is taken from DocPage here.
        if (pbRegim == QLatin1String("Customer") || pbRegim == QLatin1String("Vendor"))
            PageCount = DocPage;
        if (povt == 5) {
            pbPrint = true;
            pbFastPrint = true;
        }
    } catch (const std::exception &e) {
        // The sources are released before the message box opens, so that they are not held while
        // it waits for the user.
        releaseSources();
        Dialogs::MsgBox(describe(e), Dialogs::Critical, QStringLiteral("Preview load"));
    }
    releaseSources();
}

void TemplatePreview::releaseSources()
{
    m_document.reset();
    DocumentSource.close();
    CompanySource.close();
    PartySource.close();
    PaymentsSource.close();
    LineSource.close();
}

void TemplatePreview::renderRecord(qsizetype i)
{
    // DocPage moves to the record's first page at once. A record without a row or a layout puts
    // the old number back, so it takes up no page: after page 3 it goes to 4 and returns to 3.
    const qint32 docPageBefore = DocPage;
    DocPage += 1;
    DocPageNo = 1;
    // Closed so that an element of this record cannot print the company, party or payments of the
    // record before.
    CompanySource.close();
    PartySource.close();
    PaymentsSource.close();

    m_document = std::make_shared<DocumentReader>(pbRegim, PrintKeys[i]);
    DocumentSource = m_document->header();
    DocNumberText.clear();
    if (isOneOf(pbRegim, {"Product", "CustomerLabel", "VendorLabel"}))
        JpegExportVisible = false;
    if (!DocumentSource.hasRow()) {
        DocPage = docPageBefore;
        return;
    }

    // The record's own template, else the first template of its kind.
    pbKey = modFunctions::ToLongOrZero(DocumentSource.value(0, QStringLiteral("TemplateKey")));
    QString layout;
    {
        const TQ::Query byKey = TQ::TemplateByKeyQuery(pbKey);
        const DataSource t = openSource(byKey.sql, byKey.params);
        // A template found by its key is used even when its text is empty; the message below then
        // appears, and the template of the kind is not tried.
        if (t.hasRow()) {
            layout = Module1::NzText(t.value(0, 0)).toString();
        } else {
            const TQ::Query byForm = TQ::TemplateByFormQuery(pbRegim);
            const DataSource f = openSource(byForm.sql, byForm.params);
            if (f.hasRow())
                layout = Module1::NzText(f.value(0, 0)).toString();
        }
    }
    if (layout.trimmed().isEmpty()) {
        Dialogs::MsgBox(QStringLiteral("You should select or create template for ") + pbRegim + QStringLiteral(" #")
                            + PrintNumbers.value(i) + QStringLiteral(" before print or preview.Use button <Template>"),
                        Dialogs::OkOnly, QString());
        DocPage = docPageBefore;
        return;
    }

    if (pbRegim == QLatin1String("Customer") || pbRegim == QLatin1String("Vendor")) {
        const qint32 customerKey = modFunctions::ToLongOrZero(DocumentSource.value(0, QStringLiteral("CustomerKey")));
        // The routines run in this order because they share this object: StatementY is read anew
        // for each call, so the position that one routine leaves there reaches the next. A routine
        // that is not set is skipped.
        const StatementRoutines &r = statementRoutines;
        if (r.CreateStatement)
            r.CreateStatement(*this, PrintKeys[i]);
        if (r.CreateStatementInvoices)
            r.CreateStatementInvoices(*this, customerKey, 3800);
        if (r.CreateStatementPayments)
            r.CreateStatementPayments(*this, customerKey, StatementY);
        if (r.CreateStatementFooter)
            r.CreateStatementFooter(*this, StatementY);
    } else if (const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
               documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen) {
        YCursor = TopMargin;
        // The page is counted here, before the head, so OpenPage finds it already open and leaves
        // DocPageNo at 1.
        PageCount += 1;
        DocPageNo = 1;
        CreateInvoiceHead(layout);
        DocPage = PageCount;
    } else if (pbRegim == QLatin1String("Product")) {
        DocPageNo = 0;
        YCursor = TopMargin;
        const QSizeF size = GetLabelSize(layout);
        const double itemCount = PrintQuantities.value(i);
        // With a PrintForEach of 1 each item gets the same fixed number of labels; otherwise its
        // own quantity decides, with halves rounded to even, so 2.5 gives 2 labels.
        const qint32 count = m_printForEach == 1 ? m_labelQuantity : qint32(std::nearbyint(itemCount));
        CreateLabels(layout, float(size.height()), float(size.width()), count, m_printOne,
                     ShowQty ? itemCount : 0);
        DocPage = PageCount;
    } else if (pbRegim == QLatin1String("CustomerLabel") || pbRegim == QLatin1String("VendorLabel")) {
        // An address label has no head or items: its elements are in the footer band, which
        // therefore starts at the top margin.
        YCursor = TopMargin;
        PageCount += 1;
        DocPageNo = 1;
        CreateInvoiceFooter(layout);
        DocPage = PageCount;
    } else {
        // Payments are open only while this document is drawn. DocPageNo starts at 0 so that
        // opening the first page makes it 1, which brings no continuation label.
        PaymentsSource = m_document->payments();
        DocPageNo = 0;
        CreateInvoiceHead(layout);
        PaymentsSource.close();
    }
}

// ---- pages ------------------------------------------------------------------------

PageText ContinuationLabel(const PageState &state, qint32 page)
{
    PageText t;
    t.Text = QStringLiteral("# ") + state.DocNumberText + QStringLiteral("   Page ") + QString::number(state.DocPageNo);
    // The label starts 1500 twips left of the head's right edge and halfway down the top margin,
    // at 350 for a margin of 700.
    t.Left = float(state.HeadWidth + state.LeftMargin - 1500);
    t.Top = float(state.TopMargin / 2);
    t.FontSize = 8;
    t.Page = page;
    return t;
}

bool OpenPage(PageState &state, qint32 p)
{
    // A page up to PageCount is already open and changes nothing. A jump from page 2 to page 4
    // sets PageCount to 4 but raises DocPageNo by just 1. The result is true from the document's
    // second page on, which is when a continuation label is due.
    if (p <= state.PageCount)
        return false;
    state.DocPageNo += 1;
    state.PageCount = p;
    return state.DocPageNo > 1;
}

void TemplatePreview::appendLabelIfOpened(bool opened, qint32 page)
{
    // OpenPage must have run before this, because the label prints the DocPageNo that it raises.
    if (opened)
        PageTexts.append(ContinuationLabel(*this, page));
}

// ---- text flow ------------------------------------------------------------------------

void TemplatePreview::WrapText(qsizetype index, QString text, bool keepOnPage)
{
    // The record at index serves as the box. A text that fits on one line is stored in it;
    // otherwise the record keeps its own text and position, and each line is appended as a copy
    // with its own Top and Page. Callers can therefore measure the growth from the record at index
    // to the last one.
    if (index < 0 || index >= PageTexts.size())
        return;
    // A copy, because appending lines may move the list's memory and leave a reference dangling.
    const PageText rec = PageTexts[index];
    m_measure.setFont(rec.FontName, rec.FontSize, rec.Bold, rec.Italic);
    // A line takes 1.5 times the font size: 30 * 10 = 300 twips, or 15 points, at size 10.
    const double lineHeight = 30.0 * double(rec.FontSize);
    const qint32 bottom = PageBottom();
    double y = rec.Top;
    qint32 k = rec.Page;
    double boxWidth = rec.Width;

    // A text with a forced break has to be split even when it is narrow. For the rest, surelyFits
    // saves the exact measuring where it can already say yes.
    const bool hasBreak = text.contains(QChar(BrokenBar)) || text.contains(QLatin1Char('\r'));
    const bool fits = !hasBreak && m_measure.surelyFits(text, boxWidth);
    const double textWidth = fits ? 0 : m_measure.width(text);
    if (fits || (!hasBreak && textWidth <= boxWidth)) {
        // A '~' in a text stands for a comma, here and in the wrapped lines below.
        PageTexts[index].Text = text.replace(QLatin1Char('~'), QLatin1Char(','));
        return;
    }

    // A very narrow box is widened to two wide letters, which limits how far the text is broken
    // up.
    const double ww = m_measure.width(QStringLiteral("WW"));
    if (boxWidth < ww)
        boxWidth = ww;
    // Estimates the characters per line from the average width, less a tenth as reserve: 80
    // characters 4000 wide in a box of 2000 give 0.9 * 2000 * 80 / 4000 = 36.
    qsizetype perLine = textWidth > 0 ? qsizetype(0.9 * boxWidth * double(text.size()) / textWidth) : text.size();
    // Every line takes at least one character, however wide the characters.
    perLine = std::max<qsizetype>(perLine, 1);

    const auto appendLine = [&](const QString &line) {
        // The line's top decides, so a line that starts exactly at the bottom still stays. With
        // keepOnPage the lines just go on downwards, as the cells of an item row do.
        if (y > bottom && !keepOnPage) {
            y = TopMargin;
            ++k;
        }
        PageText r = rec;
        r.Text = line;
        r.Top = float(y);
        r.Page = k;
        PageTexts.append(r);
        y += lineHeight;
    };

    QString rest = std::move(text);
    // Each turn cuts one line off the front of rest. The loop ends when a scan finds nothing to
    // cut, or when what remains has no forced break and fits on one line.
    for (;;) {
        qsizetype lastBreak = -1;
        bool ended = false;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            QChar c = rest[i];
            if (c == QLatin1Char('~')) {
                rest[i] = QLatin1Char(',');
                c = QLatin1Char(',');
            } else if (c == QLatin1Char('\n')) {
                rest[i] = QLatin1Char(' ');
                c = QLatin1Char(' ');
            }
            // A line may end after one of these characters, and the character stays at the end of
            // that line.
            if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.'))
                lastBreak = i;
            if (c == QLatin1Char('\r') || c == QChar(BrokenBar)) {
                appendLine(rest.left(i));
                // A carriage return is removed with the line feed that follows it, hence 2
                // characters; the broken bar is just 1.
                rest = rest.mid(i + (c == QLatin1Char('\r') ? 2 : 1));
                ended = true;
                break;
            }
            if (i == perLine) {
                // With 5 characters per line, "Hello world" reaches i = 5 at the blank, giving
                // "Hello " and "world". Without a break the word is cut at the limit; since
                // perLine is at least 1, rest always gets shorter and the loop ends.
                if (lastBreak >= 0) {
                    appendLine(rest.left(lastBreak + 1));
                    rest = rest.mid(lastBreak + 1);
                } else {
                    appendLine(rest.left(i));
                    rest = rest.mid(i);
                }
                ended = true;
                break;
            }
        }
        if (!ended)
            break;
        if (!rest.contains(QChar(BrokenBar)) && !rest.contains(QLatin1Char('\r')) && rest.size() <= perLine)
            break;
    }
    if (!rest.isEmpty()) {
        // The loop can end before this last piece has been scanned, so its '~' and line feeds are
        // replaced here as well.
        rest.replace(QLatin1Char('~'), QLatin1Char(','));
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        appendLine(rest);
    }
}

// ---- placing an element line ------------------------------------------------------------

const DataSource *TemplatePreview::sourceOf(QChar prefix) const
{
    // Other prefixes, such as d, w, q and m, give null; placeText handles those itself.
    switch (prefix.unicode()) {
    case u'a': return &DocumentSource;
    case u'b': return &CompanySource;
    case u'c': return &PartySource;
    case u'p': return &PaymentsSource;
    default: return nullptr;
    }
}

// The value of an a, b, c or p data source ("aInvNomer"): found when the
// source has the column (and, for b, c and p, a row).
QVariant TemplatePreview::sourceValue(const QString &dataSource, bool *found) const
{
    *found = false;
    const QString ds = dataSource.trimmed();
    if (ds.isEmpty())
        return QVariant();
    const DataSource *s = sourceOf(ds[0]);
    if (!s || !s->open)
        return QVariant();
    const int col = s->column(ds.mid(1));
    // The row is needed for each prefix, a included. A column that holds null still counts as
    // found.
    if (col < 0 || !s->hasRow())
        return QVariant();
    // An item's cost and purchase price print only for users who may see them.
    if (ds[0] == u'a' && pbRegim == QLatin1String("Product")) {
        // Returning with *found still false leaves a text element empty, and a barcode keeps the
        // data written in the layout.
        const QString name = ds.mid(1).trimmed();
        if (name.compare(QLatin1String("YourCost"), Qt::CaseInsensitive) == 0
                && !CommandRights::priceShown(CommandRights::Price::Cost))
            return QVariant();
        if (name.compare(QLatin1String("ListPrice"), Qt::CaseInsensitive) == 0
                && !CommandRights::priceShown(CommandRights::Price::Purchase))
            return QVariant();
    }
    *found = true;
    return s->value(0, col);
}

void TemplatePreview::placeElement(const ElementLine &e, const Placement &at)
{
    // An element of another kind is passed over without an error.
    const QString &kind = e.kind;
    if (kind == QLatin1String("label") || kind == QLatin1String("field"))
        placeText(e, at);
    else if (kind == QLatin1String("shape") || kind == QLatin1String("line"))
        placeShape(e, at);
    else if (kind == QLatin1String("image"))
        placePicture(e, at);
    else if (kind == QLatin1String("barcode"))
        placeBarcode(e, at);
}

void TemplatePreview::placeText(const ElementLine &e, const Placement &at)
{
    const qint32 bottom = PageBottom();
    PageText t;
    // Fields 3 and 4 are top and left, 5 and 6 height and width. The sums are made in 64 bits so
    // that large layout numbers cannot overflow.
    t.Left = float(qint64(e.number(4)) + at.left);
    qint64 top = qint64(e.number(3)) + at.top;
    t.Height = float(e.number(5));
    t.Width = float(e.number(6));
    t.BackColor = e.number(7);

    qint32 page = at.page;
    bool opened = false;
    switch (at.mode) {
    case BandMode::Head:
        // A head text moves when its lower edge reaches the bottom. With bottom 16000 and margin
        // 700, a top of 15900 and height 300 give n = 1 and a new top of 15900 - 16000 + 700 =
        // 600. A top of 15000 with height 1200 would give -300 and is set to the margin.
        if (top + qint64(t.Height) >= bottom) {
            const qint32 n = bottomsIn(top + qint64(t.Height), bottom);
            top = top - qint64(n) * bottom + TopMargin;
            if (top < 0)
                top = TopMargin;
            page = at.page + n;
        }
        opened = OpenPage(*this, page);
        break;
    case BandMode::Footer:
        // Here the upper edge alone decides, as WrapText carries the later lines over. A top of
        // 32500 with bottom 16000 and margin 700 gives n = 2 and lands at 1200, two pages on.
        if (top >= bottom) {
            const qint32 n = bottomsIn(top, bottom);
            top = top - qint64(n) * bottom + TopMargin;
            page = at.page + n;
        }
        opened = OpenPage(*this, page);
        break;
    case BandMode::Label:
        // A label's text is folded back onto the same page, because CreateLabels alone decides
        // where a new page starts.
        if (top >= bottom)
            top = top - qint64(bottomsIn(top, bottom)) * bottom + TopMargin;
        opened = OpenPage(*this, page);
        break;
    case BandMode::ItemHead:
    // Rows and their headings stay where they are put: CreateInvoiceItems has already chosen a
    // page with room for them.
    case BandMode::Item:
        break;
    }
    t.Top = float(top);
    t.ForeColor = e.number(8);
    t.Bold = e.text(9) == QLatin1String("bold");
    t.Italic = e.text(10) == QLatin1String("italic");
    t.FontName = e.text(11);
    t.FontSize = float(e.number(12));
    t.Alignment = qint16(e.number(15));
    // Fields 17 and 18 may be missing from a shorter element line, so the count is tested before
    // they are read.
    t.Underline = e.count() > 17 && e.text(17) == QLatin1String("underline");
    t.Charset = e.count() > 18 ? e.number(18) : 0;
    t.Page = page;
    // The record goes into the list before its text is known, because WrapText needs it there as
    // the box. Its index stays valid while lines are appended behind it.
    PageTexts.append(t);
    const qsizetype index = PageTexts.size() - 1;

    const bool flows = at.mode == BandMode::Head || at.mode == BandMode::Footer || at.mode == BandMode::Label;
    const QString format = e.text(16);
    // A text of the head, the footer or a label flows into its element's box
    // line by line, every line of it printed: what passes the page bottom
    // goes on at the top of the next page.
    const auto place = [&](const QString &text) {
        if (flows)
            WrapText(index, text, false);
        else
            PageTexts[index].Text = text;
    };

    if (e.kind == QLatin1String("label")) {
        if (flows)
            WrapText(index, e.text(13), false);
        else
            PageTexts[index].Text = modFunctions::UnescapeLayoutText(e.text(13));
    } else {
        const QString ds = e.text(14).trimmed();
        const QChar prefix = ds.isEmpty() ? QChar() : ds[0];
        const QString name = ds.mid(1).trimmed();
        const bool sourced = prefix == QLatin1Char('a') || prefix == QLatin1Char('b') || prefix == QLatin1Char('c')
            || prefix == QLatin1Char('p');
        // Has to be tested before the a prefix, or it would be looked up as a column named
        // "TimeNow" of the document.
        if (at.mode == BandMode::Footer && ds == QLatin1String("aTimeNow")) {
            const QDateTime t0 = now();
            PageTexts[index].Text = formats.Locale.monthName(t0.date().month(), QLocale::ShortFormat)
                + QLatin1Char(',') + t0.toString(QStringLiteral("dd yyyy HH:mm"));
        } else if (sourced) {
            bool found = false;
            const QVariant v = sourceValue(ds, &found);
            if (found)
                place(FormatValue(v, format));
        } else if (prefix == QLatin1Char('d') && at.mode == BandMode::Item) {
            // The layout's TransactionType is read from Signature, the column that
            // CreateInvoiceItems fills with "Invoice" or "Payment" for a customer statement.
            const int col = LineSource.column(name == QLatin1String("TransactionType") ? QStringLiteral("Signature")
                                                                                        : name);
            if (col >= 0) {
                WrapText(index, FormatValue(LineSource.value(at.row, col), format), true);
                // The distance between the first and the last line of the cell. Three lines at
                // font size 10 give 600, so the row grows to ItemHeight + 600; a single line gives
                // 0 and changes nothing. The maximum keeps the tallest cell of the row.
                const double g = double(PageTexts.last().Top) - double(PageTexts[index].Top);
                if (g > 100)
                    m_rowHeight = std::max<qint32>(m_rowHeight, qint32(std::lround(ItemHeight + g)));
            }
        } else if (prefix == QLatin1Char('d') && at.mode == BandMode::Label) {
            // A quantity of 0 means that it should not be shown; renderRecord passes 0 unless
            // ShowQty is set.
            if (name == QLatin1String("Quantity") && at.labelQuantity > 0)
                place(FormatValue(at.labelQuantity, format));
        } else if ((prefix == QLatin1Char('w') || prefix == QLatin1Char('q'))
                   && (at.mode == BandMode::Footer || at.mode == BandMode::Label)) {
            place(FormatValue(prefix == QLatin1Char('w') ? TotalWeight : TotalQuantity, format));
        } else if (prefix == QLatin1Char('m') && (at.mode == BandMode::Head || at.mode == BandMode::Footer)) {
            if (name == QLatin1String("DateFrom") && at.mode == BandMode::Head)
                place(pbDateFrom);
            else if (name == QLatin1String("DateTo") && at.mode == BandMode::Head)
                place(pbDateTo);
            else if (name == QLatin1String("CustomerBalance"))
                place(FormatNumber(BalanceFrom, formats.AmountFormat, formats.Locale));
            else if (name == QLatin1String("CurrentBalance"))
                place(FormatNumber(BalanceTo, formats.AmountFormat, formats.Locale));
            else if (name == QLatin1String("PleasePay"))
                place(FormatNumber(BalanceDue, formats.AmountFormat, formats.Locale));
        }
    }

    appendLabelIfOpened(opened, page);
    // Lines that flowed onto a page no element has opened yet open it, so
    // that the page is counted and labelled like any other.
    if (at.mode == BandMode::Head || at.mode == BandMode::Footer) {
        const qint32 lastPage = PageTexts.last().Page;
        if (lastPage > PageCount)
            appendLabelIfOpened(OpenPage(*this, lastPage), lastPage);
    }
}

void TemplatePreview::placeShape(const ElementLine &e, const Placement &at)
{
    const qint32 bottom = PageBottom();
    PageShape s;
    if (e.kind == QLatin1String("shape")) {
        s.Y1 = float(qint64(e.number(3)) + at.top);
        s.X1 = float(qint64(e.number(4)) + at.left);
        s.Y2 = float(qint64(e.number(3)) + e.number(5) + at.top);
        s.X2 = float(qint64(e.number(4)) + e.number(6) + at.left);
        s.LineWidth = float(e.number(12));
        s.Color = e.number(9);
        s.Kind = e.number(10) == 4 ? PageShape::RoundedRectangle : PageShape::Rectangle;
    } else {
        // For a line, fields 3 and 4 are the origin, and the two ends in fields 7 to 10 are
        // offsets from it.
        s.Y1 = float(qint64(e.number(3)) + e.number(8) + at.top);
        s.X1 = float(qint64(e.number(4)) + e.number(7) + at.left);
        s.Y2 = float(qint64(e.number(3)) + e.number(10) + at.top);
        s.X2 = float(qint64(e.number(4)) + e.number(9) + at.left);
        s.LineWidth = float(e.number(12));
        s.Color = e.number(13);
        s.Kind = PageShape::Line;
    }
    s.Page = at.page;

    switch (at.mode) {
    case BandMode::ItemHead:
    case BandMode::Item:
        PageShapes.append(s);
        return;
    case BandMode::Head: {
        // A head shape moves as a whole and keeps its length. With bottom 16000 and margin 700, Y
        // from 15000 to 16500 gives n = 1; Y1 becomes -300 and is set to 700, and Y2 follows at
        // 2200. The length keeps its sign, so a line drawn upwards keeps its slope.
        if (s.Y1 >= bottom || s.Y2 >= bottom) {
            const float length = s.Y2 - s.Y1;
            qint32 n;
            if (s.Y2 > s.Y1) {
                n = bottomsIn(qint64(s.Y2), bottom);
                s.Y1 = s.Y1 - float(qint64(n) * bottom) + TopMargin;
                if (s.Y1 < 0)
                    s.Y1 = TopMargin;
                s.Y2 = s.Y1 + length;
            } else {
                n = bottomsIn(qint64(s.Y1), bottom);
                s.Y2 = s.Y2 - float(qint64(n) * bottom) + TopMargin;
                if (s.Y2 < 0)
                    s.Y2 = TopMargin;
                s.Y1 = s.Y2 - length;
            }
            s.Page = at.page + n;
        }
        const bool opened = OpenPage(*this, s.Page);
        PageShapes.append(s);
        appendLabelIfOpened(opened, s.Page);
        return;
    }
    case BandMode::Footer:
    case BandMode::Label: {
        const bool label = at.mode == BandMode::Label;
        const float upper = std::min(s.Y1, s.Y2), lower = std::max(s.Y1, s.Y2);
        const bool isBox = s.Kind != PageShape::Line;
        if (label && isBox) {
            // Boxes of a label are never moved or cut.
        } else if (upper >= bottom) {
            const qint32 n = bottomsIn(qint64(upper), bottom);
            s.Y1 = upper - float(qint64(n) * bottom) + TopMargin;
            s.Y2 = lower - float(qint64(n) * bottom) + TopMargin;
            if (!label)
                s.Page = at.page + n;
        } else if (lower > bottom) {
            // Cut at the page bottom; the rest starts at the top margin of the
            // next page (of the same page for a label taller than the page).
            PageShape rest = s;
            // With bottom 16000 and margin 700, a shape from 15000 to 17000 is cut into 15000 to
            // 16000 and a rest from 700 to 1700.
            s.Y1 = upper;
            s.Y2 = float(bottom);
            rest.Y1 = float(TopMargin);
            rest.Y2 = float(TopMargin) + (lower - upper) - (float(bottom) - upper);
            rest.Page = label ? at.page : at.page + 1;
            PageShapes.append(s);
            const bool opened = OpenPage(*this, rest.Page);
            PageShapes.append(rest);
            appendLabelIfOpened(opened, rest.Page);
            return;
        }
        const bool opened = OpenPage(*this, s.Page);
        PageShapes.append(s);
        appendLabelIfOpened(opened, s.Page);
        return;
    }
    }
}

std::shared_ptr<const QImage> TemplatePreview::loadPictureFile(const QString &path, QString *filePath) const
{
    const QString p = path.trimmed();
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return {};
    QImage image(p);
    // The path is handed out before the image is checked, so a record can carry a path without a
    // picture in Holder. PdfExport reads the picture from this path again.
    if (filePath)
        *filePath = p;
    if (image.isNull())
        return {};
    return std::make_shared<const QImage>(std::move(image));
}

std::shared_ptr<const QImage> TemplatePreview::loadStoredPicture(qint64 key) const
{
    const TQ::Query q = TQ::ImageQuery(key);
    const DataSource s = openSource(q.sql, q.params);
    // A missing row, empty data and data that cannot be decoded all give a null pointer; the
    // element is still placed, just without a picture.
    if (!s.hasRow())
        return {};
    const QByteArray bytes = s.value(0, QStringLiteral("ImageI")).toByteArray();
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes))
        return {};
    return std::make_shared<const QImage>(std::move(image));
}

void TemplatePreview::placePicture(const ElementLine &e, const Placement &at)
{
    const qint32 bottom = PageBottom();
    PagePicture p;
    qint64 top = qint64(e.number(3)) + at.top;
    p.Left = float(qint64(e.number(4)) + at.left);
    p.Height = float(e.number(5));
    p.Width = float(e.number(6));
    const QString tag = e.text(7).trimmed();
    const bool stored = at.mode == BandMode::Head || at.mode == BandMode::Footer;
    if (!tag.isEmpty()) {
        bool numeric = false;
        // A tag that is a whole number is the key of a stored picture and is loaded only in the
        // head and the footer; any other text is taken as a file path, in every band.
        const qint64 key = tag.toLongLong(&numeric);
        if (numeric && stored)
            p.Holder = loadStoredPicture(key);
        else if (!numeric)
            p.Holder = loadPictureFile(tag, &p.FilePath);
    }
    qint32 page = at.page;
    bool opened = false;
    if (at.mode == BandMode::Head || at.mode == BandMode::Footer || at.mode == BandMode::Label) {
        if (top >= bottom) {
            const qint32 n = bottomsIn(top, bottom);
            top -= qint64(n) * bottom;
            if (at.mode != BandMode::Label)
                page = at.page + n;
        }
        opened = OpenPage(*this, page);
    }
    p.Top = float(top);
    p.Page = page;
    PagePictures.append(p);
    appendLabelIfOpened(opened, page);
}

void TemplatePreview::placeBarcode(const ElementLine &e, const Placement &at)
{
    const qint32 bottom = PageBottom();
    PageBarcode b;
    qint64 top = qint64(e.number(3)) + at.top;
    b.Left = float(qint64(e.number(4)) + at.left);
    b.Height = float(e.number(5));
    b.Width = float(e.number(6));
    b.ForeColor = e.number(7);
    b.FontName = e.text(8);
    b.FontSize = float(e.number(9));
    b.Bold = e.text(10) == QLatin1String("bold");
    b.Italic = e.text(11) == QLatin1String("italic");
    b.Underline = e.text(12) == QLatin1String("underline");
    b.Strikethrough = e.text(13) == QLatin1String("strikethru");
    b.Symbology = e.text(15);
    b.CaptionFlag = e.text(16);
    b.Direction = e.number(17);
    b.Data = e.text(18);
    b.Charset = e.count() > 20 ? e.number(20) : 0;

    const QString ds = e.text(14).trimmed();
    if (!ds.isEmpty()) {
        // The data written in the layout is the fallback: it is replaced only when the row's
        // column or the source's value is found. A d source outside the item band is never found
        // and so keeps it.
        if (ds[0] == QLatin1Char('d') && at.mode == BandMode::Item) {
            const int col = LineSource.column(ds.mid(1));
            if (col >= 0)
                b.Data = PlainText(LineSource.value(at.row, col), formats.Locale).trimmed();
        } else {
            bool found = false;
            const QVariant v = sourceValue(ds, &found);
            if (found)
                b.Data = PlainText(v, formats.Locale);
        }
    }

    qint32 page = at.page;
    bool opened = false;
    if (at.mode == BandMode::Head || at.mode == BandMode::Footer || at.mode == BandMode::Label) {
        if (top >= bottom) {
            const qint32 n = bottomsIn(top, bottom);
            top %= bottom;
            if (at.mode != BandMode::Label)
                page = at.page + n;
        }
        opened = OpenPage(*this, page);
    }
    b.Top = float(top);
    b.Page = page;
    PageBarcodes.append(b);
    appendLabelIfOpened(opened, page);
}

void TemplatePreview::showBandError(const QString &description, const QString &title, int icon) const
{
    Dialogs::MsgBox(description, Dialogs::OkOnly | icon, title);
}

void TemplatePreview::readBandSizes(const LayoutLines &lines)
{
    // A band that gives no size in the layout leaves the stored size as it is.
    if (lines.size(LayoutLines::Head).present) {
        HeadHeight = lines.size(LayoutLines::Head).height;
        HeadWidth = lines.size(LayoutLines::Head).width;
    }
    if (lines.size(LayoutLines::ItemHead).present)
        ItemHeadHeight = lines.size(LayoutLines::ItemHead).height;
    if (lines.size(LayoutLines::Item).present)
        ItemHeight = lines.size(LayoutLines::Item).height;
    if (lines.size(LayoutLines::Footer).present)
        FooterHeight = lines.size(LayoutLines::Footer).height;
}

double TemplatePreview::customerBalanceAtDate(qint64 customerKey, const QString &date, bool inclusive) const
{
    const QDateTime d = ado::SqlDialect::parseJetDate(date.trimmed());
    const TQ::Query q = TQ::CustomerBalanceQuery(customerKey, d, inclusive);
    const DataSource s = openSource(q.sql, q.params);
    // A customer without a balance row counts as 0.
    return s.hasRow() ? modFunctions::ToDoubleOrZero(s.value(0, 0)) : 0;
}

// ---- the bands ----------------------------------------------------------------------------

void TemplatePreview::CreateInvoiceHead(const QString &layoutText)
{
    if (layoutText.trimmed().isEmpty())
        return;
    try {
        // When the reader was made for this kind, it supplies the party and the company itself;
        // otherwise both are queried here.
        const bool ownDocument = m_document && m_document->kind() == pbRegim;
        const QString partyColumn = TQ::PartyColumn(pbRegim);
        if (ownDocument) {
            PartySource = m_document->party();
        } else if (!partyColumn.isEmpty()) {
            const TQ::Query q = TQ::PartyQuery(pbRegim, DocumentSource.value(0, partyColumn));
            PartySource = openSource(q.sql, q.params);
        }
        if (pbRegim == QLatin1String("Customer statement")) {
            const qint64 customer = modFunctions::ToLongOrZero(DocumentSource.value(0, QStringLiteral("CustomerKey")));
            // Must be set before the head is placed, as its elements can print these amounts.
            // Balances of 100 and 250 give a BalanceDue of 150, the change over the period.
            BalanceFrom = customerBalanceAtDate(customer, pbDateFrom, false);
            BalanceTo = customerBalanceAtDate(customer, pbDateTo, true);
            BalanceDue = BalanceTo - BalanceFrom;
        }
        CompanySource = ownDocument ? m_document->company() : openSource(TQ::CompanyQuery(), {});
        // Needed before the first page opens: continuation labels print this number, and
        // CreateInvoiceItems compares it with the reader's to decide whether the lines can be
        // reused.
        DocNumberText = Module1::NzText(DocumentSource.value(0, TQ::NumberColumn(pbRegim))).toString();

        const LayoutLines &lines = linesOf(layoutText);
        readBandSizes(lines);
        // The document's first page is counted even when its head band is
        // empty, so that its lines never land on the page before it.
        OpenPage(*this, DocPage);
        for (const ElementLine &e : lines.band(LayoutLines::Head))
            placeElement(e, {BandMode::Head, TopMargin, LeftMargin, DocPage, 0, 0});

        const qint32 bottom = PageBottom();
        qint32 offset = HeadHeight;
        qint32 page = DocPage;
        // With bottom 16000 and margin 700, a head of 15800 and an item head of 400 reach 16200,
        // so n = 1 and the offset is 15800 + 700 - 16000 = 500. The item head then starts at 1200
        // on the next page.
        if (qint64(HeadHeight) + ItemHeadHeight >= bottom) {
            const qint32 n = bottomsIn(qint64(HeadHeight) + ItemHeadHeight, bottom);
            offset = qint32(qint64(HeadHeight) + TopMargin - qint64(n) * bottom);
            page = DocPage + n;
        }
        CreateInvoiceItemHead(offset + TopMargin, page, layoutText);
        // Kept without the top margin, which CreateInvoiceItems adds before the first row. In the
        // example above YCursor is 900 and the rows start at 1600, right below the item head.
        YCursor = offset + ItemHeadHeight;
        CreateInvoiceItems(DocNumberText, layoutText);
        CreateInvoiceFooter(layoutText);
    } catch (const std::exception &e) {
        showBandError(describe(e));
    }
    // Runs after an error too, so the next record starts behind the pages already counted.
    DocPage = PageCount;
}

void TemplatePreview::CreateInvoiceItemHead(qint32 top, qint32 page, const QString &layoutText)
{
    try {
        for (const ElementLine &e : linesOf(layoutText).band(LayoutLines::ItemHead))
            placeElement(e, {BandMode::ItemHead, top, LeftMargin, page, 0, 0});
    } catch (const std::exception &e) {
        // Caught here, so a failed heading does not stop the rows and the footer that come after
        // it.
        showBandError(describe(e), QStringLiteral("Preview CreateInvoiceItemHead"), Dialogs::Critical);
    }
}

void TemplatePreview::CreateInvoiceItems(const QString &numberText, const QString &layoutText)
{
    // A manufacture invoice ("Invoicem") sums its lines as an invoice does.
    const std::optional<DocumentKind> documentKind = documentKindFromName(pbRegim);
    const bool sums = documentKind == DocumentKind::Order || documentKind == DocumentKind::Invoice
        || documentKind == DocumentKind::SaleReceipt || pbRegim == QLatin1String("Invoicem");
    try {
        const bool server = Module1::DbKind == ado::Engine::PostgreSQL;
        if (documentKind == DocumentKind::CustomerRMA) {
            const TQ::Query q =
                TQ::RmaDocumentsQuery(modFunctions::ToLongOrZero(DocumentSource.value(0, QStringLiteral("InvKey"))),
                                      server);
            LineSource = openSource(q.sql, q.params);
        } else if (pbRegim == QLatin1String("Customer statement")) {
            const qint64 customer = modFunctions::ToLongOrZero(DocumentSource.value(0, QStringLiteral("CustomerKey")));
            const QDateTime from = ado::SqlDialect::parseJetDate(pbDateFrom.trimmed());
            const QDateTime to = ado::SqlDialect::parseJetDate(pbDateTo.trimmed());
            const TQ::Query qi = TQ::StatementInvoicesQuery(customer, from, to, server);
            LineSource = openSource(qi.sql, qi.params);
            const int signature = LineSource.column(QStringLiteral("Signature"));
            // The statement query has to return Signature, Date, InvNomer and Total, because the
            // column numbers are used as indexes without a test for -1.
            for (QVariantList &row : LineSource.rows)
                row[signature] = QStringLiteral("Invoice");
            const TQ::Query qp = TQ::StatementPaymentsQuery(customer, from, to);
            const DataSource payments = openSource(qp.sql, qp.params);
            const int date = LineSource.column(QStringLiteral("Date"));
            const int number = LineSource.column(QStringLiteral("InvNomer"));
            const int total = LineSource.column(QStringLiteral("Total"));
            for (qsizetype r = 0; r < qsizetype(payments.rows.size()); ++r) {
                // As wide as an invoice row, so that the column numbers fit; the columns not set
                // stay null. Payments are appended after the invoices and are not sorted in among
                // them.
                QVariantList row(LineSource.names.size());
                row[signature] = QStringLiteral("Payment");
                row[date] = payments.value(r, QStringLiteral("DatePaid"));
                row[number] = payments.value(r, QStringLiteral("PaymentNomer"));
                row[total] = payments.value(r, QStringLiteral("PaidAmount"));
                LineSource.rows.push_back(std::move(row));
            }
        } else if (m_document && m_document->kind() == pbRegim && m_document->number() == numberText) {
            LineSource = m_document->lines();
        } else {
            const TQ::Query q = TQ::LineQuery(pbRegim, numberText, server);
            LineSource = openSource(q.sql, q.params);
        }

        if (LineSource.rows.empty()) {
            LineSource.close();
            // Adds the margin that the first row would have added, so the footer starts where the
            // rows would. The totals are cleared so that those of an earlier document are not
            // printed.
            YCursor += TopMargin;
            if (sums) {
                TotalWeight = 0;
                TotalQuantity = 0;
            }
            return;
        }

        const QList<ElementLine> &items = linesOf(layoutText).band(LayoutLines::Item);
        const qint32 bottom = PageBottom();
        qint32 y = YCursor + TopMargin;
        qint32 page = PageCount;
        QString trace;
        for (qsizetype row = 0; row < qsizetype(LineSource.rows.size()); ++row) {
            // Every row starts from the plain height; placeText raises it when a cell wraps.
            m_rowHeight = ItemHeight;
            // Tested before the row is placed, with the plain height, as the wrapped height is not
            // known yet. With bottom 16000 and a height of 300, a row at 15700 already goes to the
            // next page.
            if (qint64(y) + ItemHeight >= bottom) {
                PageCount += 1;
                page = PageCount;
                DocPageNo += 1;
                trace += QStringLiteral("%1  sMe=%2 ItemHeight=%3 ReportHeight=%4 BottomMargin=%5\r\n"
                                        "lPageMax=%6 invPage=%7\r\n")
                             .arg(row + 1)
                             .arg(y)
                             .arg(ItemHeight)
                             .arg(PageHeight)
                             .arg(BottomMargin)
                             .arg(PageCount)
                             .arg(DocPageNo);
                // The item head is repeated on the new page. The label is added without asking
                // OpenPage, because PageCount and DocPageNo were raised just above.
                CreateInvoiceItemHead(TopMargin, page, layoutText);
                PageTexts.append(ContinuationLabel(*this, page));
                y = TopMargin + ItemHeadHeight;
            }
            for (const ElementLine &e : items)
                placeElement(e, {BandMode::Item, y, LeftMargin, page, row, 0});
            y += m_rowHeight;
            // Kept up to date for each row, so that after an error in a later row the footer still
            // goes below the rows already placed.
            YCursor = y;
        }
        YCursor = y;
        writeTrace(trace);

        if (sums) {
            // A missing column gives -1, for which value() returns an empty value, so it adds
            // nothing to the sum. The totals must be ready before the footer, whose w and q
            // elements print them.
            const int weight = LineSource.column(QStringLiteral("TotalWeight"));
            const int quantity = LineSource.column(QStringLiteral("Quantity"));
            double w = 0, q = 0;
            for (qsizetype row = 0; row < qsizetype(LineSource.rows.size()); ++row) {
                w += modFunctions::ToDoubleOrZero(LineSource.value(row, weight));
                q += modFunctions::ToDoubleOrZero(LineSource.value(row, quantity));
            }
            TotalWeight = w;
            TotalQuantity = q;
        }
        LineSource.close();
    } catch (const std::exception &e) {
        LineSource.close();
        showBandError(describe(e));
    }
}

void TemplatePreview::writeTrace(const QString &text) const
{
    // The file is emptied each time, so it holds only the page breaks of the last document and is
    // empty when there were none.
    QFile f(ProgramFolder::file(QStringLiteral("invoiceprn.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RenderError(QStringLiteral("Path/File access error"));
    f.write(text.toUtf8());
}

void TemplatePreview::CreateInvoiceFooter(const QString &layoutText)
{
    try {
        const bool addressLabel = pbRegim == QLatin1String("CustomerLabel") || pbRegim == QLatin1String("VendorLabel");
        // CreateInvoiceHead does not run for address labels, so the company is loaded here.
        if (addressLabel)
            CompanySource = openSource(TQ::CompanyLabelQuery(), {});
        const qint32 bottom = PageBottom();
        qint32 top = YCursor;
        if (WholeDoc && !addressLabel && pbRegim != QLatin1String("Product")) {
            // Sets the footer against the page bottom. With bottom 16000 and height 3000 it starts
            // at 13000. If the rows already reach 14000, it becomes 2 * 16000 - 3000 = 29000,
            // which placeText turns into 29000 - 16000 + 700 = 13700 on the next page. A footer
            // too tall for the page simply follows the rows.
            top = bottom - FooterHeight;
            if (top < TopMargin)
                top = YCursor;
            if (top < YCursor)
                top = 2 * bottom - FooterHeight;
        }
        // Taken once before the loop, because placing elements can raise PageCount and they must
        // all count from the same page.
        const qint32 first = PageCount;
        for (const ElementLine &e : linesOf(layoutText).band(LayoutLines::Footer))
            placeElement(e, {BandMode::Footer, top, LeftMargin, first, 0, 0});
    } catch (const std::exception &e) {
        showBandError(describe(e));
    }
}

void TemplatePreview::CreateLabels(const QString &layoutText, float labelHeight, float labelWidth, qint32 count,
                                   qint32 onePerPage, double quantity)
{
    // Kept so that an error can put the sheet position back; elements already placed and pages
    // already counted remain.
    const float cursorX = LabelCursorX, cursorY = LabelCursorY;
    const bool pendingBefore = m_labelPagePending;
    try {
        const qint32 bottom = PageBottom();
        const qint32 h = qint32(std::lround(labelHeight));
        const qint32 w = qint32(std::lround(labelWidth));
        qint32 x = qint32(std::lround(LabelCursorX));
        qint32 y = qint32(std::lround(LabelCursorY));
        // On a fresh sheet PageCount is still 0; the first element placed on page 1 then opens it
        // through OpenPage.
        qint32 page = PageCount < 1 ? 1 : PageCount;
        const QList<ElementLine> &elements = linesOf(layoutText).band(LayoutLines::Footer);
        const bool sheet = onePerPage != 1;
        for (qint32 i = 0; i < count; ++i) {
            if (!sheet) {
                PageCount += 1;
                page = PageCount;
            } else {
                if (m_labelPagePending) {
                    // The previous item filled its page: this label starts the next.
                    m_labelPagePending = false;
                    PageCount += 1;
                    page = PageCount;
                } else if (x >= PageWidth - labelWidth) {
                    // The row is full. With a page 11906 wide, a margin of 700 and labels of 3700,
                    // labels stand at 700, 4400 and 8100; the next x, 11800, is past 11906 - 3700
                    // = 8206. A new page starts when the next row would pass the bottom.
                    y += h;
                    x = LeftMargin;
                    if (y + h > bottom) {
                        PageCount += 1;
                        page = PageCount;
                        y = TopMargin;
                    }
                }
            }
            for (const ElementLine &e : elements)
                placeElement(e, {BandMode::Label, y, x, page, 0, quantity});
            if (sheet)
                x += w;
        }
        // Leaves the cursor where the next item's first label goes. An item without labels does
        // not move it.
        if (sheet && count > 0) {
            if (x >= PageWidth - labelWidth) {
                x = LeftMargin;
                y += h;
                if (y + h > bottom) {
                    // The page is full, but the next one is only noted and not counted, so a run
                    // that ends here gets no empty last page.
                    y = TopMargin;
                    m_labelPagePending = true;
                }
            }
            LabelCursorX = float(x);
            LabelCursorY = float(y);
        }
    } catch (const std::exception &e) {
        LabelCursorX = cursorX;
        LabelCursorY = cursorY;
        m_labelPagePending = pendingBefore;
        showBandError(describe(e));
    }
}

}
