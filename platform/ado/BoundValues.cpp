#include "platform/ado/BoundValues.h"

#include <QStringEncoder>

#include <charconv>

namespace ado {

BoundValues &BoundValues::date(const QDate &d)
{
    Q_ASSERT(d.isValid());
    const int y = d.year(), m = d.month(), day = d.day();
    if (y < 1 || y > 9999) // not four digits: as the date's own text gives it
        return text(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
    char16_t t[19] = {u'0', u'0', u'0', u'0', u'-', u'0', u'0', u'-', u'0', u'0',
                      u' ', u'0', u'0', u':', u'0', u'0', u':', u'0', u'0'};
    t[0] = char16_t(u'0' + y / 1000);
    t[1] = char16_t(u'0' + y / 100 % 10);
    t[2] = char16_t(u'0' + y / 10 % 10);
    t[3] = char16_t(u'0' + y % 10);
    t[5] = char16_t(u'0' + m / 10);
    t[6] = char16_t(u'0' + m % 10);
    t[8] = char16_t(u'0' + day / 10);
    t[9] = char16_t(u'0' + day % 10);
    return text(QStringView(t, 19));
}

void BoundValues::encode(QByteArray &out, std::vector<Place> &at, bool numbersAsText) const
{
    at.assign(m_slots.size(), Place{});
    // Room for every text at three bytes a character, every number's text
    // and a NUL after each value: the buffer is not moved while it is filled.
    out.resize(m_text.size() * 3 + qsizetype(m_slots.size()) * 40);
    char *const base = out.data();
    char *p = base;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot &s = m_slots[i];
        char *const start = p;
        switch (s.kind) {
        case Kind::Null:
            continue;
        case Kind::Text:
            p = utf8.appendToBuffer(p, QStringView(m_text).sliced(s.begin, s.size));
            break;
        case Kind::Whole:
            if (!numbersAsText)
                continue;
            p = std::to_chars(p, base + out.size(), s.whole).ptr;
            break;
        case Kind::Number:
            if (!numbersAsText)
                continue;
            // The shortest text that reads back as the same double.
            p = std::to_chars(p, base + out.size(), s.number).ptr;
            break;
        }
        at[i] = Place{start - base, p - start};
        *p++ = 0;
    }
    out.truncate(p - base);
}

}
