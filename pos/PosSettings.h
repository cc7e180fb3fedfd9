#pragma once

#include <QString>

// The settings of the point-of-sale window, section POS of Kestrova.ini in
// the program folder. The options dialog writes them; the window reads them
// once when it opens, so a change applies from its next opening.
namespace Pos {

struct PosSettings
{
    QString Group = QStringLiteral("Cash Sale");
    int Warehouse = 1;
    int Template = 0;
    int Customer = 0;
    int Preview = 1;
    int ShowDiscount = 0;
    int ShowTax = 0;
    int InclTax = 0;
    double Discount = 0;
    double Tax = 0;
    double AmountDiscount = 0;
    int Navigation = 1;
    int ShowBarCode = 1;
    int ShowDepartment = 1;
    int ShowDescription = 1;
    QString ShowCustomer = QStringLiteral("1");
    QString ShowLogout = QStringLiteral("0");
    QString ShowRangeEntry = QStringLiteral("0");
    int ShowQuantity = 1;

    // The font of the department list and both grids.
    QString FontName = QStringLiteral("Arial");
    int FontSize = 8;
    int FontCharset = 1;
    int ForeColor = 0;
    bool FontBold = false;
    bool FontItalic = false;

    // Reads section POS of the settings file; a missing or blank key gives
    // its default. A number key holding something that is not a number
    // throws ado::Error naming the key and the value.
    static PosSettings load();
    static QString iniFile();
};

// The section's name.
inline const QString Section = QStringLiteral("POS");

// Checks the three number boxes of the options dialog as typed: "" when all
// three are numbers, otherwise the message that names the first one that is
// not ("Discount %", "Use Discount if amount higher than", "Tax Rate %").
QString checkNumberBoxes(const QString &discount, const QString &amount, const QString &tax);

}
