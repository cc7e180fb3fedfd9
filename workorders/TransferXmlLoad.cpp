#include "workorders/TransferXmlLoad.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "rendering/DocumentXml.h"
#include "platform/ado/Recordset.h"
#include "workorders/TransferXmlParts.h"
#include "workorders/WorkOrderDocument.h"

#include <QHash>
#include <iterator>
#include <utility>
#include <vector>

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

// The item keys of the file's lines, in the rowset's order, found in one
// statement: the first item (lowest key) under each line's full name,
// matched as the engine matches full names (without regard to case). The
// distinct names travel as one bound JSON array, which the engine unpacks
// into rows joined to the items by their full-name index; each key comes
// back beside the position of its name in the array. A name the engine does
// not find names no item (key 0), and so does a blank one.
//
// The statement is sent when the keys are asked for, and a server works on
// it while the loader fills the lines; keys() waits for it.
class LineProductKeys
{
public:
    explicit LineProductKeys(const ado::RecordsetPtr &lines)
    {
        LineItemNames names = lineItemNames(lines);
        m_nameOfLine = std::move(names.nameOfLine);
        m_keyOfName.assign(size_t(names.count), 0);
        if (names.count == 0)
            return;
        ado::Connection &c = *Module1::RequireConnection();
        const QString sql = c.engine() == ado::Engine::SQLite
            ? QStringLiteral("select n.key, p.ProductKey from json_each(?) n join Product p on p.FullName = n.value")
            : QStringLiteral("select n.i - 1, p.ProductKey from json_array_elements_text(cast(? as json)) "
                             "with ordinality as n(value, i) join Product p on p.FullName = cast(n.value as citext)");
        m_pending = c.sendRows(sql, {names.json});
    }

    // The key of each line (0 for none), once the engine has answered.
    std::vector<int> keys()
    {
        if (m_pending) {
            const std::shared_ptr<ado::PendingRows> pending = std::exchange(m_pending, nullptr);
            std::vector<int> &keyOfName = m_keyOfName;
            pending->read([&keyOfName](const ado::RowReader &r) {
                const qint64 at = r.kind(0) == ado::CellStore::Int ? r.intValue(0) : qint64(trxNumber(r.value(0)));
                const int key = r.kind(1) == ado::CellStore::Int ? int(r.intValue(1)) : int(trxNumber(r.value(1)));
                if (at < 0 || at >= qint64(keyOfName.size()) || key <= 0)
                    return;
                int &kept = keyOfName[size_t(at)];
                if (kept == 0 || key < kept)
                    kept = key;
            });
        }
        std::vector<int> out;
        out.reserve(m_nameOfLine.size());
        for (const int at : m_nameOfLine)
            out.push_back(at < 0 ? 0 : m_keyOfName[size_t(at)]);
        return out;
    }

private:
    std::vector<int> m_nameOfLine; // position of the line's name in the array; -1 for none
    std::vector<int> m_keyOfName;
    std::shared_ptr<ado::PendingRows> m_pending;
};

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
    const TransferFileParts parts = transferFileParts(file);
    if (!parts.accepted) {
        show(QStringLiteral("It is not appropriate file"));
        return Outcome::Refused;
    }
    const ado::RecordsetPtr &header = parts.header, &lines = parts.lines;
    if (!header || header->RecordCount() <= 0)
        return Outcome::Cancelled;
    const QString &fileNumber = parts.fileNumber;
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

    // A transfer made from this file before, for the same customer (none for
    // a transfer of this program's own).
    const QVariant customer = doc.header(QStringLiteral("Customer"));
    const bool noCustomer = trxNull(customer);
    const ado::QueryResult earlier = Module1::RequireConnection()->query(
        noCustomer ? QStringLiteral("select InvNomer from Invoice where Customer IS NULL and Statement = ? order by InvKey")
                   : QStringLiteral("select InvNomer from Invoice where Customer = ? and Statement = ? order by InvKey"),
        noCustomer ? QVariantList{memo} : QVariantList{customer, memo});
    if (earlier.rows > 0
        && !question(QStringLiteral("You have already the Transfer Order #") + trxText(earlier.value(0, 0))
                     + QStringLiteral(" for this ") + file.document + QStringLiteral(" #") + fileNumber
                     + QStringLiteral(". Do you want to continue loading the xml file?")))
        return Outcome::Cancelled;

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
        // The item keys are asked for first; the lines are filled (with no
        // item yet) and totalled while the engine finds them.
        LineProductKeys productKeys(lines);
        std::vector<int> rowOfLine;
        rowOfLine.reserve(size_t(lines->RecordCount()));
        const int code = lines->fieldIndex(u"ProductCode");
        static const struct
        {
            const char *name;
            int column;
        } copied[] = {{"Quantity", WoCol::Quantity}, {"Taxable", WoCol::Taxable},   {"UnitPrice", WoCol::UnitPrice},
                      {"Serial", WoCol::Serial},     {"Warehouse", WoCol::Warehouse}, {"ItemType", WoCol::ItemType},
                      {"PrintItemsGroup", WoCol::PrintItemsGroup}};
        int from[std::size(copied)];
        for (size_t i = 0; i < std::size(copied); ++i)
            from[i] = lines->fieldIndex(QString::fromLatin1(copied[i].name));
        const int description = lines->fieldIndex(u"Description");
        const int barCode = lines->fieldIndex(u"BarCode");
        const auto value = [&lines](int column) { return column < 0 ? QVariant() : lines->value(column); };
        // Each line is written in one edit of its row. A line left without
        // code and description takes the next file line as well.
        WorkOrderDocument::LineValues values;
        values.reserve(qsizetype(std::size(copied)) + 4);
        bool reuse = doc.lineText(row, QStringLiteral("ProductCode")).trimmed().isEmpty()
            && doc.lineText(row, QStringLiteral("Description")).trimmed().isEmpty();
        for (lines->MoveFirst(); !lines->EOF_(); lines->MoveNext()) {
            const QString name = trxText(value(code));
            const QString text = trxText(value(description));
            values.clear();
            values.append({WoCol::ProductKey, 0});
            values.append({WoCol::ProductCode, name});
            values.append({WoCol::Description, text});
            for (size_t i = 0; i < std::size(copied); ++i)
                values.append({copied[i].column, value(from[i])});
            values.append({WoCol::TxnLineID, QStringLiteral("nbr") + trxText(value(barCode))});
            if (reuse)
                doc.setLineValues(row, values);
            else
                row = doc.addLine(values);
            rowOfLine.push_back(row);
            reuse = name.trimmed().isEmpty() && text.trimmed().isEmpty();
        }
        // The totals do not depend on the items.
        doc.CalculateTotals();
        const std::vector<int> keys = productKeys.keys();
        // A line that several file lines were written to (one left without
        // code and description takes the next) holds the last one's item.
        for (size_t i = 0; i < rowOfLine.size() && i < keys.size(); ++i)
            if (keys[i] > 0 && (i + 1 == rowOfLine.size() || rowOfLine[i + 1] != rowOfLine[i]))
                doc.setLineValues(rowOfLine[i], {{WoCol::ProductKey, keys[i]}});
    } else {
        doc.CalculateTotals();
    }
    doc.currentRow = row;
    doc.SetChanged(true);
    return Outcome::Loaded;
}

}
