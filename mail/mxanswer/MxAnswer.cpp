#include "mail/mxanswer/MxAnswer.h"

#include <QStringList>

#include <algorithm>

namespace {

bool readU16(const QByteArray &data, int pos, quint16 &value)
{
    if (pos < 0 || pos + 2 > data.size())
        return false;
    value = quint16((quint8(data[pos]) << 8) | quint8(data[pos + 1]));
    return true;
}

void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

}

namespace modMXQuery {

QByteArray EncodeDnsName(const QString &domain)
{
    QByteArray out;
    const QStringList labels = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &label : labels) {
        // A label holds at most 63 bytes (RFC 1035 2.3.4); longer text is cut.
        const QByteArray bytes = label.toLatin1().left(63);
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    out.append('\0');
    return out;
}

QByteArray BuildMxQuery(const QString &domain)
{
    QByteArray out;
    appendU16(out, QueryId);
    out.append(char(0x01)); // QR 0, opcode 0 (standard query), RD 1
    out.append(char(0x00));
    appendU16(out, 1); // QDCOUNT
    appendU16(out, 0); // ANCOUNT
    appendU16(out, 0); // NSCOUNT
    appendU16(out, 0); // ARCOUNT
    out.append(EncodeDnsName(domain));
    appendU16(out, TypeMX);
    appendU16(out, ClassIN);
    return out;
}

bool ReadDnsName(const QByteArray &reply, int &pos, QString &name)
{
    QString out;
    int at = pos;
    int segmentStart = pos;
    int resumeAt = -1; // where the caller goes on once a pointer was followed
    int wireLength = 0;
    for (;;) {
        if (at < 0 || at >= reply.size())
            return false;
        const quint8 length = quint8(reply[at]);
        if (length == 0) {
            ++at;
            break;
        }
        const quint8 kind = length & 0xC0;
        if (kind == 0xC0) {
            // RFC 1035 4.1.4: a 14-bit offset to an earlier occurrence. It has to
            // point before the labels read so far, which also rules out loops.
            if (at + 1 >= reply.size())
                return false;
            const int target = ((length & 0x3F) << 8) | quint8(reply[at + 1]);
            if (target >= segmentStart)
                return false;
            if (resumeAt < 0)
                resumeAt = at + 2;
            at = target;
            segmentStart = target;
            continue;
        }
        if (kind != 0)
            return false; // 0x40 and 0x80 are reserved label kinds
        if (at + 1 + length > reply.size())
            return false;
        wireLength += length + 1;
        if (wireLength > 255)
            return false;
        if (!out.isEmpty())
            out.append(QLatin1Char('.'));
        out.append(QString::fromLatin1(reply.constData() + at + 1, length));
        at += 1 + length;
    }
    pos = resumeAt >= 0 ? resumeAt : at;
    name = out;
    return true;
}

void SortMXByPreference(QList<MXHost> &hosts)
{
    std::stable_sort(hosts.begin(), hosts.end(),
                     [](const MXHost &a, const MXHost &b) { return a.Preference < b.Preference; });
}

QString ParseMXAnswers(const QByteArray &reply, int pos, int answerCount, MXResult &result)
{
    result.BestHost.clear();
    result.MXHosts.clear();
    result.MXHostCount = 0;
    int bestPreference = 0;

    // The question: its name, QTYPE and QCLASS (RFC 1035 4.1.2).
    QString question;
    if (!ReadDnsName(reply, pos, question))
        return {};
    pos += 4;

    for (int i = 0; i < answerCount; ++i) {
        // A resource record (RFC 1035 4.1.3): owner name, TYPE, CLASS, TTL,
        // RDLENGTH, RDATA. An answer of another type (a CNAME first, say) ends
        // the walk with what was read.
        QString owner;
        if (!ReadDnsName(reply, pos, owner))
            break;
        quint16 type = 0;
        quint16 rdLength = 0;
        if (!readU16(reply, pos, type) || !readU16(reply, pos + 8, rdLength))
            break;
        if (type != TypeMX)
            break;
        const int rdStart = pos + 10;
        const int rdEnd = rdStart + rdLength;
        quint16 preference = 0;
        if (rdEnd > reply.size() || rdLength < 3 || !readU16(reply, rdStart, preference))
            break;
        int namePos = rdStart + 2;
        QString exchange;
        if (!ReadDnsName(reply, namePos, exchange) || namePos > rdEnd)
            break;
        exchange = exchange.trimmed();
        if (!exchange.isEmpty()) {
            const int pref = preference;
            result.MXHosts.append({exchange, pref});
            ++result.MXHostCount;
            if (result.MXHostCount == 1 || pref < bestPreference) {
                result.BestHost = exchange;
                bestPreference = pref;
            }
        }
        pos = rdEnd;
    }
    SortMXByPreference(result.MXHosts);
    return result.BestHost;
}

int ReplyAnswerCount(const QByteArray &reply)
{
    quint16 id = 0;
    quint16 count = 0;
    if (!readU16(reply, 0, id) || id != QueryId || reply.size() < 12)
        return -1;
    if (!(quint8(reply[2]) & 0x80))
        return -1; // not a response
    readU16(reply, 6, count);
    return count;
}

}
