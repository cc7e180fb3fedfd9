#pragma once

#include <QString>

// The fixed-layout print settings of one kind: a section of Kestrova.ini in
// the program folder named by the kind ("Invoice", "Payment", "Customer" …)
// holding caption texts Label<n>, switches Check<n>, six font groups
// Font<k>Name/Size/Bold/Italic/Underline/Strikethru/Color (document kinds also
// Font<k>Charset) and, for document kinds, the tax defaults. The company logo
// is one key, Logo of section InventoryMain, for every kind.
//
// Nothing is cached: every reader reads its key afresh and passes its own
// default, which applies only when the key is missing (a caption stored empty
// stays empty). A writer writes only its own keys and leaves every other key
// of the section alone.
class PrintSettings
{
public:
    enum class Family { Document, Payment, Statement, Other };
    // Which default a font size takes when its key is missing: the one the
    // settings dialog shows, or the one the fixed layouts print with.
    enum class FontUse { Dialog, Printed };

    struct Font
    {
        QString name = QStringLiteral("Arial");
        double size = 12;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikethru = false;
        qint32 color = 0;   // red + 256 * green + 65536 * blue
        qint32 charset = 0; // document kinds only
    };

    struct TaxDefaults
    {
        QString taxRate;  // as typed
        QString taxRate2;
        bool calcTax = false;
        bool calcTax2 = false;
        bool taxShipping = false;
        bool taxShipping2 = false;
    };

    // kind: the section; file: the settings file (Kestrova.ini of the program
    // folder when empty).
    explicit PrintSettings(QString kind, QString file = {});

    static QString defaultFile();
    static Family familyOf(const QString &kind);

    const QString &kind() const { return m_kind; }
    Family family() const { return familyOf(m_kind); }

    // Any key of the section, as text.
    QString value(const QString &key, const QString &defaultValue) const;
    bool setValue(const QString &key, const QString &value) const;

    // Label<n>; defaultValue only for a missing key.
    QString label(int n, const QString &defaultValue) const;
    bool setLabel(int n, const QString &text) const;
    // The default a fixed layout prints for caption n of this kind's family
    // ("" where the family prints nothing for n).
    QString printedCaption(int n) const;
    // The default the settings dialog shows for caption n.
    QString dialogCaption(int n) const;

    // Check<n> read as a number (default "0") equals 1.
    bool isOn(int n) const;
    bool setCheck(int n, bool on) const;

    // Font group k (1 to 6) with the family's defaults for the use.
    Font font(int k, FontUse use) const;
    // Writes the name, size, four flags and colour (document kinds also the charset).
    bool setFont(int k, const Font &font) const;
    static double defaultFontSize(Family family, int k, FontUse use);

    TaxDefaults taxDefaults() const;
    bool setTaxDefaults(const TaxDefaults &tax) const;

    // The logo file of every kind: InventoryMain/Logo, else the program
    // folder's 3DLRSIGN.WMF.
    QString logoPath() const;
    bool setLogoPath(const QString &path) const;

    // The statement captions the master record list writes when Label6 is
    // missing from the section; true when it wrote them.
    bool seedStatementCaptions() const;

    // "True"/"False" in any letter case, or a number (0 false, else true);
    // anything else is false.
    static bool readFlag(const QString &text);
    // The leading number of a text (0 when it has none), as the settings'
    // numbers are read: blanks, a sign, digits and one decimal point.
    static double leadingNumber(const QString &text);
    static QString sizeText(double size);

private:
    QString m_kind;
    QString m_file;
};
