#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the sales editor reads the screen template of a document's layout
// template: numbered rows, each on or off, each with a caption.
namespace Sales {

struct ScreenRow
{
    int row = 0;       // 0 acts on nothing
    bool on = false;
    QString caption;
};

// The rows of a screen template text in text order. Only lines longer than
// 10 characters whose first two fields are "scrHead" and "check" count. The
// row number (a whole number, else 0) and the value (on only when exactly
// "1") come from a line of at least four fields, the caption (cut at its
// first comma) from a line of five; what a shorter line lacks is carried
// over from the line read before it.
QList<ScreenRow> ReadScreenRows(const QString &text);

// The screen template text of a layout template; nothing when the key is
// not above 0 or no template has it.
std::optional<QString> TemplateScreenText(int templateKey);

// What a tax switch (Calc Tax, Tax shipping and their second taxes, and
// Prices inc Tax) shows under a row of the template: the box is shown by
// the row, or, when the row is off but the document has the switch on,
// shown and locked; a new document takes the row's value.
struct SwitchState
{
    bool shown = false;
    bool enabled = true;
    std::optional<bool> newValue; // set for a new document
};
SwitchState TaxSwitchState(bool rowOn, bool isNewDocument, bool documentValue);

}
