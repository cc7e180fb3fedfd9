#pragma once

#include "core/FilterResult.h"
#include "core/SqlCondition.h"

#include <QString>
#include <functional>

// The choices of the filter dialog for one page: what its controls hold, as
// kept in the page's section of Kestrova.ini. Check boxes are 0 or 1; the
// status list holds its list position (-1 for none) and the status name
// that position stands for.
struct FilterChoices
{
    bool chkLocation = false, chkDate = false, chkDatePaid = false, chkNumber = false, chkName = false,
         chkTotal = false, chkBalance = false, chkGroup = false, chkStatus = false, chkItem = false,
         chkAddress = false, chkPrefVendor = false;
    QString cmbLocation, txtLocation;
    QString txtDateFrom, txtDateTo;
    QString txtDatePaidFrom, txtDatePaidTo;
    QString txtNumberFrom, txtNumber;
    QString cmbName, txtName;
    QString cmbTotal, txtTotal;
    QString cmbBalance, txtBalance;
    QString cmbGroup, txtGroup;
    QString cmbStatusRMA = QStringLiteral("<>");
    int cmbStatus = -1;
    QString statusName;  // the name at position cmbStatus of the page's status list
    QString cmbItem, txtItem;
    QString txtAddress;
    QString cmbPrefVendor;

    // Reads the page's section of the settings file (missing keys give the defaults).
    static FilterChoices load(const QString &iniFile, const QString &page);
    // Writes every choice to the page's section, in the dialog's order.
    void save(const QString &iniFile, const QString &page) const;
};

namespace FilterConditions {

// The invoice numbers of the lines whose item code contains the text, quoted
// and separated by commas ("" when none). The text is bound, never spliced.
using ItemLookup = std::function<QString(const QString &item)>;
QString InvoiceNumbersWithItem(const QString &item);

// A text that is a date the way the dialog's boxes take one ("yyyy-mm-dd"
// as the picker writes it, or the system's short date); invalid otherwise.
QDate parseDate(const QString &text);

// The condition of a page built from its choices (the statement page
// excepted). The number row's empty "to" box becomes fifteen nines in the
// choices too. lookup gives the invoice numbers of the item criterion.
SqlCondition build(const QString &page, FilterChoices &choices, const ItemLookup &lookup = InvoiceNumbersWithItem);

// The statement page: the condition and the period's bounds as "mm/dd/yy".
// A bound whose box holds no date leaves its output as it was.
SqlCondition buildStatement(const QString &dateFrom, const QString &dateTo, QString *pbDateFrom, QString *pbDateTo);

}
