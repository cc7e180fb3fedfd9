#pragma once

#include "items/PriceMethods.h"

#include <QString>
#include <functional>
#include <optional>

// The company command "Set calc.methods and recalculate all prices": stamps
// the company's default methods and percentages onto the items of a
// department (every item for the root) and recalculates their prices.
//
//   1  question "Program will set these Default calculated methods …"; No → 10
//   2  department tree; Cancel ends the command at once
//   4  one UPDATE of the five methods and percentages (exact department)
//   5  the rounding rule in force becomes the window's rule
//   7  question "Do you want to recalculate all prices …"; No → 10
//   8  every item of the department recalculated (both flags set), progress
//      per row; 9 the changed rows written in one transaction
//   10 "Price is changed"
// A failure stops the command with a box titled "Change Calc Method"; what
// step 4 wrote stays written, the recalculation writes nothing.
namespace PriceRecalculation {

inline const QString Title = QStringLiteral("Change Calc Method");

// The company window's lists and boxes: index 0 the vendor price, 1-4 the levels.
struct Defaults
{
    QString method[5];
    QString percentText[5];
    QString roundRule;
};

// The seams of the command: the questions, the department tree (nothing when
// cancelled), the status line and the window system's pending events.
struct Host
{
    std::function<bool(const QString &prompt, const QString &title)> askYesNo;
    std::function<std::optional<QString>()> chooseDepartment;
    std::function<void(const QString &text, bool bold)> status;
    std::function<void()> processEvents;
    // Receives the rounding rule of step 5 (Module1.RoundSales).
    std::function<void(const QString &rule)> setRoundSales;
    // Shows a failure (the caller's message box).
    std::function<void(const QString &text)> fail;
};

// Step 4: the methods and percentages onto the department's items (all for
// "", "AllDepartment" or "All_Department"). Throws ado::Error.
void StampMethods(const Defaults &defaults, const QString &department);

// Steps 8 and 9: every item of the department recalculated; the changed rows
// written in one transaction. progress(position, count) runs for each row.
// Throws ado::Error (nothing written) when a price cannot be computed.
// Returns the number of items whose prices changed.
int Recalculate(const QString &department, const modFunctions::Rounding &rounding,
                const std::function<void(int position, int count)> &progress = {});

// The whole command. Returns false when it stopped on a failure.
bool Run(const Defaults &defaults, int priceDecimals, const Host &host);

// The status text of one row: "Recalculating of prices - 5 item from 120 time:3sec".
QString ProgressText(int position, int count, qint64 elapsedMs);

}
