#pragma once

#include "core/DocumentKind.h"
#include "rendering/FieldValues.h"
#include "rendering/PageModel.h"
#include "rendering/TemplatePreview.h"
#include "rendering/TextMeasure.h"
#include "statements/PrintSettings.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace Rendering {

// The fixed-layout preview without its window: sales orders, invoices,
// purchase orders, item receipts and customer and vendor payments laid out in
// their built-in arrangement into the page model. A caller sets pbRegim and
// the print keys, calls Form_Load, and then paints, prints or exports the
// lists PageTexts, PagePictures and PageShapes from page 1 to PageCount (this
// preview has no barcodes).
//
// Captions, switches and fonts come from the kind's section of Kestrova.ini,
// read through PrintSettings; a missing key gives the layout's default, a key
// that holds a blank prints a blank.
//
// Geometry: every position is an offset in twips from the top-left margin
// corner (both margins 700). A right-aligned text (Alignment 1) ends at its
// Left; every other text starts there. Lines are plain black lines of width 2
// (frames, head rules) or 1 (row rules and dividers).
class FixedPreview : public PageLists, public PageState
{
public:
    FixedPreview();

    // ---- inputs, set before Form_Load -------------------------------------
    // "Order", "Invoice", "POrder", "Receiver", "Payment", "PaymentVen",
    // "Customer", "Vendor" or "Label"; also the settings section.
    QString pbRegim;
    bool pbPrint = false;          // print at the first activation (the window does it)
    QString pbDateFrom, pbDateTo;  // statement period, for the statement routines
    QList<qint32> PrintKeys;       // one document per key, index 0 first

    // The paper size in twips (the whole sheet, not the printable area).
    // Without it: an A4 sheet.
    std::function<QSizeF()> printerPaper;
    // Number formats and regional conventions; Form_Load takes the
    // connection's formats when they are not set.
    ValueFormats formats;

    // Replacements for the statement routines of kinds "Customer" and
    // "Vendor"; each appends to the page lists. A routine left empty is the
    // built-in one (CreateStatement ...).
    struct StatementRoutines
    {
        std::function<void(FixedPreview &, qint32 key)> CreateStatement;
        std::function<void(FixedPreview &, qint32 customerKey, qint32 y)> CreateStatementInvoices;
        std::function<void(FixedPreview &, qint32 customerKey, qint32 y)> CreateStatementPayments;
        std::function<void(FixedPreview &, qint32 y)> CreateStatementFooter;
    } statementRoutines;
    // The label sheet of kind "Label", drawn by the window straight onto its
    // surface.
    std::function<void(FixedPreview &)> labelSheet;

    // ---- results -------------------------------------------------------------
    std::shared_ptr<const QImage> Picture1;  // the logo; empty when it cannot be loaded
    bool FirstActivation = true;
    bool EmailVisible = true;       // kind "Label" hides the e-mail and HTML export commands
    bool HtmlExportVisible = true;

    // The row of the kind's header query for the key being rendered, and the
    // paid row, open around the totals.
    DataSource HeaderRow, PaidRow;
    // The document being rendered (document kinds), read once for its head,
    // party, address lines and paid amount.
    std::shared_ptr<class DocumentReader> m_document;

    // ---- routines ------------------------------------------------------------
    // Renders every key into fresh lists; PageCount is DocPage at the end.
    // A key without a row keeps its (empty) page. A renderer that fails stops
    // for that key; the next renderer and the next key go on.
    void Form_Load();
    // Whether this preview has a layout of its own for the kind; a kind it
    // has none for (estimates, sales receipts, work orders, transfers …) is
    // laid out by its layout template instead.
    static bool laysOut(const QString &kind);

    // Documents: header captions and rules, header values (then the lines),
    // the lines, the head of a continuation page, the footer's captions and
    // rules, its comments and amounts.
    void CreateDocumentHead();
    void CreateDocument(qint32 key);
    void CreateDocumentData(const QString &number, qint32 &y, bool serialized);
    void DocDetail();
    void CreateDocumentFooter(qint32 &y);
    void CreateDocumentTotals(qint32 &y);

    // Payment receipts: header and column heads (then the rows), the rows of
    // the applied documents, the head of a continuation page, the footer.
    void CreatePayment();
    void CreatePaymentData(const QString &number, qint32 &y);
    void PayDetail();
    void CreatePaymentFooter(qint32 &y);

    // Statements of the kinds "Customer" and "Vendor" for the period
    // pbDateFrom .. pbDateTo (mm/dd/yy texts), used where statementRoutines
    // leaves a routine empty: the header with the two balances (YCursor 3800
    // after it), the document list and its totals, the payment list and its
    // totals, the footer; the heads of continuation pages.
    void CreateStatement(qint32 key);
    void CreateStatementInvoices(qint32 key, qint32 y);
    void CreateStatementPayments(qint32 key, qint32 y);
    void CreateStatementFooter(qint32 y);
    void CreateStatementInvoiceHeads();
    void CreateStatementPaymentHeads(qint32 p);

    // A number as text: a blank before it when it is 0 or more, "." as the
    // decimal point, no group separators, no zero before the point of a
    // value between −1 and 1 (0.5 gives " .5"). withSign false leaves out the
    // blank.
    static QString FixedNumberText(double value, bool withSign = true);

private:
    // The kind of pbRegim, taken at Form_Load (none for the statements and labels).
    std::optional<DocumentKind> m_kind;
    void renderKey(qint32 key);
    PrintSettings settings() const { return PrintSettings(pbRegim); }
    PageText &addText(const PrintSettings::Font &f, qint32 dx, qint32 dy, const QString &text, bool right = false);
    void addLogo();
    void addLine(qint32 dx1, qint32 dy1, qint32 dx2, qint32 dy2, float width);
    void addPageLine(const PrintSettings &s, qint32 color);
    void addColumnHeads(const PrintSettings &s, qint32 headDy);
    void addPaymentHeads(const PrintSettings &s, qint32 headDy, qint32 top, qint32 bottom);
    qint32 textHeight(const PrintSettings::Font &f);
    QString amountText(const QVariant &v) const;
    QString dateText(const QVariant &v) const;
    QVariant field(const QString &name) const;

    // One row of a statement list, with what stays the same for every row of
    // the list (read from the settings once per list).
    struct StatementRow
    {
        std::array<QString, 6> cells;  // date, number, comment, total, paid, balance or deposit
        PrintSettings::Font font;      // group 6
        bool noNumber = false, noComment = false, noPaid = false;
        bool noColumns = false, noRows = false;
        qint32 secondLineLeft = 2500;  // where a wrapped comment continues
    };
    static StatementRow statementRowOf(const PrintSettings &s, bool noNumber, bool noComment, bool noPaid);
    qint32 addStatementRow(const StatementRow &row, qint32 y, qint32 n, qint32 h);
    void addStatementPageLabel(const PrintSettings &s, qint32 color, const QString &prefix);
    QString statementDateText(const QString &period) const;
    qint32 measuredWidth(const PrintSettings::Font &f, const QString &text);

    TextMeasure m_measure;
};

}
