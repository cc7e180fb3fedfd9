#include "database/login/UserNames.h"

#include "database/schema/Schema.h"


#include <algorithm>

namespace UserNames {

QString key(const QString &name)
{
    return name.trimmed()
        .normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC);
}

namespace {

// Default-ignorable code points that are neither control nor format
// characters: they show nothing of their own.
bool defaultIgnorable(char32_t c)
{
    return c == 0x034F                     // combining grapheme joiner
        || c == 0x115F || c == 0x1160      // Hangul fillers
        || c == 0x17B4 || c == 0x17B5      // Khmer inherent vowels
        || (c >= 0x180B && c <= 0x180F)    // Mongolian variation selectors and vowel separator
        || c == 0x3164 || c == 0xFFA0      // Hangul fillers
        || (c >= 0xFE00 && c <= 0xFE0F)    // variation selectors
        || (c >= 0xE0100 && c <= 0xE01EF); // variation selectors supplement
}

}

bool hasInvisible(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A surrogate half without its other half is no character at all.
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return true;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
        if (defaultIgnorable(c))
            return true;
    }
    return false;
}

int maxLength()
{
    static const int most = [] {
        const struct { const char *table, *column; } places[] = {
            {"Users", "UserName"}, {"Company", "AdminName"}, {"LogEvent", "UserName"}};
        int n = 0;
        for (const auto &p : places) {
            const Schema::Table *t = Schema::table(QLatin1String(p.table));
            const Schema::Column *c = t ? t->column(QLatin1String(p.column)) : nullptr;
            if (c && c->size > 0)
                n = n == 0 ? c->size : std::min(n, c->size);
        }
        return n;
    }();
    return most;
}

}
