#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <stdexcept>

namespace Rendering {

// An error that ends a band: its text is the description the band shows.
class RenderError : public std::runtime_error
{
public:
    explicit RenderError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    QString description() const { return m_description; }

private:
    QString m_description;
};

// One element line of a print layout text: its fields numbered from 0 as the
// text holds them ([0] the band control, [1] the kind, [2] the index, [3] top,
// [4] left, [5] height, [6] width, then per kind).
struct ElementLine
{
    ElementLine() = default;
    explicit ElementLine(QStringList f);

    QStringList fields;
    QString kind; // fields[1]

    int count() const { return int(fields.size()); }
    QString text(int i) const { return i < fields.size() ? fields[i] : QString(); }
    // The field as a whole number, rounded; a field that is missing or not a
    // number counts as 0. Throws RenderError ("Overflow") for a number beyond
    // the 32-bit range.
    qint32 number(int i) const;

private:
    // The fields read as numbers once, since a band that repeats reads them
    // for every line row; a number beyond the 32-bit range is kept as missing.
    QList<std::optional<qint32>> m_numbers;
};

// The element lines of a print layout text by band, each band in the order of
// the text, and the band sizes of its "main" lines. Lines of 3 characters or
// fewer are skipped; a field that starts with a double quote loses its first
// and last characters. Read once per document, so that a band that repeats
// (the item band, once per line row) does not read the text again.
class LayoutLines
{
public:
    enum Band { Head, ItemHead, Item, Footer };

    explicit LayoutLines(const QString &text);

    const QList<ElementLine> &band(Band b) const { return m_bands[size_t(b)]; }

    // From the "main" lines: field [2] of each band and field [3] of "head";
    // 0 when the text has no such line. Throws like ElementLine::number.
    struct BandSize { bool present = false; qint32 height = 0; qint32 width = 0; };
    BandSize size(Band b) const { return m_sizes[size_t(b)]; }

private:
    std::array<QList<ElementLine>, 4> m_bands;
    std::array<BandSize, 4> m_sizes;
};

}
