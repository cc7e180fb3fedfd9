#pragma once

#include <QDate>
#include <QString>
#include <QUrl>

// The current exchange rate of a foreign currency from the central bank's
// statistical database, which answers a request with CSV text (one line per
// date: the date, then the rate).
//
// Both routines wait for the answer in a local event loop: the windows keep
// repainting and taking input, and the caller goes on once the answer is in
// or the time limit has passed. Nothing here shows a window.
namespace Module1 {

// Where the requests go (scheme, host and port; the path is fixed).
QString ExchangeRateService();
// Milliseconds a request may take, from sending it to the last byte.
inline constexpr int ExchangeRateTimeLimitMs = 15000;

// The body of the answer to a GET of url, as Latin-1 text; "" when there is
// none within timeLimitMs, the server answers with an error status, or the
// body passes 1 MB. *error (when given) says why in words a user can read.
QString HttpGetText(const QUrl &url, int timeLimitMs = ExchangeRateTimeLimitMs, QString *error = nullptr);

// The series suffix of a currency code: AUD → ADS, USD → USS, EUR and EURO →
// ERS, PLN → BK47, any other code unchanged.
QString ExchangeRateSuffix(const QString &code);
// The request for the week that ends on date, of the series "XUDL" + suffix.
QUrl ExchangeRateUrl(const QString &suffix, const QDate &date, const QString &service = ExchangeRateService());
// The rate in the answer: the second field of the line before the last; 1
// when the answer has no such line (header only, empty), 0 when that field is
// not a number.
double ExchangeRateFromAnswer(const QString &answer);

// The rate of the currency on date (1 when nothing usable came back). code
// is replaced by the suffix used ("USD" comes back as "USS"). *error (when
// given) says what failed when the request failed or its answer held no
// rate that is a number, and is "" otherwise.
double DownloadExchangeRate(QString &code, const QDate &date, const QString &service = ExchangeRateService(),
                            int timeLimitMs = ExchangeRateTimeLimitMs, QString *error = nullptr);

// The message a command shows when the download failed, error being what
// DownloadExchangeRate said.
QString ExchangeRateFailure(const QString &error);

}
