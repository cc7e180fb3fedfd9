/*
 * Appends each operation's start and end to a worker's journal as tab-separated lines, and reads
 * the journals of a run back as a list of operations. Journal::begin and Journal::end both pass
 * through write, which cleans the fields and puts the line out in one call; readJournals pairs the
 * two again by the operation's id. The signature functions turn document lines into text that
 * compares equal whatever order the lines came in.
 */
#include "ShopJournal.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace Shop {

// The wall clock, so that times written by different worker processes can be compared.
qint64 now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

// Tabs and line breaks would split a field; messages may hold both.
QString field(QString text)
{
    // Each field must stay one column of one line: "a\tb\nc" becomes "a b / c".
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1String(" / "));
    return text;
}

}

QString lineSignature(int productKey, double quantity, const QString &description)
{
    // Two fixed decimals, so that 3 and 3.0 give the same text: 101, 3 and "w1n5/0" give
    // "101|3.00|w1n5/0".
    return QStringLiteral("%1|%2|%3").arg(productKey).arg(QString::number(quantity, 'f', 2), description.trimmed());
}

QString paymentLineSignature(const QString &appliesKind, int documentKey, double amount, const QString &notes)
{
    return QStringLiteral("%1|%2|%3|%4").arg(appliesKind.trimmed()).arg(documentKey).arg(QString::number(amount, 'f', 2), notes.trimmed());
}

QString signature(QStringList lines)
{
    // Plain text order is enough, since both sides only have to agree; equal lines stay repeated
    // and so still count.
    lines.sort();
    return lines.join(QLatin1Char(';'));
}

Journal::Journal(const QString &path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Journal::write(const QStringList &fields)
{
    QStringList clean;
    for (const QString &f : fields)
        clean << field(f);
    const QByteArray line = clean.join(QLatin1Char('\t')).toUtf8() + '\n';
    // One write of the whole line: a kill ends the process between writes,
    // never inside one.
    if (m_fd >= 0 && ::write(m_fd, line.constData(), size_t(line.size())) != line.size())
        qWarning("busy shop: the journal line was not written whole");
}

void Journal::begin(const QString &op, const QString &kind, const QString &table, int key, const QString &id,
                    const QString &lines)
{
    write({QStringLiteral("begin"), op, kind, table, QString::number(key), id, QString::number(now()), lines});
}

void Journal::end(const QString &id, const QString &outcome, int key, const QString &number, const QString &message)
{
    write({QStringLiteral("end"), id, outcome, QString::number(key), number, QString::number(now()), message});
}

QList<Op> readJournals(const QString &folder)
{
    QList<Op> ops;
    // Positions in ops rather than pointers, as the list may move its elements when it grows.
    QHash<QString, qsizetype> byId;
    const QStringList files = QDir(folder).entryList({QStringLiteral("journal-*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QStringList p = QString::fromUtf8(raw).split(QLatin1Char('\t'));
            // A line with too few fields is passed over, as is the empty piece after the last line
            // break.
            if (p.value(0) == QLatin1String("begin") && p.size() >= 8) {
                Op o;
                o.op = p[1];
                o.kind = p[2];
                o.table = p[3];
                o.key = p[4].toInt();
                o.id = p[5];
                o.begun = p[6].toLongLong();
                o.lines = p[7];
                o.worker = name;
                byId.insert(o.id, ops.size());
                ops << o;
            } else if (p.value(0) == QLatin1String("end") && p.size() >= 7 && byId.contains(p[1])) {
                Op &o = ops[byId.value(p[1])];
                o.ended = true;
                o.outcome = p[2];
                // A new document began with key -1 and takes its key from the end line; an end
                // without a key leaves the begun one.
                if (p[3].toInt() > 0)
                    o.key = p[3].toInt();
                o.number = p[4];
                o.finished = p[5].toLongLong();
                o.message = p[6];
            }
        }
    }
    return ops;
}

}
