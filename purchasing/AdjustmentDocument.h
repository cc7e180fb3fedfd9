#pragma once

#include "platform/ado/AdoTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

// A new inventory adjustment without any window: the stock-keeping items
// with their quantity on hand (at all locations, at one, or per expiration
// date at one), the counted quantities the user types, the differences and
// their value, and the save. The adjustment is stored in the item receipt
// tables: a Receiver row with TxnType 4 and one ReceiverDetail line per
// changed item whose ToDayReceiv is the difference, so that stock (always
// received less issued) follows without any stored quantity.
namespace Purchasing {

// One row of the on-hand list; its columns in the grid's order.
namespace AdjustCol {
enum : int { ProductKey = 0, FullName, InvDescription, On_Hand, NewQuantity, Difference, YourCost, ProdType, Warranty, Count };
}

struct AdjustmentRow
{
    int productKey = 0;
    QString fullName;
    QString description;
    double onHand = 0;
    QString newQuantity; // as typed
    QString difference;  // computed: " 3", "-3", or "" while nothing numeric was typed
    double cost = 0;
    int prodType = 0;
    QDate warranty;      // the expiration date (per-date list only)
};

class AdjustmentDocument
{
public:
    // ---- public members of the window ---------------------------------------
    QString pbRegim = QStringLiteral("Adjustment");
    int pbReceiverKey = -1;
    QString pbReceiverNomer;
    bool pbNew = true;
    bool pbNeedSave = false;

    // ---- header ---------------------------------------------------------------
    QString number;
    QDate date;
    QString memo;
    int warehouse = 0;       // 0: all locations
    int customer = 0;        // the adjustment's customer or job (TermsKey)
    QString customerName;
    QString department;      // "" for every department
    bool expiration = false; // list per expiration date
    double total = 0;        // value of the differences

    QList<AdjustmentRow> rows;

    // A message with an OK button; the title may be empty.
    std::function<void(const QString &text, const QString &title)> message;

    // A new adjustment: the next free receipt number, today, every location.
    // False when the connection is lost; a failing query raises ado::Error.
    bool Form_Load();
    // Reads the list again for the location, department and expiration
    // choice; the per-date list needs a location and takes location 1 when
    // none is chosen. Typed quantities are dropped.
    void loadOnHand();
    // Differences of every row with a numeric new quantity, and the total.
    void CalculateDifferences();
    // A row for an item created meanwhile (the item editor's "New item").
    void appendItem(int productKey);
    // The row holding `text` (exact or contained, ignoring case) after row
    // `from`, wrapping round; -1 when none.
    int findRow(const QString &text, bool exact, int from) const;

    enum class Outcome { Saved, Refused, Failed };
    // Checks and writes the adjustment in one transaction. The box to focus
    // after a refusal: 1 the number, 2 the location; -1 none.
    Outcome save();
    int focusBox = -1;

    // The on-hand query of a list for a database kind (parameters: the
    // location twice when one is chosen, then the department when one is
    // chosen). Both kinds give the same rows.
    static QString onHandQuery(bool atLocation, bool withDepartment, ado::Engine engine);
    static QString expirationQuery(bool withDepartment);

private:
    void refuse(const QString &text, const QString &title, int box);
};

}
