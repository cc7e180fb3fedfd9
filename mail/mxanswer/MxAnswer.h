#pragma once
// The DNS message pieces of the mail exchanger lookup (RFC 1035 section 4):
// the MX question the lookup sends, and the walk over the answers of a reply.
// Plain byte work with Qt Core only, so that the fuzz target can take it as it
// is: every read is checked against the end of the datagram, and compression
// pointers may only point backwards, so a hostile reply can neither make the
// walk read past its bytes nor loop.

#include <QByteArray>
#include <QList>
#include <QString>

namespace modMXQuery {

// The identifier of every query, and the one a reply must carry.
inline constexpr quint16 QueryId = 4575;
// RFC 1035 3.2.2 and 3.2.4: the MX type and the Internet class.
inline constexpr quint16 TypeMX = 15;
inline constexpr quint16 ClassIN = 1;

struct MXHost
{
    QString Host;
    int Preference = 0; // 0 to 65535, lower is preferred
};

struct MXResult
{
    QString BestHost;
    QString QueriedDomain;
    QList<MXHost> MXHosts;
    int MXHostCount = 0;
};

// The question name: each label preceded by its length, then a zero byte
// (RFC 1035 3.1). Empty labels (two dots, a closing dot) are left out.
QByteArray EncodeDnsName(const QString &domain);

// The whole query datagram: header with QueryId, recursion desired, one
// question; then the name, QTYPE MX and QCLASS IN (RFC 1035 4.1.1, 4.1.2).
QByteArray BuildMxQuery(const QString &domain);

// Reads a domain name at pos (RFC 1035 4.1.4: labels, ending in a zero byte
// or a pointer). On success pos is just past the name in the message and name
// holds the labels joined by dots. False for a name that runs past the end,
// a pointer that does not point backwards, a reserved label kind, or a name
// longer than 255 bytes.
bool ReadDnsName(const QByteArray &reply, int &pos, QString &name);

// Walks the answers of a reply from pos (just after the header): the question
// is skipped, then up to answerCount resource records are read while they are
// MX records. Fills result (hosts sorted by preference) and returns its
// BestHost: the first host of the lowest preference. A malformed record ends
// the walk with the answers read before it.
QString ParseMXAnswers(const QByteArray &reply, int pos, int answerCount, MXResult &result);

// Sorts by ascending preference; equal preferences keep their reply order.
void SortMXByPreference(QList<MXHost> &hosts);

// The answer count of a reply that answers our query (its identifier and the
// response bit checked), or -1 when it is no such reply.
int ReplyAnswerCount(const QByteArray &reply);

}
