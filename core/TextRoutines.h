#pragma once

#include <QString>

#include <functional>

class QFontMetricsF;

// Path and text routines whose exact results matter: exported file names,
// imported texts and printed layouts depend on them.
namespace Module1 {

// The text before the last "\" or "/". Throws std::invalid_argument when the
// path holds neither.
QString ExtractFolder(const QString &path);
// The text after the last "\" or "/"; same precondition.
QString ExtractFileName(const QString &path);
// The text before the last "."; throws std::invalid_argument when there is none.
QString StripExtension(const QString &fileName);

// Removes every character whose code is 13 or less (scanned barcodes).
QString StripControlChars(const QString &text);
// Upper-cases the first character and every character after a blank, ",",
// ".", ":" or ";"; the others stay as they are.
QString CapitalizeWords(const QString &text);
// Replaces / \ * ? > < % : | by "-" and removes quotation marks and apostrophes.
QString MakeSafeFileName(const QString &text);

// The head of text that fits width, cut after the last blank, "," or ";" at or
// before the estimated number of characters that fit (one character short of
// the estimate when there is none). text keeps the rest; a text that fits is
// returned whole and text becomes "". At least one character is always taken,
// so a caller that cuts until nothing is left always ends.
QString CutTextToWidth(const std::function<double(const QString &)> &textWidth, QString &text,
                       double width);
QString CutTextToWidth(const QFontMetricsF &surface, QString &text, double width);

// The separator between day, month and year in the system's short date
// format; "/" when that format has none (as the C locale's "d MMM yyyy").
QString DateSeparator();
// The date form the windows show: month, day and year joined by the system's
// date separator ("MM/dd/yy" as the status line shows today's date; with
// fullYear "MM/dd/yyyy", for dates that are typed or listed).
QString DateFormat(bool fullYear);

}

namespace modFunctions {

// "" for a text of one character or none; otherwise a blank before every
// character after the first that equals its upper-case form:
// "AccountsReceivable" gives "Accounts Receivable".
QString SplitCamelCase(const QString &text);

// A one-off identifier "m" + a number below 100000 + the tick count in
// milliseconds + "|", for rows written before their real number is known.
QString NewTickId();

}
