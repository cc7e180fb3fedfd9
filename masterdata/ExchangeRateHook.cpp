/*
 * Holds one download routine for the whole process in a function-local static, empty until the
 * setter replaces it.
 */
#include "masterdata/ExchangeRateHook.h"

namespace MasterData {

namespace {
ExchangeRateDownloader &slot()
{
    static ExchangeRateDownloader downloader;
    return downloader;
}
}

void setExchangeRateDownloader(ExchangeRateDownloader downloader)
{
    slot() = std::move(downloader);
}

const ExchangeRateDownloader &exchangeRateDownloader()
{
    return slot();
}

}
