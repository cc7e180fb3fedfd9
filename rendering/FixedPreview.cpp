/*
 * Lays out pages in code for documents, payments and statements, without a layout file. Form_Load
 * prepares paper, logo and formats, then calls renderKey for each of PrintKeys, which opens the
 * header row and runs that kind's drawing methods in a fixed order. They append texts, lines and
 * pictures stamped with DocPage, and hand the vertical position on through YCursor, so a method
 * that starts a new page also moves the start of the next one. DocNumberText and DocPageNo serve
 * the heading of continuation pages. Labels go to the labelSheet callback instead.
 */
#include "rendering/FixedPreview.h"

#include "rendering/DocumentReader.h"
#include "rendering/TemplateQueries.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/PartyAddress.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace Rendering {

namespace {

// The fixed layouts' margins: no settings key, no right margin.
constexpr qint32 FixedMargin = 700;
// Height of the totals block and of the payment footer.
constexpr qint32 FixedFooterHeight = 1940;

// The column of that name, letter case aside (the engines spell names apart).
int fixedColumn(const DataSource &s, const QString &name)
{
    for (int i = 0; i < s.names.size(); ++i)
        if (!s.names[i].compare(name, Qt::CaseInsensitive))
            return i;
    return -1;
}

// A name that is not in the source is passed on as column -1, so a field the query does not select
// goes through the same path as the others.
QVariant fixedValue(const DataSource &s, const QString &name, qsizetype row = 0)
{
    return s.value(row, fixedColumn(s, name));
}

// The kinds laid out as a document with lines and totals.
bool fixedIsDocumentKind(std::optional<DocumentKind> kind)
{
    return kind == DocumentKind::Order || kind == DocumentKind::Invoice || kind == DocumentKind::POrder
        || kind == DocumentKind::Receiver;
}

// The header query of a kind, without its key ("" for kinds it does not render).
QString fixedHeaderQuery(std::optional<DocumentKind> documentKind, const QString &kind)
{
    if (fixedIsDocumentKind(documentKind) || documentKind == DocumentKind::Payment
        || documentKind == DocumentKind::PaymentVen) {
        const DocumentKindFacts &f = documentKindFacts(*documentKind);
        return QStringLiteral("select * from %1 where %2 = ?").arg(QLatin1String(f.table), QLatin1String(f.keyColumn));
    }
    if (kind == QLatin1String("Customer"))
        return QStringLiteral("select * from CustomerBalance where CustomerKey = ?");
    if (kind == QLatin1String("Vendor"))
        return QStringLiteral("select * from VendorBalance where CustomerKey = ?");
    return {};
}

// The three queries give their columns the same names, so CreateDocumentData needs no case for the
// kind: a receiver's ToDayReceiv and Costs arrive as Quantity and UnitPrice. The lines are
// selected by document number and ordered by their key.
QString fixedLinesQuery(std::optional<DocumentKind> kind)
{
    if (kind == DocumentKind::POrder)
        return QStringLiteral("SELECT POrdKey as InvKey, POrdDetKey, ProductCode, Description, Taxable,Quantity, "
                              "UnitPrice, Extention, ProductKey,POrdNomer,'' as DescriptionS FROM POrderDetail "
                              "where POrdNomer = ? ORDER BY POrdDetKey");
    if (kind == DocumentKind::Receiver)
        return QStringLiteral("SELECT RecDetKey, ProductCode, Description, Taxable,ToDayReceiv as Quantity, "
                              "Costs as UnitPrice, Extention, DescriptionS FROM ReceiverDetailq "
                              "where ReceiverNomer = ? ORDER BY RecDetKey");
    return QStringLiteral("SELECT InvKey, InvDetKey, ProductCode, Description, Taxable,Quantity, UnitPrice, "
                          "Extention, ProductKey,InvNomer,Serial,DescriptionS FROM ")
        + (kind == DocumentKind::Order ? QStringLiteral("OrderDetailq") : QStringLiteral("InvoiceDetailq"))
        + QStringLiteral(" where InvNomer = ? ORDER BY InvDetKey");
}

// A field that is null, blank or numerically 0.
bool fixedReadsAsZero(const QVariant &v)
{
    return Module1::NzDouble(Module1::NzNumber(v)) == 0;
}

QString fixedText(const QVariant &v)
{
    return Module1::NzText(v).toString();
}

// A settings switch read as a number.
double fixedSwitch(const PrintSettings &s, int n)
{
    return PrintSettings::leadingNumber(s.value(QStringLiteral("Check") + QString::number(n), QStringLiteral("0")));
}

// Where a comment line of at most n characters ends: after the last blank,
// comma or semicolon among them, else after n − 1 characters.
qsizetype fixedCommentCut(const QString &text, qsizetype n)
{
    for (qsizetype p = std::min(n, text.size()); p >= 1; --p)
        if (text[p - 1] == u' ' || text[p - 1] == u',' || text[p - 1] == u';')
            return p;
    return n - 1;
}

// A comma counts only when the caller asks for it. A blank before "#" is no break, so "Part #12"
// keeps its number on the same row.
bool fixedIsBreak(const QString &d, qsizetype c, bool comma)
{
    // c counts from 1.
    if (c < 1 || c > d.size())
        return false;
    const QChar ch = d[c - 1];
    if (ch == u';' || (comma && ch == u','))
        return true;
    return ch == u' ' && !(c < d.size() && d[c] == u'#');
}

}

FixedPreview::FixedPreview() = default;

QVariant FixedPreview::field(const QString &name) const
{
    return fixedValue(HeaderRow, name);
}

// Gives a number without a zero before the point: 0.5 becomes ".5" and -0.5 becomes "-.5". With
// withSign a number that is not negative gets a blank where the minus would stand.
QString FixedPreview::FixedNumberText(double value, bool withSign)
{
    QString s = QString::number(value, 'g', 15);
    // The short form turns to an exponent for very small or large values. 0.00001234 would read
    // "1.234e-05", so it is written out with 15 decimals, its closing zeros are removed, and the
    // result is ".00001234".
    if (s.contains(u'e'))
        s = QString::number(value, 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (negative)
        return QStringLiteral("-") + s;
    return withSign ? QStringLiteral(" ") + s : s;
}

// ---- start-up -----------------------------------------------------------------

bool FixedPreview::laysOut(const QString &kind)
{
    return kind == QLatin1String("Label") || !fixedHeaderQuery(documentKindFromName(kind), kind).isEmpty();
}

// Expects pbRegim, PrintKeys and the callbacks to be set beforehand. It clears what an earlier run
// drew before it starts.
void FixedPreview::Form_Load()
{
    m_kind = documentKindFromName(pbRegim);
    Clear();
    ZoomFactor = 1;
    CurrentPage = 1;
    FirstActivation = true;
    // Without a printer callback the page is A4: 11906 by 16838 twips, at 1440 twips to the inch.
    const QSizeF paper = printerPaper ? printerPaper() : QSizeF(11906, 16838);
    PageWidth = qint32(paper.width());
    PageHeight = qint32(paper.height());
    LeftMargin = TopMargin = BottomMargin = FixedMargin;

    // From here a step that fails is passed over.
    try {
        const QString logo = settings().logoPath().trimmed();
        QImage image;
        // A missing or unreadable logo file also resets Picture1, so the picture of an earlier run
        // does not stay.
        if (!logo.isEmpty() && QFileInfo(logo).isFile() && image.load(logo))
            Picture1 = std::make_shared<const QImage>(std::move(image));
        else
            Picture1.reset();
    } catch (const std::exception &) {
        Picture1.reset();
    }
    // Formats the caller has already set are kept. Otherwise the program's own formats apply, and
    // after them a plain format with two decimals.
    if (formats.PriceFormat.isEmpty())
        formats.PriceFormat = Module1::PriceFormat.isEmpty() ? Module1::NumberFormat(2) : Module1::PriceFormat;
    if (formats.AmountFormat.isEmpty())
        formats.AmountFormat = Module1::AmountFormat.isEmpty() ? Module1::NumberFormat(2) : Module1::AmountFormat;

    // The label callback draws its own pages, so the key loop and the page count below are
    // skipped.
    if (pbRegim == QLatin1String("Label")) {
        EmailVisible = false;
        HtmlExportVisible = false;
        if (labelSheet)
            labelSheet(*this);
        return;
    }

    // DocPage runs on over all keys and ends as the number of pages, while DocPageNo starts again
    // at 1 with each key.
    DocPage = 0;
    PageCount = 0;
    if (!fixedHeaderQuery(m_kind, pbRegim).isEmpty())
        for (qint32 key : std::as_const(PrintKeys))
            renderKey(key);
    PageCount = DocPage;
    HeaderRow.close();
    PaidRow.close();
    m_document.reset();
}

void FixedPreview::renderKey(qint32 key)
{
    // The page is counted before the data is opened, and everything drawn for the key is stamped
    // with this number or a later one.
    DocPage += 1;
    DocPageNo = 1;
    DocNumberText.clear();
    HeaderRow.close();
    m_document.reset();
    try {
        if (fixedIsDocumentKind(m_kind)) {
            // The reader is kept in m_document because later steps take the party, the addresses
            // and the payments from it.
            m_document = std::make_shared<DocumentReader>(pbRegim, key);
            HeaderRow = m_document->header();
        } else {
            HeaderRow = OpenDataSource(fixedHeaderQuery(m_kind, pbRegim), {key});
        }
    } catch (const std::exception &) {
        return; // not reported: the key's page stays empty
    }
    if (!HeaderRow.hasRow())
        return;

    // Each renderer that fails stops there for this key; the next one runs.
    const auto step = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            qWarning("Fixed-layout preview: a part of the page was left out: %s", e.what());
        }
    };
    // The order matters. The head sets YCursor to the foot of the column heads, CreateDocument
    // moves it below the last line, and the footer may move it to a new page. The totals must then
    // start from that same value to stand beside their captions.
    if (fixedIsDocumentKind(m_kind)) {
        step([&] { CreateDocumentHead(); });
        step([&] { CreateDocument(key); });
        step([&] { CreateDocumentFooter(YCursor); });
        // Payments are read in a step of their own, so a failure here still lets the totals be
        // drawn.
        step([&] { PaidRow = m_document->payments(); });
        step([&] { CreateDocumentTotals(YCursor); });
        PaidRow.close();
    } else if (m_kind == DocumentKind::Payment || m_kind == DocumentKind::PaymentVen) {
        step([&] { CreatePayment(); });
        step([&] { CreatePaymentFooter(YCursor); });
    } else {
        // The invoice and payment lists are selected by the row's CustomerKey field, not by the
        // print key.
        const auto customerKey = qint32(Module1::NzDouble(Module1::NzNumber(field(QStringLiteral("CustomerKey")))));
        const StatementRoutines &r = statementRoutines;
        // For each statement part a routine supplied in statementRoutines takes the place of the
        // built-in method. The invoices start at 3800, below the statement's head.
        step([&] { r.CreateStatement ? r.CreateStatement(*this, key) : CreateStatement(key); });
        step([&] {
            r.CreateStatementInvoices ? r.CreateStatementInvoices(*this, customerKey, 3800)
                                      : CreateStatementInvoices(customerKey, 3800);
        });
        step([&] {
            r.CreateStatementPayments ? r.CreateStatementPayments(*this, customerKey, YCursor)
                                      : CreateStatementPayments(customerKey, YCursor);
        });
        step([&] { r.CreateStatementFooter ? r.CreateStatementFooter(*this, YCursor) : CreateStatementFooter(YCursor); });
    }
}

// ---- element helpers --------------------------------------------------------------

PageText &FixedPreview::addText(const PrintSettings::Font &f, qint32 dx, qint32 dy, const QString &text, bool right)
{
    PageText t;
    t.FontName = f.name;
    t.FontSize = float(f.size);
    t.Bold = f.bold;
    t.Italic = f.italic;
    t.Underline = f.underline;
    t.Strikethrough = f.strikethru;
    t.ForeColor = f.color;
    t.Left = float(LeftMargin + dx);
    t.Top = float(TopMargin + dy);
    t.Alignment = right ? 1 : 0;
    t.Text = text;
    t.Page = DocPage;
    PageTexts.append(std::move(t));
    return PageTexts.last();
}

// The logo, one inch square in the middle of the top; every logo element
// refers to the one logo picture of the run.
void FixedPreview::addLogo()
{
    PagePicture p;
    p.Left = float(LeftMargin + 3675);
    p.Top = float(TopMargin + 15);
    p.Width = 1440;
    p.Height = 1440;
    p.Holder = Picture1;
    p.Page = DocPage;
    PagePictures.append(p);
}

// Takes margin offsets like addText and stores absolute positions. Code that changes a stored line
// later must add TopMargin itself.
void FixedPreview::addLine(qint32 dx1, qint32 dy1, qint32 dx2, qint32 dy2, float width)
{
    PageShape s;
    s.X1 = float(LeftMargin + dx1);
    s.Y1 = float(TopMargin + dy1);
    s.X2 = float(LeftMargin + dx2);
    s.Y2 = float(TopMargin + dy2);
    s.LineWidth = width;
    s.Page = DocPage;
    PageShapes.append(s);
}

// "<title> # <number>      Page  <n>" at the top right of a continuation page.
void FixedPreview::addPageLine(const PrintSettings &s, qint32 color)
{
    // Takes just the name and slant of font 3, with size 8 and the caller's colour; bold and
    // underline are not carried over. DocNumberText must be set and DocPageNo already raised when
    // this runs.
    const PrintSettings::Font f3 = s.font(3, PrintSettings::FontUse::Printed);
    PrintSettings::Font f;
    f.name = f3.name;
    f.italic = f3.italic;
    f.size = 8;
    f.color = color;
    const QString text = s.label(6, pbRegim) + QStringLiteral(" # ") + DocNumberText + QStringLiteral("      Page ")
        + FixedNumberText(DocPageNo);
    PageText &t = addText(f, 9600, 0, text, true);
    t.Charset = fixedIsDocumentKind(m_kind) ? f3.charset : 0;
}

// Returns twips. The measuring image has 56693 dots per metre, which is 1440 dots per inch, so one
// pixel of the font metrics equals one twip. The image is made once and shared by later calls.
qint32 FixedPreview::textHeight(const PrintSettings::Font &f)
{
    PageText probe;
    probe.FontName = f.name;
    probe.FontSize = float(f.size);
    probe.Bold = f.bold;
    QFont font = FontOf(probe);
    static const QImage surface = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(56693);
        image.setDotsPerMeterY(56693);
        return image;
    }();
    const double h = QFontMetricsF(font, &surface).height();
    return qint32(std::lround(h));
}

// A null or blank amount becomes a formatted zero. Callers that want an empty cell must test the
// value first.
QString FixedPreview::amountText(const QVariant &v) const
{
    return FormatNumber(Module1::NzDouble(Module1::NzNumber(v)), formats.AmountFormat, formats.Locale);
}

QString FixedPreview::dateText(const QVariant &v) const
{
    if (fixedText(v).isEmpty())
        return {};
    return FormatValue(v, QStringLiteral("Short Date"), formats);
}

// ---- document header -------------------------------------------------------------------

void FixedPreview::addColumnHeads(const PrintSettings &s, qint32 headDy)
{
    PrintSettings::Font f3 = s.font(3, PrintSettings::FontUse::Printed);
    const bool noCode = s.isOn(0), noTax = s.isOn(1), noExt = s.isOn(2);
    const auto head = [&](qint32 dx, int n, const char *def, bool blank) {
        PageText &t = addText(f3, dx, headDy, blank ? QString() : s.label(n, QLatin1String(def)));
        t.Charset = f3.charset;
    };
    head(45, 30, "Product Code:", noCode);
    head(2100, 31, "Description:", false);
    head(5595, 32, "Tax:", noTax);
    head(6285, 33, "Quantity:", false);
    head(7410, 34, "Price:", false);
    head(8580, 35, "Extention:", noExt);
}

void FixedPreview::CreateDocumentHead()
{
    const PrintSettings s = settings();
    const bool purchase = m_kind == DocumentKind::POrder;
    const bool receipt = m_kind == DocumentKind::Receiver;
    const bool sales = !purchase && !receipt;

    // Switch 7 left at 0 means that the logo is drawn.
    if (fixedSwitch(s, 7) == 0)
        addLogo();

    const PrintSettings::Font f1 = s.font(1, PrintSettings::FontUse::Printed);
    PrintSettings::Font f2b = s.font(2, PrintSettings::FontUse::Printed);
    f2b.bold = true;
    const auto caption = [&](const PrintSettings::Font &f, qint32 dx, qint32 dy, const QString &text, bool right) {
        addText(f, dx, dy, text, right).Charset = f.charset;
    };
    caption(f1, 8000, 405, s.label(6, pbRegim), true);
    caption(f2b, 8000, 885, s.label(3, QStringLiteral("Date:")), true);
    if (purchase)
        caption(f2b, 8000, 1185, s.label(26, QStringLiteral("Expected Date:")), true);
    // Label 26 names the expected date on a purchase order and the order number on a receipt, at
    // the same place on the page.
    if (receipt) {
        caption(f2b, 8000, 1185, s.label(26, QStringLiteral("Purchase Order #:")), true);
        caption(f2b, 8000, 1485, s.label(25, QStringLiteral("Date Received:")), true);
    }
    caption(f2b, 45, 1485, QStringLiteral("Phone:"), false);
    if (sales)
        caption(f2b, 45, 2115, QStringLiteral("Bill to:"), false);
    else
        caption(f2b, 45, 1845, s.label(0, QStringLiteral("Vendor:")), false);
    if (receipt)
        caption(f2b, 4335, 2115, QStringLiteral("Vendor Invoice:"), false);
    else
        caption(f2b, 4335, 2115, s.label(5, QStringLiteral("Ship to:")), false);
    caption(f2b, 45, 3180, s.label(4, QStringLiteral("Payment Terms:")), false);
    caption(f2b, 5490, 3180, QStringLiteral("Account Number:"), false);
    caption(f2b, 45, 3465, s.label(9, QStringLiteral("Reference:")), false);
    caption(f2b, 5445, 3465, s.label(2, QStringLiteral("Salesperson:")), false);

    addColumnHeads(s, 3900);

    const bool noCode = s.isOn(0), noTax = s.isOn(1), noExt = s.isOn(2);
    // The rules at 3800 and 4200 frame the column heads, and the dividers below run between them.
    // The divider of a column that is switched off is still added, with no length.
    for (qint32 dy : {1800, 3135, 3800, 4200})
        addLine(0, dy, 9750, dy, 2);
    for (qint32 dx : {1515, 5550, 6210, 7245, 8490}) {
        const bool zero = (dx == 1515 && noCode) || (dx == 5550 && noTax) || (dx == 8490 && noExt);
        addLine(dx, 3800, dx, zero ? 3800 : 4200, 2);
    }
    // The first document line starts at the lower rule of the column heads.
    YCursor = 4200;
}

void FixedPreview::CreateDocument(qint32 key)
{
    Q_UNUSED(key)
    const PrintSettings s = settings();
    const bool purchase = m_kind == DocumentKind::POrder;
    const bool receipt = m_kind == DocumentKind::Receiver;
    const bool sales = !purchase && !receipt;

    PrintSettings::Font f1 = s.font(1, PrintSettings::FontUse::Printed);
    PrintSettings::Font f2 = s.font(2, PrintSettings::FontUse::Printed);
    PrintSettings::Font f2b = f2;
    f2b.bold = true;

    // The number's column differs by kind. The value is kept in DocNumberText, which finds the
    // lines below and titles the continuation pages.
    const QString number = fixedText(field(purchase ? QStringLiteral("POrdNomer")
                                                     : receipt ? QStringLiteral("ReceiverNomer") : QStringLiteral("InvNomer")));
    addText(f1, 9500, 405, number, true);
    DocNumberText = number;

    addText(f2, 9500, 885, dateText(field(QStringLiteral("Date"))), true);
    addText(f2, 1710, 3180, fixedText(field(QStringLiteral("Terms"))));
    addText(f2, 1140, 3465, fixedText(field(QStringLiteral("Notes"))));
    addText(f2, 7120, 3465, fixedText(field(QStringLiteral("Salesperson"))));
    // The address blocks hold five lines between the "Bill to:" row and the
    // rule above "Payment Terms:" (dy 3135): four at the usual 240 twips,
    // five closer together, never over the row below.
    const qint32 addressStep = std::min<qint32>(240, (3135 - 15 - 2130 - textHeight(f2)) / 4);
    // A receipt shows the vendor's invoice number, the date received and the order number where
    // the other kinds have their ship-to block.
    if (!receipt) {
        // The ship-to lines as the document stores them, all five, one
        // block under one left edge.
        const std::array<QString, 5> ship = m_document->shipTo();
        for (int i = 0; i < 5; ++i)
            addText(f2, 5235, 2130 + i * addressStep, ship[size_t(i)]);
    } else {
        addText(f2, 6105, 2130, fixedText(field(QStringLiteral("VendorInv"))));
        addText(f2, 9500, 1485, dateText(field(QStringLiteral("DateReceived"))), true);
        addText(f2, 9500, 1185, fixedText(field(QStringLiteral("POrdNomer"))), true);
    }

    const DataSource &party = m_document->party();
    if (party.hasRow()) {
        addText(f2, 7605, 3180,
                fixedText(fixedValue(party, sales ? QStringLiteral("CustomNomer") : QStringLiteral("VendorNomer"))));
        // The party by its company name, or by its full name where it has no
        // company name.
        addText(f2b, 1445, 1845, m_document->partyName());
        if (purchase)
            addText(f2, 9500, 1185, dateText(field(QStringLiteral("DateRequired"))), true);
        // The bill-to lines as the document stores them, as its e-mailed
        // page prints them. A receipt keeps none of its own and prints its
        // vendor's whole address in the same five lines; an address of four
        // lines or fewer keeps the receipt's 240 twips a line.
        const std::array<QString, 5> billTo = m_document->billTo();
        const bool fourLines = receipt && billTo[4].isEmpty();
        const qint32 billStep = fourLines ? 240 : addressStep;
        for (int i = 0; i < (fourLines ? 4 : 5); ++i)
            addText(f2, 810, 2130 + i * billStep, billTo[size_t(i)]);
    }

    const DataSource company = OpenDataSource(QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2, "
                                                        "BillingAddress3, BillingAddress4,Phone1 from Company"),
                                         {});
    if (company.hasRow()) {
        // The columns are read by position, so this order must follow the select list: name, four
        // address lines, phone.
        addText(f2b, 0, 90, fixedText(company.value(0, 0)));
        const qint32 dys[] = {375, 660, 945, 1245};
        for (int i = 0; i < 4; ++i)
            addText(f2, 15, dys[i], fixedText(company.value(0, i + 1)));
        addText(f2, 945, 1515, fixedText(company.value(0, 5)));
    }

    if (!DocNumberText.isEmpty()) {
        // Serialized documents print DescriptionS in place of Description. Purchase orders are
        // excluded because their query supplies DescriptionS as an empty text, which would blank
        // the descriptions.
        const bool serialized = !purchase && Module1::NzDouble(Module1::NzNumber(field(QStringLiteral("Serialized")))) != 0;
        // YCursor goes in by reference and comes back at the foot of the last line.
        CreateDocumentData(DocNumberText, YCursor, serialized);
    }
}

// ---- document lines ------------------------------------------------------------------------

void FixedPreview::DocDetail()
{
    const PrintSettings s = settings();
    addColumnHeads(s, 300);
    DocPageNo += 1;
    addPageLine(s, s.font(3, PrintSettings::FontUse::Printed).color);
    const bool noCode = s.isOn(0), noTax = s.isOn(1), noExt = s.isOn(2);
    addLine(0, 250, 9750, 250, 2);
    addLine(0, 650, 9750, 650, 2);
    for (qint32 dx : {1515, 5550, 6210, 7245, 8490}) {
        const bool zero = (dx == 1515 && noCode) || (dx == 5550 && noTax) || (dx == 8490 && noExt);
        addLine(dx, 250, dx, zero ? 250 : 650, 2);
    }
    YCursor = 650;
}

// Draws the lines as rows of equal height h, tracked by y0, the top of the rows on this page, and
// row, the number drawn there. A long description takes further rows. With no lines, or when the
// query fails, y stays as it was.
void FixedPreview::CreateDocumentData(const QString &number, qint32 &y, bool serialized)
{
    DataSource lines;
    try {
        lines = OpenDataSource(fixedLinesQuery(m_kind), {number});
    } catch (const std::exception &) {
        return;
    }
    if (!lines.hasRow())
        return;

    const PrintSettings s = settings();
    const PrintSettings::Font f6 = s.font(6, PrintSettings::FontUse::Printed);
    const bool noCode = s.isOn(0), noTax = s.isOn(1), noExt = s.isOn(2);
    const bool dividers = fixedSwitch(s, 5) == 0;
    const bool noRowRules = s.isOn(6);
    const bool useComments = s.isOn(10);

    // m_measure is shared with the comment blocks, which set another font, so it must be set here
    // before a description is measured.
    m_measure.setFont(f6.name, float(f6.size), f6.bold, f6.italic);
    qint32 h = 450;
    try {
        // A row is the text height plus 100 twips. If measuring fails, 450 is used.
        h = textHeight(f6) + 100;
    } catch (const std::exception &) {
        h = 450;
    }
    // Without the code column the description starts further left and gets 5500 twips of width
    // instead of 4000.
    const qint32 descX = noCode ? 75 : 1575;
    const double W = noCode ? 5500 : 4000;
    // With the row rules switched off each rule is drawn with no length. It is still appended,
    // because the wrapping below finds the row's rule by its index.
    const qint32 ruleEnd = noRowRules ? 0 : 9750;
    const qint32 bottom = PageBottom();

    const int cCode = fixedColumn(lines, QStringLiteral("ProductCode"));
    const int cDesc = fixedColumn(lines, QStringLiteral("Description"));
    const int cDescS = fixedColumn(lines, QStringLiteral("DescriptionS"));
    const int cTax = fixedColumn(lines, QStringLiteral("Taxable"));
    const int cQty = fixedColumn(lines, QStringLiteral("Quantity"));
    const int cPrice = fixedColumn(lines, QStringLiteral("UnitPrice"));
    const int cExt = fixedColumn(lines, QStringLiteral("Extention"));

    qint32 row = 0;
    // y is YCursor itself when called from CreateDocument, and DocDetail overwrites that on a page
    // break, so the running position is kept in a copy.
    qint32 y0 = y;

    // Returns an index and not a reference: the description's text is replaced after further cells
    // have been appended, and by then the list may have moved its elements.
    const auto cell = [&](qint32 dx, qint32 dy, const QString &text, bool right) -> qsizetype {
        PageText &t = addText(f6, dx, dy, text, right);
        t.Charset = f6.charset;
        return PageTexts.size() - 1;
    };
    const auto pageBreakIfFull = [&] {
        // Keeps room for this row and one more. With a top margin of 700, y0 = 4200, h = 300 and a
        // bottom of 15000, row 31 gives 14850 and stays, while row 32 gives 15150 and opens a new
        // page. Positions worked out before this call are stale after it, because y0 and row may
        // have changed.
        if (qint64(TopMargin) + y0 + 50 + qint64(row + 2) * h >= bottom) {
            DocPage += 1;
            DocDetail();
            y0 = YCursor;
            row = 0;
        }
    };
    // from and to are the upper and lower edge of one row. Continuation rows of a description need
    // their own call, or the column lines would show gaps.
    const auto rowDividers = [&](qint32 from, qint32 to) {
        if (!dividers)
            return;
        for (qint32 dx : {1515, 5550, 6210, 7245, 8490}) {
            const bool zero = (dx == 1515 && noCode) || (dx == 5550 && noTax) || (dx == 8490 && noExt);
            addLine(dx, from, dx, zero ? from : to, 1);
        }
    };
    const auto valueText = [&](qsizetype r, int c) { return fixedText(lines.value(r, c)); };
    // Cuts the head of d after position c (from 1): a carriage return and
    // line feed pair within the first n characters breaks there, else the
    // last break at or before n, else a hard cut after n.
    const auto cut = [&](QString &d, bool comma) -> QString {
        const double wd = m_measure.width(d);
        // Estimates how many characters fill 92 percent of the width from the average character
        // width. A text of 100 characters measuring 8000 against a width of 4000 gives 46. The
        // clamp keeps at least one character, so each cut shortens d.
        qsizetype n = wd > 0 ? qsizetype(std::floor(0.92 * W * double(d.size()) / wd)) : d.size();
        n = std::clamp<qsizetype>(n, 1, d.size());
        qsizetype c = 0;
        // The two marks become blanks and the cut falls between them: "red||blue" gives "red " and
        // leaves " blue".
        for (qsizetype p = 1; p <= n && p < d.size(); ++p)
            if (d[p - 1] == u'|' && d[p] == u'|') {
                d[p - 1] = u' ';
                d[p] = u' ';
                c = p;
                break;
            }
        if (c == 0) {
            c = n;
            while (c >= 1 && !fixedIsBreak(d, c, comma))
                --c;
        }
        // No break, or one at the first character, would leave a nearly empty row, so the text is
        // cut hard at n.
        if (c < 2)
            c = n;
        const QString head = d.left(c);
        d = d.mid(c);
        return head;
    };
    // Text that still holds a mark is sent through cut even when it is short, so that its line
    // breaks take effect. The quick test comes first and saves the exact measuring where it
    // already says yes.
    const auto fits = [&](const QString &d) {
        return !d.contains(u'|') && (m_measure.surelyFits(d, W) || m_measure.width(d) <= W);
    };

    for (qsizetype r = 0; r < qsizetype(lines.rows.size()); ++r) {
        try {
            pageBreakIfFull();
            const qint32 dy = y0 + 50 + row * h;
            cell(0, dy, noCode ? QString() : valueText(r, cCode), false);
            QString d = (serialized ? valueText(r, cDescS) : valueText(r, cDesc)).trimmed();
            // With switch 10 on, the item's comments replace the description, looked up by product
            // code for each line. Blank comments or an unknown code leave the description in
            // place.
            if (useComments) {
                try {
                    const DataSource item = OpenDataSource(QStringLiteral("SELECT ProductKey, ProductCode,Comments From "
                                                                     "Product WHERE ProductCode = ?"),
                                                      {valueText(r, cCode)});
                    const QString comments = fixedText(fixedValue(item, QStringLiteral("Comments")));
                    if (item.hasRow() && !comments.trimmed().isEmpty())
                        d = comments;
                } catch (const std::exception &e) {
                    // The line keeps its own description.
                    qWarning("Fixed-layout preview: the item's comments were not read: %s", e.what());
                }
            }
            // The whole text is placed first and replaced by its first piece after wrapping, so
            // the line has its description even if the wrapping fails.
            const qsizetype descCell = cell(descX, dy, d, false);
            cell(5745, dy, noTax ? QString() : valueText(r, cTax), false);
            const QVariant qty = lines.value(r, cQty);
            cell(7200, dy,
                 qty.isNull() || fixedText(qty).isEmpty() ? QString()
                                                           : FixedNumberText(Module1::NzDouble(qty), false),
                 true);
            const QVariant price = lines.value(r, cPrice);
            cell(8430, dy,
                 fixedText(price).isEmpty() ? QString()
                                            : FormatNumber(Module1::NzDouble(price), formats.PriceFormat, formats.Locale),
                 true);
            const QVariant ext = lines.value(r, cExt);
            cell(9750, dy, noExt || fixedText(ext).isEmpty() ? QString() : amountText(ext), true);
            // Raised before the rule is drawn, so y0 + row * h is now the lower edge of the row
            // just filled.
            row += 1;
            addLine(0, y0 + row * h, ruleEnd, y0 + row * h, 1);
            const qsizetype rule = PageShapes.size() - 1;
            rowDividers(y0 + (row - 1) * h, y0 + row * h);

            // Wrapping of the description.
            for (QChar &ch : d)
                if (ch.unicode() < 20)
                    ch = u'|';
            if (fits(d)) {
                PageTexts[descCell].Text = d;
                continue;
            }
            // The first row breaks at blanks and semicolons; the continuation rows below accept
            // commas too.
            PageTexts[descCell].Text = cut(d, false);
            // The width test ends the loop when the rest would print nothing.
            while (!d.isEmpty() && m_measure.width(d) > 0) {
                // A description may run over to the next page, so the test is repeated for each
                // further row.
                pageBreakIfFull();
                const qsizetype piece = cell(descX, y0 + 50 + row * h, QString(), false);
                if (fits(d)) {
                    PageTexts[piece].Text = d;
                    d.clear();
                    // The last piece fits, so the line's rule moves from below its first row to
                    // below this one. row is not yet raised, hence row + 1, and the page is set
                    // again because a break may lie between the two.
                    PageShape &moved = PageShapes[rule];
                    moved.Y1 = moved.Y2 = float(TopMargin + y0 + (row + 1) * h);
                    moved.Page = DocPage;
                } else {
                    PageTexts[piece].Text = cut(d, true);
                }
                // The dividers of the continuation row itself.
                rowDividers(y0 + row * h, y0 + (row + 1) * h);
                row += 1;
            }
        } catch (const std::exception &e) {
            // The line is left as far as it was drawn; the next line goes on.
            qWarning("Fixed-layout preview: a line was not drawn whole: %s", e.what());
        }
    }
    // Hands the foot of the last row to the footer, measured from the top margin of the page now
    // current.
    y = y0 + row * h;
}

// ---- totals and footer -------------------------------------------------------------------

void FixedPreview::CreateDocumentFooter(qint32 &y)
{
    const PrintSettings s = settings();
    PrintSettings::Font f4 = s.font(4, PrintSettings::FontUse::Printed);
    // The block is not split. With a top margin of 700 and a bottom of 15000, a y of 12360 or more
    // moves it to a new page. Setting y there also moves the totals, which are drawn from the same
    // variable.
    if (qint64(TopMargin) + y + FixedFooterHeight >= PageBottom()) {
        DocPage += 1;
        DocPageNo += 1;
        y = 300;
        addPageLine(s, f4.color);
    }
    const qint32 c = y;
    PrintSettings::Font cap = f4;
    cap.bold = true;
    // A caption that is switched off is added with empty text.
    const auto caption = [&](qint32 dx, qint32 dy, int n, const char *def, bool shown) {
        addText(cap, dx, c + dy, shown ? s.label(n, QLatin1String(def)) : QString());
    };
    caption(0, 50, 20, "Comments:", true);
    if (m_kind == DocumentKind::Receiver) {
        caption(7185, 285, 17, "Total:", !s.isOn(9));
    } else {
        const bool tax1 = !s.isOn(13), tax2 = !s.isOn(8);
        // Discount and rate captions depend on the document's values as well as on the switches;
        // CreateDocumentTotals tests the same fields for the figures beside them.
        caption(4800, 50, 11, "Discount %:", !fixedReadsAsZero(field(QStringLiteral("DiscountProc"))));
        caption(7185, 50, 12, "Discount:", !fixedReadsAsZero(field(QStringLiteral("Discount"))));
        caption(7185, 285, 13, "Sub Total:", true);
        caption(7185, 520, 14, "Shipping:", !s.isOn(14));
        // Label 32 is also the head of the tax column, so a changed text shows in both places.
        caption(7185, 755, 32, "Tax:", tax1);
        caption(4800, 755, 15, "Tax Rate %:", tax1 && !fixedReadsAsZero(field(QStringLiteral("TaxRate"))));
        caption(7185, 990, 23, "Tax2:", tax2);
        caption(4800, 990, 24, "Tax2 Rate %:", tax2 && !fixedReadsAsZero(field(QStringLiteral("TaxRate2"))));
        caption(7185, 1225, 17, "Total:", !s.isOn(9));
        caption(7000, 1460, 19, "Paid Amount:", !s.isOn(3));
        caption(7000, 1695, 18, "Balance Due:", !s.isOn(4));
    }
    addLine(0, c, 9750, c, 2);
    addLine(7000, c + FixedFooterHeight, 9750, c + FixedFooterHeight, 2);
}

void FixedPreview::CreateDocumentTotals(qint32 &y)
{
    const PrintSettings s = settings();
    // The same start the footer used, so each dy here matches a caption's dy there.
    const qint32 c = y;
    const PrintSettings::Font f4 = s.font(4, PrintSettings::FontUse::Printed);
    const PrintSettings::Font f5 = s.font(5, PrintSettings::FontUse::Printed);

    // Comments.
    QString text = fixedText(field(QStringLiteral("Comments")));
    // Control characters below code 20, carriage return and line feed among them, become marks,
    // and a pair of marks is a line break below.
    for (QChar &ch : text)
        if (ch.unicode() < 20)
            ch = u'|';
    m_measure.setFont(f5.name.trimmed(), float(f5.size), f5.bold, false);
    const qint32 H = textHeight(f5);
    qint32 depth = 0;
    if (!text.contains(u'|') && m_measure.width(text) <= 4400) {
        addText(f5, 0, c + 450, text);
    } else {
        const qint32 L = H + 60;
        const double al = std::round(m_measure.width(QStringLiteral("Al")));
        // At least two characters a line, so that every cut makes progress.
        const qsizetype n = std::max<qsizetype>(al > 0 ? qsizetype(8800 / al) : 2, 2);
        qint32 k = 1;
        // Runs on for a short rest too while it holds a mark, so that line breaks near the end are
        // kept.
        while (text.size() > n || text.contains(u'|')) {
            qsizetype cutAt = 0;
            for (qsizetype p = 1; p <= n && p < text.size(); ++p)
                if (text[p - 1] == u'|' && text[p] == u'|') {
                    text[p - 1] = u' ';
                    text[p] = u' ';
                    cutAt = p;
                    break;
                }
            if (cutAt == 0)
                cutAt = fixedCommentCut(text, n);
            addText(f5, 0, c + k * L, text.left(cutAt));
            text = text.mid(cutAt);
            ++k;
        }
        addText(f5, 0, c + k * L, text);
        // Counts one line more than was drawn, which leaves space above the closing rule.
        depth = (k + 1) * L;
    }

    // Amounts.
    const auto amount = [&](qint32 dx, qint32 dy, const QString &t, bool shown) {
        addText(f4, dx, c + dy, shown ? t : QString(), true);
    };
    // A null column prints as blank here, where amountText alone would print a zero.
    const auto stored = [&](const char *name) {
        const QVariant v = field(QLatin1String(name));
        return v.isNull() ? QString() : amountText(v);
    };
    if (m_kind == DocumentKind::Receiver) {
        amount(9750, 285, stored("Total"), true);
    } else {
        const QVariant discProc = field(QStringLiteral("DiscountProc"));
        const QVariant disc = field(QStringLiteral("Discount"));
        const QVariant rate = field(QStringLiteral("TaxRate"));
        const QVariant rate2 = field(QStringLiteral("TaxRate2"));
        const bool tax1 = !s.isOn(13), tax2 = !s.isOn(8);
        // Three fixed decimals without grouping: 8.25 prints as "8.250 %". The discount percentage
        // below keeps just the digits it has.
        const auto rateText = [&](const QVariant &v) {
            return FormatNumber(Module1::NzDouble(Module1::NzNumber(v)), QStringLiteral("0.000"), formats.Locale)
                + QStringLiteral(" %");
        };
        amount(7000, 50,
               FixedNumberText(Module1::NzDouble(Module1::NzNumber(discProc))) + QStringLiteral(" %"),
               !fixedReadsAsZero(discProc));
        amount(9750, 50, amountText(disc), !fixedReadsAsZero(disc));
        amount(9750, 285, stored("Subtotal"), true);
        amount(9750, 520, stored("Shipping"), !s.isOn(14));
        amount(9750, 755, stored("Tax"), tax1);
        amount(7000, 755, rateText(rate), tax1 && !fixedReadsAsZero(rate));
        amount(9750, 990, stored("Tax2"), tax2);
        amount(7000, 990, rateText(rate2), tax2 && !fixedReadsAsZero(rate2));
        amount(9750, 1225, stored("Total"), !s.isOn(9));
        amount(9750, 1460, amountText(fixedValue(PaidRow, QStringLiteral("Paid"))), !s.isOn(3));
        amount(9750, 1695, stored("BalanceDue"), !s.isOn(4));
    }

    // Long comments push the closing rule down. With a line pitch of 290, seven lines give a depth
    // of 2320, which is above 1940, so the rule is drawn at 2520.
    const qint32 b = depth > FixedFooterHeight ? depth + 200 : FixedFooterHeight;
    addLine(0, c + b, 9750, c + b, 2);
}

// ---- payment receipts ------------------------------------------------------------------

void FixedPreview::addPaymentHeads(const PrintSettings &s, qint32 headDy, qint32 top, qint32 bottom)
{
    PrintSettings::Font f3 = s.font(3, PrintSettings::FontUse::Printed);
    f3.bold = true;
    const bool noDoc = s.isOn(0), noDate = s.isOn(4), noBalance = s.isOn(1), noNotes = s.isOn(2);
    addText(f3, 100, headDy, noDoc ? QString() : s.label(30, QStringLiteral("Document")));
    addText(f3, 2200, headDy, noDoc ? QString() : s.label(31, QStringLiteral("Number")), true);
    addText(f3, 2310, headDy, noDate ? QString() : s.label(32, QStringLiteral("Date")));
    addText(f3, 3720, headDy, noBalance ? QString() : s.label(33, QStringLiteral("Balance Due")));
    addText(f3, 5235, headDy, s.label(34, QStringLiteral("Applied Amount")));
    addText(f3, 7440, headDy, noNotes ? QString() : s.label(35, QStringLiteral("Notes")));
    addLine(0, top, 9600, top, 2);
    addLine(0, bottom, 9600, bottom, 2);
    const std::pair<qint32, bool> dividers[] = {{2250, noDoc}, {3630, noDate}, {5160, noBalance}, {6855, noNotes}};
    for (const auto &[dx, left] : dividers)
        if (!left)
            addLine(dx, top, dx, bottom, 2);
}

void FixedPreview::CreatePayment()
{
    const PrintSettings s = settings();
    const bool customer = m_kind == DocumentKind::Payment;
    const QVariant partyKey = field(QStringLiteral("Customer"));
    // Both queries deliver the account number as CustomNomer, so the code below does not care
    // which party it is. The payment row names its party in Customer for vendors as well, and a
    // null key is looked up as 0.
    const DataSource party = OpenDataSource(
        (customer ? QStringLiteral("select CustomNomer,CompanyName,Phone1,Fax,")
                  : QStringLiteral("select VendorNomer as CustomNomer,CompanyName,Phone1,Fax,"))
            + PartyAddress::billingColumns() + QLatin1Char(',') + TemplateQueries::PartyNameColumn()
            + (customer ? QStringLiteral(" from Customer where CustomerKey = ?")
                        : QStringLiteral(" from Vendor where VendorKey = ?")),
        {partyKey.isNull() ? QVariant(0) : partyKey});
    const auto partyText = [&](const QString &name) { return fixedText(fixedValue(party, name)); };

    if (fixedSwitch(s, 7) == 0)
        addLogo();

    const PrintSettings::Font f1 = s.font(1, PrintSettings::FontUse::Printed);
    const PrintSettings::Font f2 = s.font(2, PrintSettings::FontUse::Printed);
    PrintSettings::Font bold = f2, plain = f2;
    bold.bold = true;
    plain.bold = false;

    addText(f1, 8000, 405, s.label(6, pbRegim), true);
    // Set before any detail row is drawn, since the continuation pages print it and the details
    // are selected by it.
    DocNumberText = fixedText(field(QStringLiteral("PaymentNomer")));
    addText(f1, 9510, 405, DocNumberText, true);
    addText(bold, 8000, 885, s.label(3, QStringLiteral("Date:")), true);
    addText(f2, 9510, 885, dateText(field(QStringLiteral("Date"))), true);
    addText(bold, 8000, 1275, s.label(2, QStringLiteral("Date Paid:")), true);
    addText(f2, 9510, 1275, dateText(field(QStringLiteral("DatePaid"))), true);
    addText(bold, 30, 1260, QStringLiteral("Phone:"));
    addText(bold, 30, 1725, s.label(0, QStringLiteral("Customer:")));
    // The party by its company name, or by its full name where it has none.
    addText(bold, 1215, 1725, partyText(QStringLiteral("PartyName")));
    addText(bold, 30, 1980, QStringLiteral("Bill to:"));
    // The party's whole address, city, state, postal code and country
    // included, in the lines an invoice prints it in. Four lines keep their
    // 240 twips; a fifth shares the room down to the party's phone row, each
    // line an em high.
    const PartyAddress::Lines address =
        PartyAddress::billingLines([&](const QString &column) { return fixedValue(party, column); });
    const bool fifth = !address[4].trimmed().isEmpty();
    // A font size in points times 20 is its em in twips. At 10 points the step is (945 − 200) / 4
    // = 186, so the fifth line starts at 2724 and ends at 2924, just above the phone row at 2925.
    const qint32 addressStep = fifth ? std::min<qint32>(240, (2925 - 1980 - qint32(std::lround(plain.size * 20))) / 4) : 240;
    for (int i = 0; i < (fifth ? 5 : 4); ++i)
        addText(plain, 795, 1980 + i * addressStep, address[size_t(i)]);
    addText(bold, 30, 2925, QStringLiteral("Phone:"));
    addText(plain, 795, 2925, partyText(QStringLiteral("Phone1")));
    addText(bold, 7125, 1995, QStringLiteral("Account Number:"), true);
    addText(plain, 8500, 1995, partyText(QStringLiteral("CustomNomer")), true);
    addText(bold, 7125, 2265, s.label(4, QStringLiteral("Kind of payment:")), true);
    // The kind of payment the row keeps, else the payment method's name.
    addText(f2, 7170, 2265, PaymentKindText(field(QStringLiteral("PaymentKind")), field(QStringLiteral("PaymentMethod"))));
    addText(bold, 7125, 2535, s.label(18, QStringLiteral("Paid Amount:")), true);
    addText(f2, 8500, 2535, amountText(field(QStringLiteral("PaidAmount"))), true);
    addText(bold, 30, 3195, s.label(9, QStringLiteral("Reference:")));
    addText(f2, 2000, 3195, fixedText(field(QStringLiteral("CreditCard"))));
    addText(bold, 30, 3435, QStringLiteral("Payment Application:"));

    addLine(0, 1650, 9600, 1650, 2);
    addLine(0, 3180, 9600, 3180, 2);

    const DataSource company = OpenDataSource(QStringLiteral("select CompanyName,BillingAddress1,BillingAddress2, "
                                                        "BillingAddress3, BillingAddress4,Phone1 from Company"),
                                         {});
    if (company.hasRow()) {
        PrintSettings::Font name = f2;
        name.bold = true;
        addText(name, 0, 60, fixedText(company.value(0, 0)));
        for (int i = 0; i < 4; ++i)
            addText(f2, 15, 300 + i * 240, fixedText(company.value(0, i + 1)));
        addText(f2, 1000, 1260, fixedText(company.value(0, 5)));
    }

    addPaymentHeads(s, 3740, 3690, 4090);
    YCursor = 4090;
    if (!DocNumberText.isEmpty())
        CreatePaymentData(DocNumberText, YCursor);
}

// The continuation head for payment rows, as DocDetail is for document lines: the caller raises
// DocPage first and reads YCursor afterwards.
void FixedPreview::PayDetail()
{
    const PrintSettings s = settings();
    DocPageNo += 1;
    addPaymentHeads(s, 300, 250, 650);
    addPageLine(s, s.font(3, PrintSettings::FontUse::Printed).color);
    YCursor = 650;
}

void FixedPreview::CreatePaymentData(const QString &number, qint32 &y)
{
    const QString sql = QStringLiteral("SELECT PayDetKey,PaymentNomer,InvKey,Payment, InvNomer, Date, BalanceDue, "
                                       "PaidAmount,Notes, PaidAmount as OldPaid FROM ")
        + (m_kind == DocumentKind::Payment ? QStringLiteral("PaymentDetail") : QStringLiteral("PaymentDetailVen"))
        + QStringLiteral(" where PaymentNomer = ? ORDER BY PayDetKey");
    // A failing query is not caught here. It ends the CreatePayment step in renderKey with YCursor
    // still below the column heads, and the footer is drawn from there.
    const DataSource rows = OpenDataSource(sql, {number});
    if (!rows.hasRow())
        return;

    const PrintSettings s = settings();
    const PrintSettings::Font f6 = s.font(6, PrintSettings::FontUse::Printed);
    const bool noDoc = s.isOn(0), noDate = s.isOn(4), noBalance = s.isOn(1), noNotes = s.isOn(2);
    const bool dividers = fixedSwitch(s, 5) == 0;
    const qint32 ruleEnd = s.isOn(6) ? 0 : 9600;
    const qint32 R = textHeight(f6) + 100;
    const qint32 bottom = PageBottom();

    const int cKind = fixedColumn(rows, QStringLiteral("Payment"));
    const int cNumber = fixedColumn(rows, QStringLiteral("InvNomer"));
    const int cDate = fixedColumn(rows, QStringLiteral("Date"));
    const int cBalance = fixedColumn(rows, QStringLiteral("BalanceDue"));
    const int cPaid = fixedColumn(rows, QStringLiteral("PaidAmount"));
    const int cNotes = fixedColumn(rows, QStringLiteral("Notes"));

    qint32 c = y;
    qint32 k = 0;
    for (qsizetype r = 0; r < qsizetype(rows.rows.size()); ++r) {
        // The same test as for document lines: room for this row and one more, with c and k
        // starting again on a new page. dy must therefore be worked out after it.
        if (qint64(TopMargin) + c + 50 + qint64(k + 2) * R >= bottom) {
            DocPage += 1;
            PayDetail();
            c = YCursor;
            k = 0;
        }
        const qint32 dy = c + 50 + k * R;
        addText(f6, 0, dy, noDoc ? QString() : fixedText(rows.value(r, cKind)));
        addText(f6, 2200, dy, noDoc ? QString() : fixedText(rows.value(r, cNumber)), true);
        addText(f6, 3465, dy, noDate ? QString() : dateText(rows.value(r, cDate)), true);
        addText(f6, 5055, dy, noBalance ? QString() : amountText(rows.value(r, cBalance)), true);
        addText(f6, 6780, dy, amountText(rows.value(r, cPaid)), true);
        addText(f6, 7000, dy, noNotes ? QString() : fixedText(rows.value(r, cNotes)));
        // From here k counts this row too, so the rule falls on its lower edge and the dividers
        // start one row higher.
        k += 1;
        addLine(0, c + k * R, ruleEnd, c + k * R, 1);
        if (dividers) {
            const std::pair<qint32, bool> at[] = {{2250, noDoc}, {3630, noDate}, {5160, noBalance}, {6855, noNotes}};
            for (const auto &[dx, zero] : at)
                addLine(dx, c + (k - 1) * R, dx, zero ? c + (k - 1) * R : c + k * R, 1);
        }
    }
    y = c + k * R;
}

void FixedPreview::CreatePaymentFooter(qint32 &y)
{
    const PrintSettings s = settings();
    const PrintSettings::Font f4 = s.font(4, PrintSettings::FontUse::Printed);
    const PrintSettings::Font f5 = s.font(5, PrintSettings::FontUse::Printed);
    // Tests for the same block height as the document footer. y is YCursor, so the move to the new
    // page holds for whatever is drawn from it later.
    if (qint64(TopMargin) + y + FixedFooterHeight >= PageBottom()) {
        DocPage += 1;
        DocPageNo += 1;
        y = 300;
        addPageLine(s, f4.color);
    }
    const qint32 c = y;

    // Comments, control characters and all.
    QString text = fixedText(field(QStringLiteral("Comments")));
    m_measure.setFont(f5.name.trimmed(), float(f5.size), f5.bold, false);
    const qint32 L = textHeight(f5) + 60;
    const double W = m_measure.width(text);
    qint32 N = 0;
    // An empty text has no width and ends up here as well, so the division below cannot meet a
    // zero.
    if (W <= 3300) {
        addText(f5, 0, c + 450, text);
    } else {
        // At least two characters a line, so that every cut makes progress.
        const qsizetype n = std::max<qsizetype>(qsizetype(double(text.size()) * 3300 / W), 2);
        N = 1;
        while (text.size() > n) {
            const qsizetype cutAt = fixedCommentCut(text, n);
            addText(f5, 0, c + N * L, text.left(cutAt));
            text = text.mid(cutAt);
            ++N;
        }
        // The last piece is shown wherever it stands: the bottom rule makes
        // room for it.
        addText(f5, 0, c + N * L, text);
    }

    PrintSettings::Font cap = f4;
    cap.bold = true;
    addText(cap, 0, c + 50, s.label(20, QStringLiteral("Comments:")));
    addText(cap, 4000, c + 50, s.label(17, QStringLiteral("Total:")));
    addText(f4, 6780, c + 50, amountText(field(QStringLiteral("Total"))), true);
    // The deposit is left out as a whole, caption and figure, when switch 3 is set.
    if (fixedSwitch(s, 3) == 0) {
        addText(cap, 4000, c + 405, s.label(19, QStringLiteral("Deposit:")));
        addText(f4, 6780, c + 405, amountText(field(QStringLiteral("Deposit"))), true);
    }
    // N is the number of comment lines, or 0 for a text that fitted on one. At a line pitch of
    // 290, three lines stay within the usual 1000, while four need 1160 and put the closing rule
    // at 1450.
    const qint32 b = N * L > 1000 ? (N + 1) * L : 1000;
    addLine(0, c, 9600, c, 2);
    addLine(0, c + b, 9600, c + b, 2);
}

}
