/*
 * Loads one template into a fixed set of check box and caption rows and stores them back as screen
 * template text. load() sets the default names and visibility and then applies the stored text, or
 * for a new row the text of the kind's first template; activate() must follow it, because it names
 * the rows by kind and fills empty captions from those names. ok() and dtsText() both go through
 * buildScreenText(), which unchecks hidden rows. m_newRow, set by load() and importDts() and
 * cleared by ok(), decides between insert and update.
 */
#include "templates/screen/ScreenOptions.h"
#include "platform/ado/Transaction.h"

#include "templates/layout/ScreenTemplate.h"

#include "core/FileRoutines.h"
#include "core/Module1.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QVariant>

#include <iterator>

namespace {

#include "templates/screen/EditorRowTables.inc"

// Ties a kind to its names. Invoice and SaleReceipt share column 0, Payment and PaymentVen column
// 8; nameOverride supplies the few names that differ within a pair.
struct KindColumn
{
    const char *kind;
    int column;          // column of EditorRowNames
    const char *caption; // the kind caption
};

const KindColumn Kinds[] = {
    {"Invoice", 0, "Invoice"},        {"SaleReceipt", 0, "Sale Receipt"}, {"Order", 1, "Sales Order"},
    {"Estimate", 2, "Estimate"},      {"POrder", 3, "Purchase Order"},    {"Receiver", 4, "Item Receipt"},
    {"Adjustment", 5, "Adjustment"},  {"Transfer", 6, "Transfer Order"},  {"WorkOrder", 7, "Work Order"},
    {"Payment", 8, "Payment"},        {"PaymentVen", 8, "Payment"},
};

const KindColumn *kindColumn(const QString &kind)
{
    for (const KindColumn &k : Kinds)
        if (kind == QLatin1StringView(k.kind))
            return &k;
    return nullptr;
}

// The names that differ from their kind column: the sales receipt from the
// invoice, the vendor payment from the customer payment.
const char *nameOverride(const QString &kind, int row)
{
    if (kind == QLatin1String("SaleReceipt"))
        return row == 0 ? "Receipt" : row == 4 ? "Receipt #" : nullptr;
    if (kind == QLatin1String("PaymentVen"))
        return row == 1 ? "Vendor" : row == 21 ? "Credit" : nullptr;
    return nullptr;
}

QString iniFile() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }


QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

}

bool ScreenOptions::isLabelKind(const QString &kind)
{
    // The words here are Customer and Vendor, not the CustomerLabel and VendorLabel of the print
    // layout text.
    return kind == QLatin1String("Product") || kind == QLatin1String("Customer") || kind == QLatin1String("Vendor");
}

void ScreenOptions::defaultVisibility()
{
    static const char *const fixed[][2] = {
        {"36", "Calculate Tax"}, {"37", "Calculate Tax 2"}, {"38", "Tax Shipping"}, {"39", "Tax Shipping 2"},
        {"40", "Calculate Price as Amount / Quantity"}, {"44", "Currency"}, {"45", "Print without preview"},
        {"46", "Add row after bar code scanning"},
    };
    for (int i = 0; i < RowCount; ++i) {
        Row &r = rows[size_t(i)];
        r.checkName = QStringLiteral("Check1");
        // Rows 41 to 44 and 47 to 54 start hidden, and row 40 has a check box but no caption box.
        r.visible = i <= 40 || i == 45 || i == 46;
        r.captionVisible = i <= 39;
    }
    for (const auto &f : fixed)
        rows[size_t(QByteArray(f[0]).toInt())].checkName = QString::fromLatin1(f[1]);
    if (isLabelKind()) {
        for (int i = 0; i < RowCount; ++i)
            if (i != 45 && i != 46)
                rows[size_t(i)].visible = rows[size_t(i)].captionVisible = false;
    }
}

void ScreenOptions::applyText(const QString &text)
{
    for (const ScreenTemplateLine &l : readScreenTemplateLines(text)) {
        if (l.row < 0 || l.row >= RowCount)
            continue;
        Row &r = rows[size_t(l.row)];
        r.checked = l.value == 1;
        if (l.caption)
            r.caption = *l.caption;
    }
}

void ScreenOptions::load()
{
    ado::Connection &c = *Module1::RequireConnection();
    defaultVisibility();
    m_printSet = false;
    m_print.clear();
    m_screen.clear();
    templateName.clear();
    m_formName = pbRegim;
    m_newRow = pbNew;
    if (!pbNew) {
        const ado::QueryResult r = c.query(
            QStringLiteral("select FormName, TemplateName, TemplateScreen from Template where PKey=?"), {pbKey});
        if (r.rows > 0) {
            m_formName = textOf(r.value(0, 0));
            templateName = textOf(r.value(0, 1));
            m_screen = textOf(r.value(0, 2));
        } else {
            // The template is gone: what the user types becomes a new one.
            m_newRow = true;
        }
    }
    if (m_newRow) {
        nameLabel = QStringLiteral("New ") + nameLabel;
        m_formName = pbRegim;
        const ado::QueryResult first = c.query(
            QStringLiteral("select TemplateScreen, TemplatePrint from Template where FormName=? order by PKey limit 1"),
            {pbRegim});
        if (first.rows == 0) {
            // With no template of this kind to copy, rows 0 to 31 start checked except 23, less
            // the rows cleared below for Order and Estimate.
            for (int i = 0; i <= 31; ++i)
                rows[size_t(i)].checked = i != 23;
            if (pbRegim == QLatin1String("Order"))
                rows[8].checked = false;
            if (pbRegim == QLatin1String("Estimate"))
                rows[8].checked = rows[19].checked = rows[25].checked = false;
        } else {
            // A new template starts as a copy of the kind's first one.
            m_screen = textOf(first.value(0, 0));
            m_print = textOf(first.value(0, 1));
            // Remembers whether the copied print layout was null, since m_print alone is empty in
            // both cases; ok() then stores null again.
            m_printSet = !first.value(0, 1).isNull();
        }
    }
    // Comes after the defaults above so that stored values replace them; when there was no
    // template to copy, m_screen is empty and the defaults stand.
    applyText(m_screen);
    if (isLabelKind())
        kindCaption = pbRegim + QStringLiteral(" Label");
}

void ScreenOptions::kindNames()
{
    const KindColumn *k = kindColumn(pbRegim);
    if (!k)
        return;
    kindCaption = QString::fromLatin1(k->caption);
    for (size_t i = 0; i < std::size(EditorRowNumbers); ++i) {
        const int row = EditorRowNumbers[i];
        QString name = QString::fromLatin1(EditorRowNames[i][k->column]);
        Row &r = rows[size_t(row)];
        bool hidden = false;
        bool noCaption = false;
        // Brackets mark a hidden row and a trailing " *" a row without caption box. Brackets come
        // off first, so "(Memo *)" would yield the name "Memo" with both marks seen.
        if (name.startsWith(QLatin1Char('(')) && name.endsWith(QLatin1Char(')'))) {
            hidden = true;
            name = name.mid(1, name.size() - 2);
        }
        if (name.endsWith(QLatin1String(" *"))) {
            noCaption = true;
            name.chop(2);
        }
        // Replaces the name only after the marks are read, so visibility still follows the shared
        // column.
        if (const char *o = nameOverride(pbRegim, row))
            name = QString::fromLatin1(o);
        r.checkName = name;
        r.visible = !hidden;
        r.captionVisible = !hidden && !noCaption;
    }
}

void ScreenOptions::activate()
{
    if (isLabelKind()) {
        for (int i = 0; i <= 40; ++i)
            rows[size_t(i)].visible = rows[size_t(i)].captionVisible = false;
    } else {
        kindNames();
    }
    // Needs the names set above. It runs at each activation, so a caption emptied by the user is
    // filled with the row's name again.
    for (Row &r : rows)
        if (r.caption.isEmpty())
            r.caption = r.checkName;
    bool number = false;
    const int v = modINI::ReadIniValue(iniFile(), QStringLiteral("PrintWithoutPreview"), pbRegim, QStringLiteral("0"))
                      .toInt(&number);
    // The settings file overrules what the template text said for this row; anything but the
    // number 1 leaves it unchecked.
    rows[PrintWithoutPreviewRow].checked = number && v == 1;
}

void ScreenOptions::setChecked(int row, bool on)
{
    if (row < 0 || row >= RowCount)
        return;
    rows[size_t(row)].checked = on;
    if (!on || (row != 17 && row != 33))
        return;
    static const char *const exclusive[] = {"Invoice", "SaleReceipt", "Order", "POrder", "Receiver", "Transfer",
                                            "WorkOrder"};
    // For kinds not in the list, such as Estimate, both rows can be checked together.
    for (const char *k : exclusive)
        if (pbRegim == QLatin1StringView(k))
            rows[row == 17 ? 33 : 17].checked = false;
}

QString ScreenOptions::buildScreenText()
{
    ScreenTemplate t;
    for (int i = 0; i < RowCount; ++i) {
        Row &r = rows[size_t(i)];
        // A hidden row is still written, with value 0 and its caption, so the text has a line for
        // each of the rows.
        if (!r.visible)
            r.checked = false;
        t.setRow(i, r.checked ? 1 : 0, r.caption);
    }
    return t.text();
}

QString ScreenOptions::dtsText()
{
    // Called for its effect on the rows: it unchecks the hidden ones. The text it returns is not
    // used.
    buildScreenText();
    ScreenTemplate t;
    for (int i = 0; i < RowCount; ++i)
        t.setRow(i, rows[size_t(i)].checked ? 1 : 0, rows[size_t(i)].caption);
    return t.dtsText();
}

ScreenOptions::Outcome ScreenOptions::ok()
{
    Outcome out;
    const QString name = templateName.trimmed();
    if (name.isEmpty()) {
        out.message = QStringLiteral("You should enter a  Template name");
        out.focusName = true;
        return out;
    }
    ado::Connection &c = *Module1::RequireConnection();
    const QString screen = buildScreenText();
    {
        ado::Transaction transaction(c);
        // Names are unique over all kinds, compared without regard to case.
        const ado::QueryResult same =
            c.query(QStringLiteral("select PKey from Template where TemplateName=? order by PKey"), {name});
        // A stored template finds its own row when its name is unchanged, so a match on pbKey is
        // allowed; a new one has no row yet, and any match refuses it.
        if (same.rows > 0 && (m_newRow || same.value(same.rows - 1, 0).toInt() != pbKey)) {
            transaction.rollback();
            out.message = QStringLiteral("This  Name is already in use.") + QLatin1Char('\r')
                + QStringLiteral(" Please use another Name.");
            out.focusName = true;
            return out;
        }
        if (m_newRow) {
            const QString sql = QStringLiteral(
                "insert into Template (FormName, TemplateName, TemplatePrint, TemplateScreen, Inactive) "
                "values (?, ?, ?, ?, 0)");
            const QVariantList params{pbRegim, name, m_printSet ? QVariant(m_print) : QVariant(), screen};
            // pbKey must receive the new row's key, as later saves update by it: PostgreSQL
            // returns it from the insert, otherwise the connection is asked for the last inserted
            // row id.
            if (c.engine() == ado::Engine::PostgreSQL) {
                pbKey = c.scalar(sql + QStringLiteral(" RETURNING PKey"), params).toInt();
            } else {
                c.Execute(sql, params);
                pbKey = qint32(c.lastInsertRowId());
            }
        } else {
            // Leaves TemplatePrint out, so saving the screen options keeps the stored print
            // layout.
            c.Execute(QStringLiteral("update Template set TemplateName=?, FormName=?, TemplateScreen=? where PKey=?"),
                      {name, pbRegim, screen, pbKey});
        }
        transaction.commit();
    }
    // From here a second ok() updates the stored row instead of inserting another.
    m_newRow = false;
    templateName = name;

    // templ.txt: the text as lines of program source, for whoever builds defaults.
    QStringList templ;
    for (const QString &line : screen.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        templ << QLatin1Char('"') + line + QStringLiteral("\" & vbCrLf & _");
    Module1::WriteTextFile(ProgramFolder::file(QStringLiteral("templ.txt")), templ.join(QStringLiteral("\r\n")));

    // Kept per kind, not per template, so it applies to all templates of pbRegim; activate() reads
    // it back.
    modINI::WriteIniValue(iniFile(), QStringLiteral("PrintWithoutPreview"), pbRegim,
                          rows[PrintWithoutPreviewRow].checked ? QStringLiteral("1") : QStringLiteral("0"));
    pbNeedSave = true;
    out.ok = true;
    return out;
}

bool ScreenOptions::writeDts(const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile f(path.trimmed());
    if (!f.open(QIODevice::WriteOnly) || f.write(dtsText().toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

ScreenOptions::Outcome ScreenOptions::importDts(const QString &path)
{
    Outcome out;
    if (!Module::FileExists(path))
        return out;
    const QString text = screenTemplateFromDts(Module1::ReadTextFile(path));
    if (readScreenTemplateLines(text).isEmpty()) {
        out.message = QStringLiteral("The file is not a screen template file.");
        return out;
    }
    if (!m_newRow) {
        // The stored template stays as it is; the import becomes a new one.
        m_newRow = true;
        templateName.clear();
        m_formName = pbRegim;
        // With m_printSet false, ok() stores the new row with a null print layout.
        m_printSet = false;
        m_print.clear();
    }
    m_screen = text;
    // Rows the file does not name keep their present state and caption.
    applyText(text);
    out.ok = true;
    return out;
}
