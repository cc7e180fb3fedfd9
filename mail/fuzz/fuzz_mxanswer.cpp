// Fuzzes the walk over the answers of a DNS reply: any datagram, any answer
// count. Under the address sanitizer a read past the datagram fails the run;
// the checks below hold the walk to what it may return.

#include "mail/mxanswer/MxAnswer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the answer count the header would claim.
    const int count = data[0];
    // A copy of exactly the datagram's bytes, so any read past it is caught.
    const QByteArray reply(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    modMXQuery::MXResult result;
    const QString best = modMXQuery::ParseMXAnswers(reply, 0, count, result);
    if (result.MXHostCount != result.MXHosts.size() || result.MXHostCount > count)
        std::abort();
    if (!best.isEmpty() && result.MXHosts.isEmpty())
        std::abort();
    for (qsizetype i = 1; i < result.MXHosts.size(); ++i)
        if (result.MXHosts[i - 1].Preference > result.MXHosts[i].Preference)
            std::abort();
    for (const auto &host : result.MXHosts)
        if (host.Host.size() > 255)
            std::abort();
    int pos = 0;
    QString name;
    if (modMXQuery::ReadDnsName(reply, pos, name) && (pos <= 0 || pos > reply.size()))
        std::abort();
    modMXQuery::ReplyAnswerCount(reply);
    return 0;
}
