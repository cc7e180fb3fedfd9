/*
 * Decides caption, width, alignment, format and visibility of the columns of a document list.
 * rules gives each field its settings from its name, the kind of document and the rule set, and
 * applyOptions then changes visibility and captions by the saved screen template that readOptions
 * fetches. The tests in rules run from top to bottom and are not exclusive, so a later match
 * overwrites an earlier one and their order matters. applyOptions works by position, which ties it
 * to the order of the fields.
 */
#include "lists/ListColumns.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"

namespace ListColumns {

namespace {

void money(Column &c)
{
    c.alignment = Qt::AlignRight;
    c.format = RecordsetModel::Amount;
}

}

QList<Column> rules(RuleSet set, const QString &regim, const QString &partyWord, const QStringList &fields)
{
    const bool full = set == RuleSet::FullLoad;
    // For a name that is no known kind the optional is empty. The comparisons below are then false
    // and a number column falls back to regim plus " #".
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    QList<Column> cols;
    for (const QString &f : fields) {
        Column c;
        c.caption = f;
        c.widthTwips = 1000;  // the grid's default width
        auto is = [&](const char *s) { return f == QLatin1String(s); };
        auto has = [&](const char *s) { return f.contains(QLatin1String(s)); };
        // KeyCode also contains Key but stays out of this test, because it is shown further down
        // under the caption Group. A field such as CustomerKey gets the caption Key and is hidden.
        if (has("Key") && !is("KeyCode")) {
            c.widthTwips = full ? 0 : 200;
            c.caption = QStringLiteral("Key");
            c.hidden = true;
        }
        // Nothing later in this function sets hidden back to false. DateEdit and SubTotal still
        // pass the Date and Total tests below and get a caption, yet stay hidden.
        if (has("Tax") || is("Discount") || is("DateEdit") || is("UserName") || is("SubTotal") || is("Shipping")
            || is("Customer"))
            c.hidden = true;
        if (has("Nomer")) {
            c.widthTwips = 900;
            if (documentKind == DocumentKind::PaymentVen)
                c.caption = QStringLiteral("Payment #");
            else if (documentKind == DocumentKind::SaleReceipt)
                c.caption = QStringLiteral("Receipt #");
            else if (documentKind == DocumentKind::CustomerRMA && full)
                c.caption = QStringLiteral("RMA #");
            else
                c.caption = regim + QStringLiteral(" #");
            // Must follow the general caption above, since CustomNomer also contains Nomer and
            // would otherwise read "Invoice #" when regim is Invoice.
            if (is("CustomNomer"))
                c.caption = documentKind == DocumentKind::POrder || documentKind == DocumentKind::Receiver ? QStringLiteral("Vendor")
                                                                                                  : QStringLiteral("Customer");
            if (is("VendorNomer"))
                c.caption = QStringLiteral("Vendor");
        }
        if (is("TxnType"))
            c.hidden = true;
        if (is("OrdNomer")) {
            c.widthTwips = 900;
            c.caption = QStringLiteral("Order #");
        }
        if (has("Name") || has("Descrip")) {
            if (is("FullName")) {
                c.widthTwips = 1500;
                c.caption = partyWord;
            } else if (is("CompanyName")) {
                c.widthTwips = 1500;
                c.caption = QStringLiteral("Company Name");
            } else if (is("StatusName")) {
                c.widthTwips = 800;
                c.caption = QStringLiteral("Status");
            } else {
                c.widthTwips = 1500;
                c.caption = full ? partyWord : partyWord + QStringLiteral(" Description");
            }
        }
        if (full && documentKind == DocumentKind::WorkOrder && has("Descrip"))
            c.caption = QStringLiteral("Description");
        if (has("Date")) {
            c.widthTwips = 900;
            c.format = RecordsetModel::Date;
            // The sales orders' ship date gets a caption of its own beside their date.
            c.caption = is("DateRequired") ? QStringLiteral("Date Req.")
                        : is("DatePaid")   ? QStringLiteral("DatePaid")
                        : is("Ship_Date")  ? QStringLiteral("Ship Date")
                                           : QStringLiteral("Date");
        }
        if (has("VendorInv")) {
            c.widthTwips = 1000;
            c.caption = full ? QStringLiteral("Vendor.Inv") : QStringLiteral("Vend.Bill");
        }
        if (has("Source")) {
            c.widthTwips = 1800;
            c.caption = QStringLiteral("From Location");
        }
        if (has("Destination")) {
            c.widthTwips = 1800;
            c.caption = QStringLiteral("To Location");
        }
        if (has("Price") || has("Cost")) {
            c.widthTwips = 900;
            c.alignment = Qt::AlignRight;
            c.format = RecordsetModel::Price;
        }
        if (has("Balan")) {
            c.widthTwips = 1000;
            money(c);
        }
        if (has("Sum") || is("On_Hand")) {
            c.widthTwips = 1000;
            c.alignment = Qt::AlignRight;
        }
        if (has("KeyCode")) {
            c.widthTwips = 1100;
            c.caption = QStringLiteral("Group");
        }
        if (has("Total")) {
            c.caption = QStringLiteral("Total");
            c.widthTwips = 1000;
            money(c);
        }
        if (is("Paid") || is("Shipped") || is("Received")) {
            c.widthTwips = 900;
            money(c);
        }
        if (regim.contains(QLatin1String("Pay")) && has("Apply")) {
            c.caption = QStringLiteral("Apply Paid");
            c.widthTwips = 1000;
            money(c);
        }
        if (has("Balan")) {
            c.caption = QStringLiteral("Balance");
            c.widthTwips = 1000;
        }
        if (is("CurrCode"))
            c.caption = QStringLiteral("Currency");
        if (is("ExchangeRate")) {
            c.caption = QStringLiteral("Exch.rate");
            c.widthTwips = 1000;
            c.alignment = Qt::AlignRight;
        }
        if (is("Deposit")) {
            c.caption = regim.contains(QLatin1String("Ven")) ? QStringLiteral("Credit") : QStringLiteral("Deposit");
            c.widthTwips = 1000;
            money(c);
        }
        if (is("ProductCode")) {
            c.caption = QStringLiteral("Assembly");
            c.widthTwips = 1400;
        }
        // The whole name is compared, so StatusName is not caught and keeps its place in the list.
        if (is("Status"))
            c.hidden = true;
        if (is("PaymentMethod")) {
            c.caption = QStringLiteral("Payment Method");
            c.widthTwips = 1500;
        }
        if (is("OrdKey"))
            c.hidden = true;
        if (full && is("POrdNomer")) {
            c.widthTwips = 900;
            c.caption = QStringLiteral("POrder #");
        }
        cols << c;
    }
    // These settings go by position and overwrite what the names gave, so they hold only for one
    // order of the work order fields. The size tests cover a shorter field list.
    if (documentKind == DocumentKind::WorkOrder) {
        if (cols.size() > 1) {
            cols[1].caption = QStringLiteral("Order #");
            cols[1].widthTwips = 1000;
        }
        if (cols.size() > 5) {
            cols[5].caption = QStringLiteral("Qty");
            cols[5].widthTwips = 1000;
            cols[5].alignment = Qt::AlignRight;
        }
        if (cols.size() > 6) {
            cols[6].caption = QStringLiteral("Amount");
            cols[6].widthTwips = 1200;
        }
    } else if (documentKind == DocumentKind::POrder) {
        for (int i : {18, 19, 20})
            if (i < cols.size())
                cols[i].hidden = true;
    }
    return cols;
}

// Three cases are told apart. Null options hide everything from column 7 on and leave the first
// seven as they were, an empty text shows columns 1 to 5, and any other text is read line by line.
// Column 0 keeps its settings in all three.
void applyOptions(QList<Column> &columns, const QVariant &options)
{
    const qsizetype count = columns.size();
    if (options.isNull() || !options.isValid()) {
        for (qsizetype i = 7; i < count; ++i)
            columns[i].hidden = true;
        return;
    }
    const QString text = Module1::NzText(options).toString();
    // Starts from all hidden, so a column that no option line names stays hidden, even if rules
    // would show it.
    for (qsizetype i = 1; i < count; ++i)
        columns[i].hidden = true;
    if (text.isEmpty()) {
        for (qsizetype i = 1; i <= 5 && i < count; ++i)
            columns[i].hidden = false;
        return;
    }
    bool shown = false;
    qsizetype row = 0;
    QString caption;
    bool matched = false;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.size() <= 10)
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        if (f.value(0) != QLatin1String("scrHead") || f.value(1) != QLatin1String("check"))
            continue;
        if (f.size() >= 4) {
            shown = f.at(3) == QLatin1String("1");
            bool ok = false;
            row = f.at(2).trimmed().toLongLong(&ok);
            if (!ok)
                row = 0;
        }
        if (f.size() >= 5)
            caption = f.at(4);
        matched = true;
        // The row in the template counts from 0 without the first column, hence the + 1. The line
        // "scrHead,check,2,1,Ship Date" gives row 2 and shown, so column 3 becomes visible under
        // that caption. The limit of count - 1 keeps row + 1 inside the list.
        if (matched && row >= 0 && row < count - 1) {
            columns[row + 1].hidden = !shown;
            columns[row + 1].caption = caption;
            if (caption.isEmpty())
                columns[row + 1].caption = QStringLiteral(" ");
        }
    }
}

QVariant readOptions(const QString &regim)
{
    const ado::RecordsetPtr rs = Module1::OpenRS(
        QStringLiteral("Select TemplateScreen from Template Where Template.FormName=?"), {regim + QStringLiteral("List")});
    // A missing template row returns an invalid variant, while a row with a null field returns a
    // text variant that is empty. For the regim Invoice the template looked up is InvoiceList.
    if (!rs || rs->EOF_())
        return {};
    const QVariant v = rs->value(0);
    return v.isNull() ? QVariant(QString()) : QVariant(v.toString());
}

}
