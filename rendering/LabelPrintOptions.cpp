/*
 * Moves the label print answers between the settings file and a LabelPrintOptions value. The
 * quantity is checked on the way out only: load hands on the stored text as it stands, while save
 * passes it through storedQuantity.
 */
#include "rendering/LabelPrintOptions.h"

#include "core/modFunctions.h"
#include "platform/Ini.h"

#include <exception>

namespace Rendering {

namespace {
const QString labelSection = QStringLiteral("LabelPrint");
}

LabelPrintOptions LabelPrintOptions::load(const QString &iniFile)
{
    LabelPrintOptions o;
    o.printOne = modINI::ReadIniValue(iniFile, labelSection, QStringLiteral("PrintOne"), QStringLiteral("1"))
                 == QLatin1String("1");
    o.printForEach = modINI::ReadIniValue(iniFile, labelSection, QStringLiteral("PrintForEach"), QStringLiteral("1"))
                     == QLatin1String("1");
    o.quantity = modINI::ReadIniValue(iniFile, labelSection, QStringLiteral("Quantity"), QStringLiteral("1"));
    return o;
}

void LabelPrintOptions::save(const QString &iniFile) const
{
    modINI::WriteIniValue(iniFile, labelSection, QStringLiteral("PrintOne"), printOne ? QStringLiteral("1") : QStringLiteral("0"));
    modINI::WriteIniValue(iniFile, labelSection, QStringLiteral("PrintForEach"),
                          printForEach ? QStringLiteral("1") : QStringLiteral("0"));
    modINI::WriteIniValue(iniFile, labelSection, QStringLiteral("Quantity"), storedQuantity(quantity));
}

QString LabelPrintOptions::storedQuantity(const QString &typed)
{
    // Starting from 0 lets text that converts to nothing and numbers that throw share the last
    // test: "0", "-3" and a number too large to convert all end as "1", while " 12 " is trimmed
    // and stored as "12".
    int n = 0;
    try {
        n = modFunctions::ToLongOrZero(typed.trimmed());
    } catch (const std::exception &) {
        n = 0; // too large to be a count of labels
    }
    // A count below one would print no labels at all.
    return n < 1 ? QStringLiteral("1") : QString::number(n);
}

}
