#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

// Character widths of the standard Type 1 fonts, read from the AFM metric files
// (Adobe Font Metrics File Format, technical note 5004, section 8: "C code ; WX
// width ; ...") of the font folder. A metric file is read once per folder and
// font and then kept; a font without a metric file gets the compiled-in widths
// of the standard font of that name (Times-Roman's for a name that is not one).
class PdfFontMetrics
{
public:
    using Widths = std::array<unsigned short, 256>;

    // The names of the .afm files of a folder, without ".afm", in name order;
    // an empty list when the folder does not exist or holds none.
    static QStringList listFolder(const QString &folder);

    // Reads the width table of an AFM text. Taking lines starts after the line
    // holding "StartCharMetrics"; a line holding "-1 ;" or "EndCharMetrics"
    // ends the reading, and a text that ends before either gives all zeros.
    static Widths parseAfm(const QByteArray &afmText);

    // The widths of `fontName`: from folder/fontName.afm when it exists,
    // otherwise compiled in.
    const Widths &widths(const QString &folder, const QString &fontName);

    // Width in points of text already in the font's single-byte encoding.
    double textWidth(const QString &folder, const QString &fontName, QByteArrayView bytes, double size);

private:
    QHash<QString, Widths> m_cache;
    // The table used last: texts mostly come in runs of one font.
    const Widths *m_last = nullptr;
    QString m_lastFolder, m_lastName;
};
