#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

namespace ado {

// The values of one run of a statement, each of a known kind, in the order
// of the statement's "?" placeholders: no QVariant and no string is made per
// value (the texts are copied into one buffer, reused when the values are
// cleared for the next run). A writer that runs the same statement for many
// rows (an import) fills one per row.
//
// Each value is bound as the QVariant of the same kind is (Connection's
// other Execute): a whole number as an integer, a number as a double (to a
// server as the shortest text that reads back as the same double), a date
// as the date text of the engines ("yyyy-MM-dd 00:00:00"), a text as it is
// (an empty text is a text, not Null), and Null.
class BoundValues
{
public:
    enum class Kind : unsigned char { Null, Whole, Number, Text };

    void clear()
    {
        m_slots.clear();
        m_text.clear();
    }
    void reserve(qsizetype values, qsizetype characters)
    {
        m_slots.reserve(size_t(values));
        m_text.reserve(characters);
    }

    BoundValues &null()
    {
        m_slots.push_back(Slot{Kind::Null, 0, 0, 0, 0});
        return *this;
    }
    BoundValues &whole(qint64 v)
    {
        m_slots.push_back(Slot{Kind::Whole, v, 0, 0, 0});
        return *this;
    }
    BoundValues &number(double v)
    {
        m_slots.push_back(Slot{Kind::Number, 0, v, 0, 0});
        return *this;
    }
    BoundValues &text(QStringView v)
    {
        m_slots.push_back(Slot{Kind::Text, 0, 0, m_text.size(), v.size()});
        m_text.append(v);
        return *this;
    }
    // Null for an empty text.
    BoundValues &textOrNull(QStringView v) { return v.isEmpty() ? null() : text(v); }
    // A valid date.
    BoundValues &date(const QDate &d);

    qsizetype size() const { return qsizetype(m_slots.size()); }
    Kind kind(qsizetype i) const { return m_slots[size_t(i)].kind; }
    qint64 wholeAt(qsizetype i) const { return m_slots[size_t(i)].whole; }
    double numberAt(qsizetype i) const { return m_slots[size_t(i)].number; }
    // The text of a Text value (empty for the other kinds).
    QStringView textAt(qsizetype i) const
    {
        const Slot &s = m_slots[size_t(i)];
        return QStringView(m_text).sliced(s.begin, s.size);
    }
    qsizetype textCharacters() const { return m_text.size(); }

    // The values as the engines take them in text form, each followed by a
    // NUL in `out`: the UTF-8 of each text (and date), and for the server
    // the decimal text of each number. Each
    // value's place in `out` goes to `at` ({-1, 0} for Null, and for a number
    // bound as such on the file engine: `numbersAsText` false).
    struct Place
    {
        qsizetype offset = -1;
        qsizetype length = 0; // without the NUL
    };
    void encode(QByteArray &out, std::vector<Place> &at, bool numbersAsText) const;

private:
    struct Slot
    {
        Kind kind;
        qint64 whole;
        double number;
        qsizetype begin, size; // a text's place in m_text
    };
    std::vector<Slot> m_slots;
    QString m_text;
};

}
