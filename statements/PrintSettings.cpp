/*
 * Keeps the print layout of one kind of document in an ini file, using the kind as the section and
 * numbered keys such as Label6 or Font1Name. Nearly all access passes through value() and
 * setValue(); only the logo uses a fixed section. Nothing is cached: a getter reads the file again
 * and a setter writes at once, which is why the setters can be const. The kind's family decides
 * the built-in captions, the font defaults and whether a charset is stored. Built-in captions and
 * stored labels are separate, and joining them is left to the caller.
 */
#include "statements/PrintSettings.h"

#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QStringList>

#include <utility>

namespace {

// Builds the key of one font property: k = 1 with "Name" gives "Font1Name". Reading and writing
// both use it, so the spelling cannot drift apart.
QString fontKey(int k, const char *what)
{
    return QStringLiteral("Font") + QString::number(k) + QLatin1String(what);
}

// Font flags are stored as words and read back by readFlag(). Do not use this for checks or tax
// flags: their readers want the number 1, and "True" would come back as off.
QString trueFalse(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The form for flags that are read through leadingNumber() and compared with 1.
QString zeroOne(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

}

// The kind is kept exactly as given, letter case included, because it serves as the section name
// and also as a printed caption. An empty file name selects the default file.
PrintSettings::PrintSettings(QString kind, QString file)
    : m_kind(std::move(kind)), m_file(file.isEmpty() ? defaultFile() : std::move(file))
{
}

QString PrintSettings::defaultFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Compares the whole name without regard to case, so "INVOICE" is a Document. An empty or unknown
// kind becomes Other, which has no built-in captions.
PrintSettings::Family PrintSettings::familyOf(const QString &kind)
{
    static const QStringList documents = {
        QStringLiteral("Invoice"),  QStringLiteral("Order"),    QStringLiteral("Estimate"),
        QStringLiteral("SaleReceipt"), QStringLiteral("WorkOrder"), QStringLiteral("Transfer"),
        QStringLiteral("POrder"),   QStringLiteral("Receiver"), QStringLiteral("Adjustment"),
        QStringLiteral("CustomerRMA"), QStringLiteral("VendorRMA")};
    if (documents.contains(kind, Qt::CaseInsensitive))
        return Family::Document;
    if (!kind.compare(QLatin1String("Payment"), Qt::CaseInsensitive)
        || !kind.compare(QLatin1String("PaymentVen"), Qt::CaseInsensitive))
        return Family::Payment;
    if (!kind.compare(QLatin1String("Customer"), Qt::CaseInsensitive)
        || !kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive))
        return Family::Statement;
    return Family::Other;
}

QString PrintSettings::value(const QString &key, const QString &defaultValue) const
{
    return modINI::ReadIniValue(m_file, m_kind, key, defaultValue);
}

bool PrintSettings::setValue(const QString &key, const QString &value) const
{
    return modINI::WriteIniValue(m_file, m_kind, key, value);
}

// Label 6 is read from key "Label6". The fallback is the caller's; the built-in captions are not
// consulted here.
QString PrintSettings::label(int n, const QString &defaultValue) const
{
    return value(QStringLiteral("Label") + QString::number(n), defaultValue);
}

bool PrintSettings::setLabel(int n, const QString &text) const
{
    return setValue(QStringLiteral("Label") + QString::number(n), text);
}

// Gives the built-in caption for a label number without looking at the ini file. A number with no
// case gives an empty string. The same number can mean different things by family: 18 is the
// balance due on a document but the paid amount on a payment.
QString PrintSettings::printedCaption(int n) const
{
    const bool purchase = !m_kind.compare(QLatin1String("POrder"), Qt::CaseInsensitive);
    const bool receipt = !m_kind.compare(QLatin1String("Receiver"), Qt::CaseInsensitive);
    switch (family()) {
    case Family::Document:
        switch (n) {
        // Only purchase orders and receivers have a fixed caption here; the other documents get an
        // empty one.
        case 0: return (purchase || receipt) ? QStringLiteral("Vendor:") : QString();
        case 2: return QStringLiteral("Salesperson:");
        case 3: return QStringLiteral("Date:");
        case 4: return QStringLiteral("Payment Terms:");
        case 5: return receipt ? QStringLiteral("Vendor Invoice:") : QStringLiteral("Ship to:");
        // The title is the kind's own name, so it shows in the letter case passed to the
        // constructor.
        case 6: return m_kind;
        case 9: return QStringLiteral("Reference:");
        case 11: return QStringLiteral("Discount %:");
        case 12: return QStringLiteral("Discount:");
        case 13: return QStringLiteral("Sub Total:");
        case 14: return QStringLiteral("Shipping:");
        case 15: return QStringLiteral("Tax Rate %:");
        case 17: return QStringLiteral("Total:");
        case 18: return QStringLiteral("Balance Due:");
        case 19: return QStringLiteral("Paid Amount:");
        case 20: return QStringLiteral("Comments:");
        case 23: return QStringLiteral("Tax2:");
        case 24: return QStringLiteral("Tax2 Rate %:");
        case 25: return QStringLiteral("Date Received:");
        case 26: return receipt ? QStringLiteral("Purchase Order #:") : QStringLiteral("Expected Date:");
        case 30: return QStringLiteral("Product Code:");
        case 31: return QStringLiteral("Description:");
        case 32: return QStringLiteral("Tax:");
        case 33: return QStringLiteral("Quantity:");
        case 34: return QStringLiteral("Price:");
        case 35: return QStringLiteral("Extention:");
        default: return {};
        }
    case Family::Payment:
        switch (n) {
        case 0: return QStringLiteral("Customer:");
        case 2: return QStringLiteral("Date Paid:");
        case 3: return QStringLiteral("Date:");
        case 4: return QStringLiteral("Kind of payment:");
        case 5: return QStringLiteral("Account Number:");
        case 6: return m_kind;
        case 9: return QStringLiteral("Reference:");
        case 17: return QStringLiteral("Total:");
        case 18: return QStringLiteral("Paid Amount:");
        case 19: return QStringLiteral("Deposit:");
        case 20: return QStringLiteral("Comments:");
        case 30: return QStringLiteral("Document");
        case 31: return QStringLiteral("Number");
        case 32: return QStringLiteral("Date");
        case 33: return QStringLiteral("Balance Due");
        case 34: return QStringLiteral("Applied Amount");
        case 35: return QStringLiteral("Notes");
        default: return {};
        }
    case Family::Statement:
        // Statements have one set of captions, held in dialogCaption(). That method calls back
        // here only for other families, so the two cannot call each other endlessly.
        return dialogCaption(n);
    case Family::Other:
        break;
    }
    return {};
}

QString PrintSettings::dialogCaption(int n) const
{
    if (family() != Family::Statement)
        return printedCaption(n);
    // The vendor statement differs from the customer one only in captions 31 and 35, apart from
    // caption 4, which is the kind itself.
    const bool vendor = !m_kind.compare(QLatin1String("Vendor"), Qt::CaseInsensitive);
    switch (n) {
    case 0: return QStringLiteral("Date from:");
    case 1: return QStringLiteral("to:");
    case 2: return QStringLiteral("Begining balance:");
    case 3: return QStringLiteral("Current balance:");
    case 4: return m_kind;
    case 6: return QStringLiteral("Statement");
    case 20: return QStringLiteral("Date");
    case 21: return QStringLiteral("Payment #");
    case 22: return QStringLiteral("Comment");
    case 23: return QStringLiteral("Applied Total");
    case 24: return QStringLiteral("Paid Amount");
    case 25: return QStringLiteral("Deposit");
    case 30: return QStringLiteral("Date");
    case 31: return vendor ? QStringLiteral("Receive #") : QStringLiteral("Invoice #");
    case 32: return QStringLiteral("Comment");
    case 33: return QStringLiteral("Total");
    case 34: return QStringLiteral("Paid Amount");
    case 35: return vendor ? QStringLiteral("Credit") : QStringLiteral("Balance Due");
    default: return {};
    }
}

// Only the number 1 counts as on. "2", "-1" and "True" all read as off, and so does a missing key.
bool PrintSettings::isOn(int n) const
{
    return leadingNumber(value(QStringLiteral("Check") + QString::number(n), QStringLiteral("0"))) == 1;
}

bool PrintSettings::setCheck(int n, bool on) const
{
    return setValue(QStringLiteral("Check") + QString::number(n), zeroOne(on));
}

// Slot 1 is 12 points, or 14 on a printed statement. Slots 2 and 4 are 10 for either use. The rest
// depend on the use: slot 3 gives 8 in a dialog and 10 in print.
double PrintSettings::defaultFontSize(Family family, int k, FontUse use)
{
    if (k == 1)
        return (family == Family::Statement && use == FontUse::Printed) ? 14 : 12;
    if (k == 2 || k == 4)
        return 10;
    return use == FontUse::Dialog ? 8 : 10;
}

PrintSettings::Font PrintSettings::font(int k, FontUse use) const
{
    Font f;
    // A marker passed as the default, so that an absent key can be told from a stored one. Size
    // and Bold need this because their defaults depend on family, slot and use.
    const QString missing = QStringLiteral("\x01");
    f.name = value(fontKey(k, "Name"), QStringLiteral("Arial"));
    const QString size = value(fontKey(k, "Size"), missing);
    // The default applies only when the key is absent; a stored "0" stays 0.
    f.size = size == missing ? defaultFontSize(family(), k, use) : leadingNumber(size);
    const QString bold = value(fontKey(k, "Bold"), missing);
    // The printed statements print their title bold unless told otherwise.
    f.bold = bold == missing ? (family() == Family::Statement && k == 1 && use == FontUse::Printed) : readFlag(bold);
    f.italic = readFlag(value(fontKey(k, "Italic"), QStringLiteral("False")));
    f.underline = readFlag(value(fontKey(k, "Underline"), QStringLiteral("False")));
    f.strikethru = readFlag(value(fontKey(k, "Strikethru"), QStringLiteral("False")));
    // A double holds every 32-bit integer exactly, so reading the colour through leadingNumber()
    // loses nothing.
    f.color = qint32(leadingNumber(value(fontKey(k, "Color"), QStringLiteral("0"))));
    // Other families keep the charset a new Font starts with. setFont() makes the same test, so
    // the key is neither read nor written for them.
    if (family() == Family::Document)
        f.charset = qint32(leadingNumber(value(fontKey(k, "Charset"), QStringLiteral("0"))));
    return f;
}

bool PrintSettings::setFont(int k, const Font &font) const
{
    bool ok = setValue(fontKey(k, "Name"), font.name);
    // The write stands before "&& ok" on purpose: the other way round, one failed write would skip
    // all that follow. As it is, every key is tried and the result is false if any write reported
    // failure.
    ok = setValue(fontKey(k, "Size"), sizeText(font.size)) && ok;
    ok = setValue(fontKey(k, "Bold"), trueFalse(font.bold)) && ok;
    ok = setValue(fontKey(k, "Italic"), trueFalse(font.italic)) && ok;
    ok = setValue(fontKey(k, "Underline"), trueFalse(font.underline)) && ok;
    ok = setValue(fontKey(k, "Strikethru"), trueFalse(font.strikethru)) && ok;
    ok = setValue(fontKey(k, "Color"), QString::number(font.color)) && ok;
    if (family() == Family::Document)
        ok = setValue(fontKey(k, "Charset"), QString::number(font.charset)) && ok;
    return ok;
}

// The rates stay as text, so "8.25" comes back as it was stored and an absent rate is an empty
// string. The four flags are on only when their number is 1.
PrintSettings::TaxDefaults PrintSettings::taxDefaults() const
{
    TaxDefaults t;
    t.taxRate = value(QStringLiteral("TaxRate"), QString());
    t.taxRate2 = value(QStringLiteral("TaxRate2"), QString());
    t.calcTax = leadingNumber(value(QStringLiteral("CalcTax"), QStringLiteral("0"))) == 1;
    t.calcTax2 = leadingNumber(value(QStringLiteral("CalcTax2"), QStringLiteral("0"))) == 1;
    t.taxShipping = leadingNumber(value(QStringLiteral("TaxShipping"), QStringLiteral("0"))) == 1;
    t.taxShipping2 = leadingNumber(value(QStringLiteral("TaxShipping2"), QStringLiteral("0"))) == 1;
    return t;
}

// Writes the keys taxDefaults() reads, and tries all of them even after a failure.
bool PrintSettings::setTaxDefaults(const TaxDefaults &t) const
{
    bool ok = setValue(QStringLiteral("TaxRate"), t.taxRate);
    ok = setValue(QStringLiteral("TaxRate2"), t.taxRate2) && ok;
    ok = setValue(QStringLiteral("CalcTax"), zeroOne(t.calcTax)) && ok;
    ok = setValue(QStringLiteral("CalcTax2"), zeroOne(t.calcTax2)) && ok;
    ok = setValue(QStringLiteral("TaxShipping"), zeroOne(t.taxShipping)) && ok;
    ok = setValue(QStringLiteral("TaxShipping2"), zeroOne(t.taxShipping2)) && ok;
    return ok;
}

// The section is fixed rather than the kind, so all kinds using the same file share one logo, and
// setLogoPath() changes it for all of them.
QString PrintSettings::logoPath() const
{
    return modINI::ReadIniValue(m_file, QStringLiteral("InventoryMain"), QStringLiteral("Logo"),
                                ProgramFolder::file(QStringLiteral("3DLRSIGN.WMF")));
}

bool PrintSettings::setLogoPath(const QString &path) const
{
    return modINI::WriteIniValue(m_file, QStringLiteral("InventoryMain"), QStringLiteral("Logo"), path);
}

// Writes starting captions once, with Label6 as the sign that it has been done. The family is not
// checked, so call it for a statement kind. False means either that Label6 was already there and
// nothing was written, or that a write failed.
bool PrintSettings::seedStatementCaptions() const
{
    const QString missing = QStringLiteral("\x01");
    if (value(QStringLiteral("Label6"), missing) != missing)
        return false;
    // These texts are not copies of the dialogCaption() ones: labels 1, 2 and 3 carry a leading or
    // trailing space.
    bool ok = setLabel(0, QStringLiteral("Date from:"));
    ok = setLabel(1, QStringLiteral(" to:")) && ok;
    ok = setLabel(2, QStringLiteral("Begining balance: ")) && ok;
    ok = setLabel(3, QStringLiteral("Current balance: ")) && ok;
    // Label6 goes last, so a run cut short before this point is repeated in full next time.
    ok = setLabel(6, QStringLiteral("Statement")) && ok;
    return ok;
}

// Accepts the words in any letter case with spaces around them, otherwise a number where anything
// but 0 is true. "-1" is true; "yes" and "1x" are false because the whole text has to be a number.
bool PrintSettings::readFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.compare(QLatin1String("True"), Qt::CaseInsensitive))
        return true;
    if (!t.compare(QLatin1String("False"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

// Reads the number at the start of a text and ignores the rest: " -12.5pt" gives -12.5 and "1.2.3"
// gives 1.2. Exponents and decimal commas are not understood, so "1e3" gives 1 and "8,25" gives 8.
double PrintSettings::leadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false;
    bool point = false;
    while (i < n) {
        const QChar c = text[i];
        // isDigit() also accepts digits of other scripts; the limit keeps to 0 to 9.
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
        ++i;
    }
    // A lone sign or point, like text with no number at its start, counts as 0.
    if (!digits)
        return 0;
    return text.mid(start, i - start).toDouble();
}

// Writes no needless zeros: 12 gives "12" and 8.25 gives "8.25". The point is a dot whatever the
// locale, which is what leadingNumber() expects when the size is read back.
QString PrintSettings::sizeText(double size)
{
    return QString::number(size, 'g', 15);
}
