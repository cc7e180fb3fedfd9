#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

// The template field catalogue: for the kind of layout being designed, the
// data fields the layout designer offers in each of the four bands. An entry
// is four texts: the caption shown to the user, the field id (one source
// letter and a column or value name: "aInvNomer" is column InvNomer of the
// document's header row), the format name ("DecimalPrice", "DecimalExt",
// "Long Date", "Short Date", "Time" or empty) and the alignment ("" left,
// "1" right).
//
// Entry 0 of every list is blank (the designer's "<none>"); a kind's fields
// take entries 1 to n without a gap, in an order that matters (the designer's
// list position k is entry k, new field elements walk down the list), and
// every entry after n is blank.

struct TemplateField
{
    QString caption;
    QString fieldId;
    QString format;
    QString alignment;

    bool isBlank() const
    {
        return caption.isEmpty() && fieldId.isEmpty() && format.isEmpty() && alignment.isEmpty();
    }
    // The alignment of a new field element: 0 left, 1 right, 2 centre; a
    // blank or non-numeric text counts as 0.
    int alignmentValue() const;

    friend bool operator==(const TemplateField &, const TemplateField &) = default;
};

class TemplateFieldList
{
public:
    // Entries 0 to UpperBound; the longest list (the head list of the sales
    // documents) fills 1 to 54.
    static constexpr int UpperBound = 60;

    // A blank entry for an index outside 0 to UpperBound.
    const TemplateField &at(int index) const;
    TemplateField &operator[](int index) { return m_entries[size_t(index)]; }
    const TemplateField &operator[](int index) const { return at(index); }

    // The number n of entries 1 to n (the last entry whose caption is set).
    int count() const;
    void clear();

    // What the designer's band field list offers after "<none>": the captions
    // of entries 1 to UpperBound that are not blank after trimming, in order.
    QStringList captions() const;

    // The entry that prints what a data field of this band prints: an entry
    // with the field's id (its source letter as written, the name in any
    // letter case, as the page finds the value); of those the first with the
    // field's caption (trimmed, in any letter case) and format, else with its
    // caption, else with its format, else the first; only an entry whose
    // caption is not blank, as the designer's lists offer them. 0 for a
    // field without an id (the list's "<none>"), -1 for an id that no entry
    // has.
    int entryPrinting(const QString &fieldId, const QString &caption, const QString &format) const;

    friend bool operator==(const TemplateFieldList &, const TemplateFieldList &) = default;

private:
    std::array<TemplateField, UpperBound + 1> m_entries;
};

// The four band lists of one kind.
struct TemplateFieldCatalogue
{
    TemplateFieldList HeadFields;     // head band (picHead)
    TemplateFieldList ItemHeadFields; // detail-head band (picItemHead)
    TemplateFieldList ItemFields;     // detail band, once per line (picItem)
    TemplateFieldList FooterFields;   // footer band (picFooter); the only list of labels

    // Blanks the four lists, then fills them for the kind (compared exactly,
    // case and blanks included). A kind the catalogue does not know leaves
    // them blank. Returns whether the kind was known.
    bool load(QStringView kind);

    // The catalogue the designer reads: process-wide, holding the kind loaded last.
    static TemplateFieldCatalogue &current();

    friend bool operator==(const TemplateFieldCatalogue &, const TemplateFieldCatalogue &) = default;
};

namespace modFunctions {

// Loads the kind's catalogue into TemplateFieldCatalogue::current(). Called
// immediately before the layout designer is shown for a layout of that kind.
void LoadTemplateFields(const QString &kind);

}
