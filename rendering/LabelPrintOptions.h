#pragma once

#include <QString>

namespace Rendering {

// The answers of the label print options dialog: whether every label takes a
// page of its own or labels share sheets, and whether every item gets the
// same number of labels or its own count. They are kept in section
// LabelPrint of the settings file, where the template preview reads them
// before it lays out item labels.
struct LabelPrintOptions
{
    bool printOne = true;       // PrintOne "1": one label on a page
    bool printForEach = true;   // PrintForEach "1": Quantity labels for each item
    QString quantity = QStringLiteral("1"); // Quantity as shown in the box

    // Reads section LabelPrint of the settings file; missing keys give one
    // label on a page and 1 label for each item. Any PrintOne or
    // PrintForEach text but "1" chooses the other option.
    static LabelPrintOptions load(const QString &iniFile);

    // Writes PrintOne, PrintForEach and Quantity, in this order.
    void save(const QString &iniFile) const;

    // The quantity as it is stored: the typed number rounded to a whole
    // number, or "1" when the text is not a number or the number is below 1.
    static QString storedQuantity(const QString &typed);
};

}
