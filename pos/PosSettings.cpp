/*
 * Turns the text values of one ini section into a typed settings struct, and checks the number
 * boxes of the options dialog. load() begins with a default-constructed struct and hands each
 * member's own value to the reader as the fallback, so nearly all defaults are kept in the
 * struct's declaration. Texts come straight from read(), numbers pass through number(), and
 * whole() rounds that result. A malformed number throws out of load(), so the caller never
 * receives a half-filled struct.
 */
#include "pos/PosSettings.h"

#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"

#include <cmath>

namespace Pos {

namespace {

QString read(const QString &key, const QString &fallback)
{
    return modINI::ReadIniValue(PosSettings::iniFile(), Section, key, fallback);
}

// Asks read() for an empty fallback, so that a missing key and a blank one meet in the same test
// and both give the numeric fallback.
double number(const QString &key, double fallback)
{
    const QString text = read(key, QString()).trimmed();
    if (text.isEmpty())
        return fallback;
    if (!modFunctions::IsNumeric(text))
        throw ado::Error(QStringLiteral("The setting %1 of the point of sale holds \"%2\", which is not a number. "
                                        "Correct it in POS options.")
                             .arg(key, text),
                         QStringLiteral("POS Load"));
    return modFunctions::NumericValue(text);
}

// Rounds instead of truncating, with halves going away from zero: a stored 8.5 gives 9.
int whole(const QString &key, int fallback)
{
    return int(std::lround(number(key, fallback)));
}

// Only the word True, in any letter case, counts as true; "1" or a missing key gives false,
// whatever default the struct declares.
bool flag(const QString &key)
{
    return read(key, QStringLiteral("False")).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Blank text is refused here, while number() accepts it as a request for the default.
bool isNumber(const QString &text)
{
    return !text.trimmed().isEmpty() && modFunctions::IsNumeric(text.trimmed());
}

}

QString PosSettings::iniFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

PosSettings PosSettings::load()
{
    PosSettings s;
    s.Group = read(QStringLiteral("Group"), s.Group);
    s.Warehouse = whole(QStringLiteral("Warehouse"), s.Warehouse);
    s.Template = whole(QStringLiteral("Template"), s.Template);
    s.Customer = whole(QStringLiteral("Customer"), s.Customer);
    s.Preview = whole(QStringLiteral("Preview"), s.Preview);
    s.ShowDiscount = whole(QStringLiteral("ShowDiscount"), s.ShowDiscount);
    s.ShowTax = whole(QStringLiteral("ShowTax"), s.ShowTax);
    s.InclTax = whole(QStringLiteral("InclTax"), s.InclTax);
    s.Discount = number(QStringLiteral("Discount"), s.Discount);
    s.Tax = number(QStringLiteral("Tax"), s.Tax);
    s.AmountDiscount = number(QStringLiteral("AmountDiscount"), s.AmountDiscount);
    s.Navigation = whole(QStringLiteral("Navigation"), s.Navigation);
    s.ShowBarCode = whole(QStringLiteral("ShowBarCode"), s.ShowBarCode);
    s.ShowDepartment = whole(QStringLiteral("ShowDepartment"), s.ShowDepartment);
    s.ShowDescription = whole(QStringLiteral("ShowDescription"), s.ShowDescription);
    // These three switches stay text, so a value that is not a number does not stop the load as it
    // would for the whole-number keys.
    s.ShowCustomer = read(QStringLiteral("ShowCustomer"), s.ShowCustomer).trimmed();
    s.ShowLogout = read(QStringLiteral("ShowLogout"), s.ShowLogout).trimmed();
    s.ShowRangeEntry = read(QStringLiteral("ShowRangeEntry"), s.ShowRangeEntry).trimmed();
    s.ShowQuantity = whole(QStringLiteral("ShowQuantity"), s.ShowQuantity);
    s.FontName = read(QStringLiteral("FontName"), s.FontName);
    s.FontSize = whole(QStringLiteral("FontSize"), s.FontSize);
    s.FontCharset = whole(QStringLiteral("FontCharset"), s.FontCharset);
    s.ForeColor = whole(QStringLiteral("ForeColor"), s.ForeColor);
    s.FontBold = flag(QStringLiteral("FontBold"));
    s.FontItalic = flag(QStringLiteral("FontItalic"));
    return s;
}

QString checkNumberBoxes(const QString &discount, const QString &amount, const QString &tax)
{
    const auto refuse = [](const QString &label) {
        return QStringLiteral("\"%1\" must be a number.").arg(label);
    };
    if (!isNumber(discount))
        return refuse(QStringLiteral("Discount %"));
    if (!isNumber(amount))
        return refuse(QStringLiteral("Use Discount if amount higher than"));
    if (!isNumber(tax))
        return refuse(QStringLiteral("Tax Rate %"));
    return {};
}

}
