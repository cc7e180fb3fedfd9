#pragma once

#include "rendering/FieldValues.h"
#include "rendering/LayoutLines.h"
#include "rendering/PageModel.h"
#include "rendering/TextMeasure.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Rendering {

// The rows of one data source of a document (its record, party, company,
// payments or lines), read whole when it is opened. A closed source has no
// columns and no rows; a source opened on a query that found nothing has
// columns and no rows.
struct DataSource
{
    bool open = false;
    QStringList names;
    std::vector<QVariantList> rows;

    bool hasRow() const { return open && !rows.empty(); }
    // The column of that name (trimmed, case as written), or -1.
    int column(const QString &name) const;
    // The value of a column at a row; Null for a missing column or row.
    QVariant value(qsizetype row, int column) const;
    QVariant value(qsizetype row, const QString &name) const { return value(row, column(name)); }
    void close() { *this = DataSource(); }

private:
    mutable QHash<QString, int> m_columns; // look-ups already made
};

// The whole result of a query on the shared connection (static, read-only),
// with the column names trimmed.
DataSource OpenDataSource(const QString &sql, const QVariantList &params);

// The layout of documents from their print layout text into the page model:
// the logic of the template preview window, without the window. A caller sets
// the public members (the kind, the print keys and, as needed, the period and
// the label options), calls Form_Load, and then paints, prints or exports the
// page lists (PageTexts, PagePictures, PageShapes, PageBarcodes) from page 1
// to PageCount.
//
// Each key's record is read with the query of its kind, laid out with the
// layout text of the record's own template (or the first template of its
// kind) and placed by the band renderers: the head band, the item head, the
// item band once per line row, the footer band; labels of items in rows and
// columns, address labels one per page. Pages run on across all documents of
// one run.
//
// Messages (a missing template, a band that fails) go through the program's
// message boxes (platform/Dialogs.h).
class TemplatePreview : public PageLists, public PageState
{
public:
    TemplatePreview();

    // ---- inputs, set before Form_Load -------------------------------------
    QString pbRegim;           // the document kind: "Invoice", "Order", "Payment", "Product" ...
    bool pbPrint = false;      // print as soon as loading ends (the window does it)
    bool pbFastPrint = false;  // with pbPrint: on the current printer, without showing anything
    bool pbPrintWithoutPreview = false;
    QString pbDateFrom, pbDateTo; // statement period as date texts
    qint32 pbKey = 0;          // replaced by each record's own TemplateKey
    bool ShowQty = false;      // item labels show each item's own quantity
    bool pbPrinted = false;    // set by printing
    qint32 povt = 0;           // 5 once printed without preview
    bool WholeDoc = false;     // "Fill whole page": footer at the page bottom
    // False after loading labels (kinds "Product", "CustomerLabel",
    // "VendorLabel"): the window hides its JPEG export command then.
    bool JpegExportVisible = true;
    qint32 prOrientation = 1;  // 1 portrait, 2 landscape

    // The print keys of the run, index 0 first: record keys, their document
    // numbers (for messages) and label counts. The caller copies the shared
    // print-key arrays here.
    QList<qint32> PrintKeys;
    QStringList PrintNumbers;
    QList<double> PrintQuantities;

    // The logo picture of the run (Logo of section InventoryMain), loaded by
    // Form_Load; empty when it cannot be loaded.
    std::shared_ptr<const QImage> Picture1;

    // ---- what the window provides -------------------------------------------
    // The printable width and height of the printer page in twips for an
    // orientation (1 portrait, 2 landscape). Without it: an A4 sheet.
    std::function<QSizeF(int orientation)> printerPage;
    // The label print options dialog (kind "Product"): false when cancelled.
    // Without it the options of section LabelPrint are taken as they stand.
    std::function<bool()> labelPrintOptions;
    // The statement routines of kinds "Customer" and "Vendor", in the order
    // they run; each appends to the page lists. Without them such statements
    // place nothing.
    struct StatementRoutines
    {
        std::function<void(TemplatePreview &, qint32 key)> CreateStatement;
        std::function<void(TemplatePreview &, qint32 customerKey, float y)> CreateStatementInvoices;
        std::function<void(TemplatePreview &, qint32 customerKey, float y)> CreateStatementPayments;
        std::function<void(TemplatePreview &, float y)> CreateStatementFooter;
    } statementRoutines;
    // The present time of "aTimeNow" fields (tests pin it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Number formats and regional conventions of field values; Form_Load takes
    // the formats from the connection's number formats when they are set.
    ValueFormats formats;

    // ---- routines ------------------------------------------------------------
    // Renders every key (clears the lists first). Errors end the loading with
    // a message titled "Preview load"; pages rendered so far stay.
    void Form_Load();

    QString FormatValue(const QVariant &value, const QString &formatName) const;
    // Lays a text into the box of PageTexts[index] (filled, Text empty): the
    // text itself when it fits on one line, else one appended record per line,
    // lines 30 × FontSize twips apart, moved to the next page past the page
    // bottom unless keepOnPage is set.
    void WrapText(qsizetype index, QString text, bool keepOnPage);

    // The band renderers, for the document whose sources are open.
    void CreateInvoiceHead(const QString &layoutText);
    void CreateInvoiceItemHead(qint32 top, qint32 page, const QString &layoutText);
    void CreateInvoiceItems(const QString &numberText, const QString &layoutText);
    void CreateInvoiceFooter(const QString &layoutText);
    void CreateLabels(const QString &layoutText, float labelHeight, float labelWidth, qint32 count,
                      qint32 onePerPage, double quantity);

    // The data sources of the record being rendered.
    DataSource DocumentSource, CompanySource, PartySource, PaymentsSource, LineSource;
    // The document being rendered, read once for all its bands.
    std::shared_ptr<class DocumentReader> m_document;

private:
    // How the band placing an element treats positions, pages and contents.
    enum class BandMode { Head, ItemHead, Item, Footer, Label };
    struct Placement
    {
        BandMode mode = BandMode::Head;
        qint32 top = 0;   // added to every element's top (margins included)
        qint32 left = 0;  // added to every element's left
        qint32 page = 0;  // the band's page (P or F)
        qsizetype row = 0; // the line row (item band)
        double labelQuantity = 0;
    };

    void renderRecord(qsizetype i);
    void releaseSources();
    void placeElement(const ElementLine &e, const Placement &at);
    void placeText(const ElementLine &e, const Placement &at);
    void placeShape(const ElementLine &e, const Placement &at);
    void placePicture(const ElementLine &e, const Placement &at);
    void placeBarcode(const ElementLine &e, const Placement &at);
    void appendLabelIfOpened(bool opened, qint32 page);
    const DataSource *sourceOf(QChar prefix) const;
    QVariant sourceValue(const QString &dataSource, bool *found) const;
    std::shared_ptr<const QImage> loadPictureFile(const QString &path, QString *filePath) const;
    std::shared_ptr<const QImage> loadStoredPicture(qint64 key) const;
    DataSource openSource(const QString &sql, const QVariantList &params) const;
    void readBandSizes(const LayoutLines &lines);
    void showBandError(const QString &description, const QString &title = {}, int icon = 0) const;
    void writeTrace(const QString &text) const;
    double customerBalanceAtDate(qint64 customerKey, const QString &date, bool inclusive) const;

    TextMeasure m_measure;
    qint32 m_rowHeight = 0;          // height of the line row being placed
    qint32 m_printOne = 1;           // section LabelPrint, read at load
    qint32 m_printForEach = 1;
    qint32 m_labelQuantity = 1;
    bool m_labelPagePending = false; // the next sheet label starts a new page
    std::unique_ptr<LayoutLines> m_lines; // the layout of the document being rendered
    QString m_linesText;
    const LayoutLines &linesOf(const QString &layoutText);
};

}
