#pragma once

#include <QString>
#include <QStringView>

// Pieces shared by the symbology families of the barcode encoder. Every family
// writes its symbol without quiet zones into an Encoding; clsBarCode adds the
// quiet zones and publishes the human-readable text.
namespace BarcodeDetail {

// What one symbology makes of the data.
struct Encoding
{
    QString symbol;           // "1" bar module, "0" space module; empty when refused
    QString dataCode;         // human-readable text, valid when dataCodeSet
    bool dataCodeSet = false;
    QString supplement;       // EAN/UPC add-on digits, valid when supplementSet
    bool supplementSet = false;
    QString error;            // the refusal, empty when a symbol was made

    void setDataCode(const QString &text)
    {
        dataCode = text;
        dataCodeSet = true;
    }
    bool refuse(const QString &message)
    {
        symbol.clear();
        error = message;
        return false;
    }
};

// The characters 0 to 9 of the text in their order; everything else is dropped.
QString digitsOnly(QStringView text);

// Upper-cases a to z only, so that no letter outside ASCII turns into one the
// symbologies can hold (QString::toUpper turns "ß" into "SS").
QString asciiUpper(QStringView text);

inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Appends characters of "0"/"1" patterns to a pre-sized buffer. The caller
// counts the modules first so the string is allocated once.
class ModuleWriter
{
public:
    explicit ModuleWriter(QString &target, qsizetype modules)
        : m_target(target)
    {
        m_target.resize(modules);
        m_pos = reinterpret_cast<char16_t *>(m_target.data());
        m_end = m_pos + modules;
    }
    // The low `width` bits of `bits`, most significant first.
    void bits(unsigned bits, int width)
    {
        for (int i = width - 1; i >= 0; --i)
            *m_pos++ = (bits >> i) & 1u ? u'1' : u'0';
    }
    void text(const char *modules)
    {
        while (*modules)
            *m_pos++ = char16_t(*modules++);
    }
    void run(char16_t module, int count)
    {
        for (int i = 0; i < count; ++i)
            *m_pos++ = module;
    }
    bool full() const { return m_pos == m_end; }

private:
    QString &m_target;
    char16_t *m_pos = nullptr;
    char16_t *m_end = nullptr;
};

// Writes a table entry given as wide ("1") and narrow ("0") elements, starting
// with a bar and alternating with spaces; a wide element is `wide` modules.
void appendElements(QString &out, const char *elements, int wide);

} // namespace BarcodeDetail
