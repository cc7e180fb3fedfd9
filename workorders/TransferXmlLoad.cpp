#include "workorders/TransferXmlLoad.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "exchange/DocumentXml.h"
#include "platform/ado/Recordset.h"
#include "workorders/WorkOrderDocument.h"

#include <QHash>

namespace WorkOrders {

namespace {

bool trxNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QString trxText(const QVariant &v)
{
    return trxNull(v) ? QString() : v.toString();
}

double trxNumber(const QVariant &v)
{
    bool ok = false;
    const double d = trxNull(v) ? 0.0 : v.toDouble(&ok);
    return ok ? d : 0.0;
}

// A column of the current row of a file rowset; Null (invalid) when the
// rowset lacks the column.
QVariant trxCol(const ado::RecordsetPtr &rs, const QString &name)
{
    if (!rs || rs->fieldIndex(name) < 0 || rs->EOF_() || rs->BOF())
        return {};
    return rs->value(name);
}

}

QString transferXmlFileName(const QString &folder, const QString &company, const QString &kind, const QString &number)
{
    return folder + QLatin1Char('/') + Module1::KeepAlphanumeric(company) + QLatin1Char('_') + kind
        + Module1::KeepAlphanumeric(number) + QStringLiteral(".xml");
}

TransferXmlLoader::TransferXmlLoader(WorkOrderDocument &doc) : m_doc(&doc) {}

QString TransferXmlLoader::dialogTitle() const
{
    return QStringLiteral("Load ") + m_doc->pbRegim + QStringLiteral(" from  XML file");
}

bool TransferXmlLoader::question(const QString &text)
{
    return ask && ask(text);
}

void TransferXmlLoader::show(const QString &text)
{
    if (message)
        message(text);
}

TransferXmlLoader::Outcome TransferXmlLoader::loadFile(const QString &path)
{
    Exchange::DocumentFile file;
    QString why;
    switch (Exchange::readDocumentFile(path, file, &why)) {
    case Exchange::ReadOutcome::Read: break;
    case Exchange::ReadOutcome::Unreadable: show(QStringLiteral("Wrong invoice file!")); return Outcome::Refused;
    case Exchange::ReadOutcome::TooLarge:
    case Exchange::ReadOutcome::BadNumber:
    case Exchange::ReadOutcome::DocumentType: show(why); return Outcome::Refused;
    }
    return load(file);
}

TransferXmlLoader::Outcome TransferXmlLoader::load(const Exchange::DocumentFile &file)
{
    try {
        return run(file);
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()));
        return Outcome::Failed;
    }
}

TransferXmlLoader::Outcome TransferXmlLoader::run(const Exchange::DocumentFile &file)
{
    WorkOrderDocument &doc = *m_doc;
    if (!file.hasTime || file.document != QLatin1String("Transfer")) {
        show(QStringLiteral("It is not appropriate file"));
        return Outcome::Refused;
    }
    const ado::RecordsetPtr header = file.rowset(QStringLiteral("Transfer"));
    const ado::RecordsetPtr lines = file.rowset(QStringLiteral("InvoiceDetail"));
    if (!header || header->RecordCount() <= 0)
        return Outcome::Cancelled;
    header->MoveFirst();
    const QString fileNumber = trxText(trxCol(header, QStringLiteral("InvNomer")));
    if (!question(QStringLiteral("You have ") + file.document + QStringLiteral(" #") + fileNumber + QStringLiteral(" from ")
                  + file.fromCompany + QStringLiteral(" to ") + file.toCompany + QStringLiteral(". Do you want to create a ")
                  + doc.pbRegim + QStringLiteral(" using this XML document?")))
        return Outcome::Cancelled;

    // The two locations by full name. A missing one is added only on the
    // user's Yes; the answer for a name holds for the whole load, so a name
    // the header repeats is not asked twice.
    QHash<QString, bool> answered;
    const auto location = [this, &answered](const QString &name, const QString &direction) {
        int key = Module1::FindWarehouseKeyByName(name, false);
        if (key > 0 || name.trimmed().isEmpty())
            return key;
        const QString folded = name.trimmed().toCaseFolded();
        auto it = answered.constFind(folded);
        if (it == answered.constEnd())
            it = answered.insert(folded, question(QStringLiteral("You have transfer ") + direction
                                                  + QStringLiteral(" Location ") + name
                                                  + QStringLiteral(". Do you want to add this Location to database?")));
        return *it ? Module1::FindWarehouseKeyByName(name, true) : 0;
    };
    sourceKey = location(file.fromCompany, QStringLiteral("from"));
    doc.setHeader(QStringLiteral("Warehouse"), sourceKey);
    doc.destinationChosen(location(file.toCompany, QStringLiteral("to")));

    const QString memo = QStringLiteral("Created from ") + file.document + QStringLiteral(" #") + fileNumber;
    doc.setHeader(QStringLiteral("Statement"), memo);
    doc.SetChanged(true);

    // A transfer made from this file before.
    const QVariant customer = doc.header(QStringLiteral("Customer"));
    const ado::QueryResult earlier = Module1::RequireConnection()->query(
        QStringLiteral("select InvNomer, Customer from Invoice where Statement = ? order by InvKey"), {memo});
    for (qsizetype i = 0; i < earlier.rows; ++i) {
        const QVariant theirs = earlier.value(i, 1);
        const bool sameCustomer =
            trxNull(theirs) || trxNull(customer) ? trxNull(theirs) && trxNull(customer) : trxNumber(theirs) == trxNumber(customer);
        if (!sameCustomer)
            continue;
        if (!question(QStringLiteral("You have already the Transfer Order #") + trxText(earlier.value(i, 0))
                      + QStringLiteral(" for this ") + file.document + QStringLiteral(" #") + fileNumber
                      + QStringLiteral(". Do you want to continue loading the xml file?")))
            return Outcome::Cancelled;
        break;
    }

    for (const char *column : {"Discount", "TaxRate", "TaxRate2", "Tax", "Tax2", "CalcTax", "CalcTax2", "Shipping",
                               "TaxShipping", "TaxShipping2"}) {
        const QString name = QString::fromLatin1(column);
        const QVariant value = trxCol(header, name);
        if (value.isValid())
            doc.setHeader(name, value);
    }
    if (trxNumber(trxCol(header, QStringLiteral("Warehouse"))) > 0) {
        sourceKey = 1;
        const QString named = trxText(trxCol(header, QStringLiteral("SourceLocation"))).trimmed();
        if (!named.isEmpty()) {
            const int key = location(named, QStringLiteral("from"));
            if (key > 0)
                sourceKey = key;
        }
        doc.setHeader(QStringLiteral("Warehouse"), sourceKey);
    }
    const QString destination = trxText(trxCol(header, QStringLiteral("WFullName"))).trimmed();
    if (!destination.isEmpty()) {
        const int key = location(destination, QStringLiteral("to"));
        if (key > 0)
            doc.destinationChosen(key);
    }
    const QVariant date = trxCol(header, QStringLiteral("Date"));
    if (!trxNull(date))
        doc.setHeader(QStringLiteral("Date"), date);

    // Lines: the last line of the window is the current one; an empty one
    // takes the file's first line.
    int row = doc.lineCount() == 0 ? doc.addLine() : doc.lineCount() - 1;
    if (lines && lines->RecordCount() > 0) {
        lines->MoveFirst();
        while (!lines->EOF_()) {
            if (!doc.lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()
                || !doc.lineText(row, QStringLiteral("Description")).trimmed().isEmpty())
                row = doc.addLine();
            const QString code = trxText(trxCol(lines, QStringLiteral("ProductCode")));
            doc.setLineValue(row, QStringLiteral("ProductKey"), Module1::FindProductKeyByFullName(code));
            doc.setLineValue(row, QStringLiteral("ProductCode"), code);
            doc.setLineValue(row, QStringLiteral("Description"), trxText(trxCol(lines, QStringLiteral("Description"))));
            for (const char *column :
                 {"Quantity", "Taxable", "UnitPrice", "Serial", "Warehouse", "ItemType", "PrintItemsGroup"}) {
                const QString name = QString::fromLatin1(column);
                doc.setLineValue(row, name, trxCol(lines, name));
            }
            doc.setLineValue(row, QStringLiteral("TxnLineID"),
                             QStringLiteral("nbr") + trxText(trxCol(lines, QStringLiteral("BarCode"))));
            lines->MoveNext();
        }
    }
    doc.currentRow = row;
    doc.CalculateTotals();
    doc.SetChanged(true);
    return Outcome::Loaded;
}

}
