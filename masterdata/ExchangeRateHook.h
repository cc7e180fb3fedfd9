#pragma once

#include <QDate>
#include <QString>
#include <functional>

// "Get rate" of the currency editor asks the exchange-rate download routine
// for a rate. That routine lives with the administration code, which installs
// it here at start-up; until it does, the button stays disabled.
namespace MasterData {

// Series or currency code (the routine may write back the series it used)
// and the day; returns the rate, or 1 when none was found, and sets *error
// to what failed ("" when nothing did).
using ExchangeRateDownloader = std::function<double(QString &seriesCode, const QDate &day, QString *error)>;

void setExchangeRateDownloader(ExchangeRateDownloader downloader);
const ExchangeRateDownloader &exchangeRateDownloader();

// The series the currency editor asks for.
inline const QString ExchangeRateSeries = QStringLiteral("BK47");

}
