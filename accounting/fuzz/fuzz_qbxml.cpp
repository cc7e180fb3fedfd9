// Responses come from another program: any text must be read or refused
// without a crash, and a refused text must leave the collections as they were.
#include "accounting/qbxml/ResponseReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    modQuickBooks::ReadLimits limits;
    limits.maxCharacters = 1 << 20;
    double seed = 0.5;
    const modQuickBooks::RandomSource random = [&seed] {
        seed = seed * 0.618 + 0.123;
        seed -= int(seed);
        return seed;
    };
    for (int kind : {0, 4, 8, 16, 22, 36, 40, 9}) {
        modQuickBooks::QbCollections collections;
        collections.colCustomers.add(std::make_shared<Customer>(), QStringLiteral("Kept"));
        const auto result = modQuickBooks::readQueryResponse(text, kind, collections, limits, random);
        if (result.outcome == modQuickBooks::ReadOutcome::LoadFailed
            && (collections.colCustomers.count() != 1 || result.reason.isEmpty()))
            std::abort();
    }
    const auto status = modQuickBooks::readAddResponse(text, QStringLiteral("CustomerAdd"), QStringLiteral("ListID"), limits);
    if (status.outcome == modQuickBooks::AddResponseResult::LoadFailed && status.reason.isEmpty())
        std::abort();
    return 0;
}
