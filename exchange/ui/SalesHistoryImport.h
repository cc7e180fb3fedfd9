#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The sales-order list's import of a marketplace sales-history file: the
// file and append question, the working copy beside the file, the order
// group, the run with its questions and progress, and the closing report.
namespace SalesHistoryImport {

// What the command shows besides message boxes; the defaults open the real
// windows, tests replace them.
struct Windows
{
    // The order-group dialog: false when cancelled, else the group and prefix.
    std::function<bool(QWidget *owner, QString &group, QString &prefix)> orderGroup;
    // The new-item question: 1 item, 2 assembly, 0 Cancel.
    std::function<int(QWidget *owner, const QString &itemText)> newItem;
    // The item editor on a new assembly.
    std::function<void(QWidget *owner, int productKey)> editAssembly;
    // The closing report when orders were left out.
    std::function<void(QWidget *owner, const QString &headline, const QStringList &lines)> report;
    // The downloaded exchange rate of a currency for a date.
    std::function<std::optional<double>(const QString &code, const QDate &date)> rate;
};
Windows &windows();

// Runs the command for the list kind ("Order"); returns the orders imported.
int run(QWidget *owner, const QString &kind);

}
