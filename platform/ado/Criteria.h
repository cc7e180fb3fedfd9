#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace ado {

// Compares two field values the way filters and sorts order them: Null
// first, numbers by value, dates by value, texts ignoring case.
int compareValues(const QVariant &a, const QVariant &b);

// A parsed filter or find criterion:
//   criterion := term { (AND | OR) term }       AND binds closer than OR
//   term      := '(' criterion ')' | field op value
//   field     := name | [name]
//   op        := = | <> | < | > | <= | >= | LIKE
//   value     := 'text' | "text" | #date# | number | Null | True | False
// In LIKE patterns * and % match any run of characters, _ and ? one character;
// texts compare ignoring case; a quoted text compared with a date field is
// read as a date (month first).
class Criteria
{
public:
    // Throws ado::Error on a malformed text or an unknown field.
    static std::shared_ptr<Criteria> parse(const QString &text, const std::function<int(QStringView)> &fieldIndex,
                                           const std::function<int(int)> &fieldType);
    bool matches(const std::function<QVariant(int)> &valueOf) const;

    struct Node;
    ~Criteria();

private:
    std::unique_ptr<Node> m_root;
};

}
