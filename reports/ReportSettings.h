#pragma once

#include "reports/ReportQuery.h"

// The report settings file InvReport.ini: per report the choices of its
// twelve column slots (written at every run), the report open last
// ([Current] Report) and the named special reports ([SpecialReport] Count,
// sections SpecialReport1, SpecialReport2 …). Values are read whole; a stored
// number outside its range is not applied.
namespace Reports::Settings {

// The program folder's InvReport.ini.
QString filePath();

// Writes Combo<i>, Filt<i>, chkReport<i>, sbtTotal<i>, TextF<i> and TextS<i>
// for every slot, grpReport and srtReport when set, and Location when
// locationShown and a location is chosen. Nothing is removed first. False
// when a value could not be written.
bool writeChoices(const QString &file, const QString &section, const ReportSetup &setup, bool locationShown);

// Applies a section's choices over the setup, with the defaults and range
// checks of a report choice. locationKeys are the keys of the Location list
// (used for the location report only): a stored key not in it leaves no
// location chosen.
void applyChoices(const QString &file, const QString &section, ReportSetup &setup, const QList<int> &locationKeys);

// A report choice: the report's fields with the item list's captions, slot i
// on entry i with "All", then the report's own saved choices.
ReportSetup chooseReport(const QString &file, const ReportInfo &report, const QHash<int, QString> &itemCaptions,
                         const QList<int> &locationKeys);

// [Current] Report: the list position to open on (0 when missing or out of range).
int currentReport(const QString &file);
bool writeCurrentReport(const QString &file, int position);

// [SpecialReport] Count and the names of SpecialReport1 … SpecialReport<Count>.
int specialCount(const QString &file);
QStringList specialNames(const QString &file);
bool writeSpecialCount(const QString &file, int count);
QString specialSection(int n);
// Writes section SpecialReport<n>: ReportName, ReportType and the choices.
bool saveSpecialReport(const QString &file, const QString &name, int n, int reportPosition, const ReportSetup &setup,
                       bool locationShown);
// The report position stored for special report n; -1 when it is out of range.
int specialReportType(const QString &file, int n);

}
