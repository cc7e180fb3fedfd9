/*
 * Keeps a list's column choices as rows of check, caption and head text, and moves them between
 * those rows and the text of one Template record. Form_Load finds or inserts the record for
 * pbRegim and reads its lines into the rows. Form_Activate then names the rows, hides those that
 * the list or the user's rights leave out, and fills empty heads. OKButton_Click turns the rows
 * back into text through screenText and updates the record whose key Form_Load kept, so loading
 * has to come first. defaultHead runs Form_Activate alone on a fresh object to learn a caption.
 */
#include "templates/ListOptions.h"

#include "core/CommandRights.h"
#include "core/Module1.h"
#include "core/Session.h"
#include "core/modFunctions.h"
#include "platform/ado/Connection.h"

#include <QStringList>

#include <algorithm>

namespace ListOptions {

namespace {

using OptionCaptions = QList<QPair<int, QString>>;

// Numbers the names from 0 by their place, so a name put in the middle moves each later caption to
// the next option row, and with it to another grid column.
OptionCaptions numberedCaptions(const QStringList &names)
{
    OptionCaptions out;
    for (int i = 0; i < names.size(); ++i)
        out.append({i, names.at(i)});
    return out;
}

// Decides how Form_Load learns the key of a record it has just inserted: PostgreSQL returns it
// from the insert itself, another engine is asked for its last inserted row id.
bool listOptionsOnServer(ado::Connection &c)
{
    return c.engine() == ado::Engine::PostgreSQL;
}

}

const QList<int> &rowIndexes()
{
    static const QList<int> indexes = [] {
        QList<int> r;
        for (int i = 0; i <= 28; ++i)
            r << i;
        // Position and index agree up to 28 and then part: 31 sits at position 29. A row is
        // therefore looked up through row() and not by subscript.
        r << 31;
        return r;
    }();
    return indexes;
}

// Row 2, checked, gives "scrHead,check,2,1,Sales Price" and a line end. The head is joined on
// after both numbers are filled in, so a percent sign in it is left alone. Form_Load splits this
// same shape, so the two have to change together.
QString optionLine(int index, bool checked, const QString &head)
{
    return QStringLiteral("scrHead,check,%1,%2,").arg(index).arg(checked ? 1 : 0) + head + QStringLiteral("\r\n");
}

Options::Options()
{
    for (int i : rowIndexes()) {
        Row r;
        r.index = i;
        // Rows 25 to 28 and 31 start hidden; Form_Activate shows 27 and 31 for the lists that have
        // those columns.
        r.visible = i <= 24;
        rows << r;
    }
}

QString defaultHead(const QString &formName, int index)
{
    Options o;
    o.pbRegim = formName;
    o.Form_Activate();
    const Row *r = o.row(index);
    // "Check1" is the caption a fresh row carries, so finding it here means the list gave the row
    // no name. An unknown form name leaves it on all rows and so yields "" for any index.
    if (!r || r->caption == QLatin1String("Check1"))
        return {};
    return r->caption;
}

// Gives null for an index without a row, such as 29 or 30. The pointer leads into rows, so adding
// or removing rows makes it invalid.
Row *Options::row(int index)
{
    for (Row &r : rows)
        if (r.index == index)
            return &r;
    return nullptr;
}

const Row *Options::row(int index) const
{
    for (const Row &r : rows)
        if (r.index == index)
            return &r;
    return nullptr;
}

void Options::Form_Load()
{
    ado::Connection &c = *Module1::RequireConnection();
    // Where several records share the form name the lowest key wins, so repeated loads meet the
    // same record.
    const ado::QueryResult r = c.query(
        QStringLiteral("select PKey, TemplateName, TemplateScreen from Template where FormName=? order by PKey limit 1"), {pbRegim});
    if (r.rows == 0) {
        const QString insert = QStringLiteral("insert into Template (FormName) values (?)");
        if (listOptionsOnServer(c))
            m_key = c.scalar(insert + QStringLiteral(" RETURNING PKey"), {pbRegim}).toInt();
        else {
            c.Execute(insert, {pbRegim});
            m_key = qint32(c.lastInsertRowId());
        }
        m_created = true;
        // The new record has no text yet; these checks live in the rows until OKButton_Click
        // writes them.
        for (Row &row : rows)
            row.checked = row.index <= 10;
        return;
    }
    m_key = r.value(0, 0).toInt();
    title = Module1::NzText(r.value(0, 1)).toString();
    const QStringList lines = Module1::NzText(r.value(0, 2)).toString().split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        // Drops the empty piece behind the last line end. The shortest line optionLine can build
        // has 18 characters, so none of its lines is lost here.
        if (line.size() <= 10)
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        // Four fields are enough: a line without a head leaves the head empty, and Form_Activate
        // then puts the caption there.
        if (f.size() < 4 || f.at(0) != QLatin1String("scrHead") || f.at(1) != QLatin1String("check"))
            continue;
        // An index without a row is passed over, and a row the text does not mention stays
        // unchecked.
        Row *target = row(modFunctions::ToLongOrZero(f.at(2)));
        if (!target)
            continue;
        target->checked = modFunctions::ToLongOrZero(f.at(3)) != 0;
        if (f.size() >= 5)
            target->head = f.at(4);
    }
}

void Options::setCaptions(const QString &newTitle, const OptionCaptions &captions)
{
    title = newTitle;
    int last = -1;
    for (const auto &c : captions) {
        if (Row *r = row(c.first))
            r->caption = c.second;
        // Rows above 25 stand apart from the run of columns and must not move its end. For
        // InvoiceList the captions reach 18 and then 27: last stays 18 and rows 19 to 25 are
        // hidden, where counting 27 would hide none.
        if (c.first <= 25)
            last = std::max(last, c.first);
    }
    // The rows the list does not use, from the first of them to row 25.
    hideFrom(last + 1, 25);
}

void Options::hideFrom(int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (Row *r = row(i))
            r->visible = false;
}

// Apart from rows 27 and 31 this hides rows and does not show them again, so an object that has
// served one list should not be switched to another. A pbRegim that matches no branch keeps its
// title and captions.
void Options::Form_Activate()
{
    row(31)->visible = false;
    const QString &k = pbRegim;
    const auto statusList = [&](const QString &t, const QStringList &names) { setCaptions(t, numberedCaptions(names)); };
    if (k == QLatin1String("InvoiceList")) {
        OptionCaptions c = numberedCaptions({"Invoice#", "Date", "Customer", "Balance", "Total", "Currency", "Paid", "Group", "Order #", "Status"});
        c << QPair<int, QString>{13, QStringLiteral("Email")} << QPair<int, QString>{14, QStringLiteral("Notes")}
          << QPair<int, QString>{15, QStringLiteral("Sales person")} << QPair<int, QString>{16, QStringLiteral("Reference")}
          << QPair<int, QString>{17, QStringLiteral("Contact")} << QPair<int, QString>{18, QStringLiteral("Date paid")}
          << QPair<int, QString>{27, QStringLiteral("Postal Code")};
        setCaptions(QStringLiteral("Invoice List options"), c);
        // The captions jump from 9 to 13, and setCaptions hides just the rows behind the last one,
        // so the gap is closed here.
        hideFrom(10, 12);
        row(27)->visible = true;
    } else if (k == QLatin1String("OrderList")) {
        statusList(QStringLiteral("Sales Order List options"),
                   {"Sales Order#", "Date", "Ship_Date", "Customer", "Total", "Currency", "Shipped", "Paid", "Balance", "Group",
                    "Status", "Email", "Notes", "Sales person", "Reference", "Contact"});
    } else if (k == QLatin1String("EstimateList")) {
        statusList(QStringLiteral("Estimate List options"), {"Estimate#", "Date", "Customer", "Total", "Currency", "Group", "Status"});
    } else if (k == QLatin1String("SaleReceiptList")) {
        statusList(QStringLiteral("Sales Receipt List options"), {"Receipt#", "Date", "Customer", "Total", "Currency", "Group", "Status"});
    } else if (k == QLatin1String("WorkOrderList")) {
        statusList(QStringLiteral("Work Order List options"),
                   {"Work order#", "Date", "Assembly", "Description", "Quantity", "Amount", "Group", "Status"});
    } else if (k == QLatin1String("TransferList")) {
        statusList(QStringLiteral("Transfer List options"), {"Transfer#", "Date", "From Location", "To Location", "Total", "Group", "Status"});
    } else if (k == QLatin1String("AdjustmentList")) {
        statusList(QStringLiteral("Adjustment List options"), {"Adjustment#", "Date", "Location", "Total", "Group", "Status"});
    } else if (k == QLatin1String("CustomerRMAList")) {
        statusList(QStringLiteral("RMA ticket List options"), {"RMA ticket#", "Date", "Customer", "Group", "Status"});
    } else if (k == QLatin1String("POrderList")) {
        statusList(QStringLiteral("Purchase Order List options"),
                   {"POrder#", "Date", "Date.Req", "Vendor", "Balance", "Total", "Currency", "Exch.Rate", "Paid", "Received", "Group",
                    "Payment Term", "Company Name", "Status"});
    } else if (k == QLatin1String("ReceiverList")) {
        statusList(QStringLiteral("Item Receipt List options"),
                   {"Receipt#", "Date", "Vendor", "Total", "Currency", "Paid", "Group", "Balance", "Status", "Exch.Rate", "Vendor.Inv",
                    "POrder #"});
    } else if (k == QLatin1String("PaymentList")) {
        // Row 8 is the list's last column, the amount deposited.
        statusList(QStringLiteral("Payment List options"),
                   {"Payment#", "Date", "Customer", "Total", "Currency", "Group", "Status", "Date Paid", "Deposit"});
    } else if (k == QLatin1String("PaymentVenList")) {
        statusList(QStringLiteral("Payment to vendors List options"),
                   {"Payment#", "Date", "Vendor", "Total", "Currency", "Group", "Status", "Date Paid", "Credit"});
    } else if (k == QLatin1String("ProductList")) {
        OptionCaptions c = numberedCaptions({"Item", "Description", "Sales Price", "Vendor Price", "Your Cost", "On Hand", "Type", "Department",
                               "Received", "Sold", "Sum buying", "Sum Sale", "Taxable", "Bar code", "POrder Descr.", "Color", "Size",
                               "Manufacturer", "Model", "Min Qty", "Max Qty", "Target Qty", "Weight", "Pref Vendor", "Allocated"});
        c << QPair<int, QString>{27, QStringLiteral("External code")} << QPair<int, QString>{31, QStringLiteral("On Order")};
        setCaptions(QStringLiteral("Product List options"), c);
        if (!Module1::IsAdmin) {
            // This only takes rows away, so a row named in two calls needs both rights: row 10
            // shows with RightReceivedSold and the purchase price right together.
            const auto hideUnless = [&](bool right, std::initializer_list<int> indexes) {
                if (!right)
                    for (int i : indexes)
                        row(i)->visible = false;
            };
            hideUnless(Module1::RightSalesPrice, {2});
            hideUnless(CommandRights::priceShown(CommandRights::Price::Purchase), {3});
            hideUnless(CommandRights::priceShown(CommandRights::Price::Cost), {4});
            hideUnless(Module1::RightOnHand, {5});
            hideUnless(Module1::RightReceivedSold, {8, 9, 10, 11, 24});
            // "Sum buying" is what the item's receipts paid.
            hideUnless(CommandRights::priceShown(CommandRights::Price::Purchase), {10});
            hideUnless(Module1::RightMinMaxqty, {19, 20, 21});
            hideUnless(Module1::RightPrefVendor, {23});
        }
        row(27)->visible = true;
        row(31)->visible = true;
    } else if (k == QLatin1String("CustomerList") || k == QLatin1String("VendorList")) {
        const bool vendor = k == QLatin1String("VendorList");
        OptionCaptions c = numberedCaptions({vendor ? "Vendor" : "Customer", "Company Name", "Phone", "Total", "Paid", "Balance", "Type", "Email",
                               "First Name", "Last Name", "Fax", "Contact", "City", "State", "Country", "InActive", "Credit Limit",
                               vendor ? "Contract start date" : "Job start date", vendor ? "Contract proj. end" : "Job projected end",
                               vendor ? "Contact end date" : "Job end date"});
        setCaptions(vendor ? QStringLiteral("Vendor List options") : QStringLiteral("Customer List options"), c);
        // With the caption emptied, the loop at the end leaves an empty head empty, where other
        // unnamed rows get "Check1" as their head.
        for (int i = 20; i <= 23; ++i)
            row(i)->caption.clear();
        hideFrom(20, 25);
    }
    // A head read by Form_Load wins over the caption, which is why loading comes before this step.
    for (Row &r : rows)
        if (r.head.isEmpty())
            r.head = r.caption;
}

QString Options::screenText()
{
    QString text;
    for (Row &r : rows) {
        // Clears the check in the row itself and not just in the text, so the row stays unchecked
        // even if it is shown later.
        if (!r.visible)
            r.checked = false;
        text += optionLine(r.index, r.checked, r.head);
    }
    return text;
}

void Options::OKButton_Click()
{
    const QString text = screenText();
    ado::Connection &c = *Module1::RequireConnection();
    // The record is found by the key from Form_Load; without that call the key is still 0.
    c.Execute(QStringLiteral("update Template set FormName=?, TemplateName=?, TemplateScreen=? where PKey=?"),
              {pbRegim, title, text, m_key});
    // Set after the update, so an exception from it leaves the flag as it was.
    pbNeedSave = true;
}

}
