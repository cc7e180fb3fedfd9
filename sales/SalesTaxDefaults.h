#pragma once

#include <QMap>
#include <QString>

// Tax items, the customer tax code and the currency of a sales document, the
// tax defaults each kind keeps in the settings file, and the update of the
// sold items' costs and prices after a save.
namespace Sales {

class SalesDocument;

// The settings file that holds the defaults (Kestrova.ini of the program folder).
QString taxDefaultsFile();

// A new document takes the tax item, rates and switches of the last
// document of its kind that was saved or closed. A rate is taken from the
// file only when no tax item is set; with a tax item the rate is the item's.
void LoadTaxDefaults(SalesDocument &doc);
// Writes the document's tax settings and the captions of its labels (key
// Label<n>) into the kind's section.
void SaveTaxDefaults(const SalesDocument &doc, const QMap<int, QString> &labelCaptions = {});

// A tax item chosen in tax combo 1 or 2: its key (0 for the empty entry)
// and rate. The document is not recalculated.
void taxItemChosen(SalesDocument &doc, int index, int itemKey);
// A customer tax code chosen: "Non" clears both calculate switches, any
// other code ticks "Calc Tax" and, when its box is shown, "Calc Tax 2".
void customerTaxCodeChosen(SalesDocument &doc, int codeKey, const QString &codeText, bool calcTax2Shown);
// A currency chosen: its rate, the amounts converted by old rate / new rate,
// then the full recalculation.
void currencyChosen(SalesDocument &doc, int currencyKey);
// A rate typed into the Exchange Rate box (oldRate: the rate on entry).
void exchangeRateChanged(SalesDocument &doc, double oldRate);

// The sold items' cost and sales prices by their methods, when the company
// counts costs first in first out and asks for the update after sales.
// Throws ado::Error when a price cannot be computed (a margin of 100 %);
// nothing is written then.
void UpdateYourCost(const SalesDocument &doc, const QString &roundRule);

}
