#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>

// Pieces shared by the symbology families of the barcode encoder. Every family
// writes its pattern, quiet zones included, into an Encoding; clsBarCode
// publishes it with the human-readable text.
namespace BarcodeDetail {

// Light modules before and after every symbol but POSTNET's.
constexpr int QuietZone = 5;

// What one symbology makes of the data.
struct Encoding
{
    QString symbol;           // "1" bar, "0" space, with quiet zones; empty when refused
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

// Writes "0"/"1" modules into a pre-sized buffer framed by quiet zones. The
// caller counts the modules of the symbol first so the string is allocated once.
class ModuleWriter
{
public:
    ModuleWriter(QString &target, qsizetype modules, int quietZone = QuietZone)
        : m_target(target)
    {
        m_target.resize(modules + 2 * quietZone);
        m_pos = reinterpret_cast<char16_t *>(m_target.data());
        m_end = m_pos + m_target.size();
        std::fill(m_end - quietZone, m_end, u'0');
        m_end -= quietZone;
        run(u'0', quietZone);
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

// Starts and ends a symbol built by appending: the quiet zones.
inline void beginSymbol(QString &out, qsizetype modules)
{
    out.reserve(modules + 2 * QuietZone);
    out.fill(QLatin1Char('0'), QuietZone);
}
inline void endSymbol(QString &out) { out.append(QLatin1StringView("00000")); }

// Writes a table entry given as wide ("1") and narrow ("0") elements, starting
// with a bar and alternating with spaces; a wide element is `wide` modules.
void appendElements(QString &out, const char *elements, int wide);

} // namespace BarcodeDetail
