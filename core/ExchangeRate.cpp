/*
 * Downloads the rate of one currency as CSV text and turns it into a number. DownloadExchangeRate
 * drives the rest: it maps the currency code to a series suffix, builds the address, waits in
 * HttpGetText for the body, then judges and reads that same text through rateField and rateValue.
 * No state is kept between calls. A failure travels as a message, empty on success, beside a
 * fallback number, so the message and not the returned rate tells whether a download worked.
 */
#include "core/ExchangeRate.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>
#include <optional>

namespace Module1 {

namespace {
// In bytes: 1,048,576. The limit is tested while data arrives and once more on the finished body.
constexpr qint64 maxAnswer = 1 << 20;
}

QString ExchangeRateService()
{
    return QStringLiteral("https://www.bankofengland.co.uk");
}

QString HttpGetText(const QUrl &url, int timeLimitMs, QString *error)
{
    // Cleared first, so that a text left from an earlier call is not taken for a failure of this
    // one.
    if (error)
        error->clear();
    const auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return failed(QStringLiteral("Not a web address: %1").arg(url.toString()));

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Reredodid Orozev"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeLimitMs);
    QNetworkReply *reply = manager.get(request);

    QEventLoop loop;
    // The transfer timeout set on the request watches for a stalled transfer; this timer bounds
    // the whole request, so a server that keeps sending a few bytes is cut off too. abort() makes
    // the reply finish, and that ends the loop.
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > maxAnswer) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(timeLimitMs);
    // A reply that has already finished sends no further signal, so entering the loop for it would
    // wait without end.
    if (!reply->isFinished())
        loop.exec();
    limit.stop();

    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError code = reply->error();
    const QString text = reply->errorString();
    reply->deleteLater();
    // Both aborts above surface as OperationCanceledError, so this test comes before the general
    // one and tooLong picks the wording. The limit is rounded up to whole seconds: 1500 ms reads
    // as 2, 15000 ms as 15.
    if (timedOut || code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError)
        return failed(tooLong ? QStringLiteral("The answer of %1 is too long.").arg(url.host())
                              : QStringLiteral("No answer from %1 within %2 seconds.")
                                    .arg(url.host())
                                    .arg(std::ceil(timeLimitMs / 1000.0)));
    if (code != QNetworkReply::NoError)
        return failed(text);
    // Covers statuses that Qt does not report as an error, such as 304; an answer without a status
    // reads as 0 and fails here as well.
    if (status < 200 || status > 299)
        return failed(QStringLiteral("%1 answered with status %2.").arg(url.host()).arg(status));
    if (body.size() > maxAnswer)
        return failed(QStringLiteral("The answer of %1 is too long.").arg(url.host()));
    // An empty body also gives an empty text, but with no error set: callers tell the two apart by
    // *error.
    return QString::fromLatin1(body);
}

// The comparison is case-sensitive, so "usd" passes through unchanged. No suffix is itself a code
// listed here, so a second pass changes nothing: "USD" gives "USS", and "USS" stays "USS".
QString ExchangeRateSuffix(const QString &code)
{
    if (code == QLatin1String("AUD"))
        return QStringLiteral("ADS");
    if (code == QLatin1String("USD"))
        return QStringLiteral("USS");
    if (code == QLatin1String("EUR") || code == QLatin1String("EURO"))
        return QStringLiteral("ERS");
    if (code == QLatin1String("PLN"))
        return QStringLiteral("BK47");
    return code;
}

QUrl ExchangeRateUrl(const QString &suffix, const QDate &date, const QString &service)
{
    // English month names, as the service reads them.
    const QLocale c = QLocale::c();
    const QString format = QStringLiteral("dd/MMM/yyyy");
    QUrl url(service + QStringLiteral("/boeapps/iadb/fromshowcolumns.asp"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("csv.x"), QStringLiteral("yes"));
    // For 10 January 2024 the range runs from 03/Jan/2024 to 10/Jan/2024, so a date without a rate
    // of its own can still get an earlier one.
    q.addQueryItem(QStringLiteral("Datefrom"), c.toString(date.addDays(-7), format));
    q.addQueryItem(QStringLiteral("Dateto"), c.toString(date, format));
    q.addQueryItem(QStringLiteral("SeriesCodes"), QStringLiteral("XUDL") + suffix);
    q.addQueryItem(QStringLiteral("CSVF"), QStringLiteral("TN"));
    q.addQueryItem(QStringLiteral("UsingCodes"), QStringLiteral("Y"));
    q.addQueryItem(QStringLiteral("VPD"), QStringLiteral("Y"));
    q.addQueryItem(QStringLiteral("VFD"), QStringLiteral("N"));
    url.setQuery(q);
    return url;
}

namespace {
// The rate field of the answer: the second field of the line before the
// last; a null text when the answer has no such line.
QString rateField(const QString &answer)
{
    // A final line end leaves an empty last part, which is why the data is in the line before the
    // last: "DATE,X\r\n10 Jan 2024,1.27\r\n" splits into three parts, and part 1 gives "1.27". A
    // header alone splits into two and is refused.
    const QStringList parts = answer.split(QStringLiteral("\r\n"));
    if (parts.size() <= 2)
        return {};
    const QString line = parts.at(parts.size() - 2);
    // Searching from position 1 demands a comma with at least one character before it.
    if (line.indexOf(u',', 1) < 1)
        return {};
    return line.split(u',').value(1).trimmed();
}

// The whole field must be a number written with a decimal point.
std::optional<double> rateValue(const QString &field)
{
    bool ok = false;
    const double rate = QLocale::c().toDouble(field, &ok);
    if (!ok || !std::isfinite(rate))
        return std::nullopt;
    return rate;
}
}

double ExchangeRateFromAnswer(const QString &answer)
{
    const QString field = rateField(answer);
    if (field.isNull())
        return 1;
    return rateValue(field).value_or(0);
}

double DownloadExchangeRate(QString &code, const QDate &date, const QString &service, int timeLimitMs,
                            QString *error)
{
    // The caller's variable changes here even when the download then fails.
    code = ExchangeRateSuffix(code);
    const QUrl url = ExchangeRateUrl(code, date, service);
    QString failure;
    const QString answer = HttpGetText(url, timeLimitMs, &failure);
    // An answer without a usable rate is a failure too: the caller says so
    // rather than showing the rate it falls back on.
    if (failure.isEmpty()) {
        const QString field = rateField(answer);
        if (field.isNull())
            failure = QStringLiteral("The answer of %1 holds no exchange rate of the series XUDL%2.").arg(url.host(), code);
        else if (!rateValue(field))
            failure = QStringLiteral("The exchange rate of the series XUDL%1 that %2 sent, \"%3\", is not a number.")
                          .arg(code, url.host(), field);
    }
    if (error)
        *error = failure;
    // After a failed request the answer is empty and this gives 1; a field that is not a number
    // gives 0. In both cases failure has been set above.
    return ExchangeRateFromAnswer(answer);
}

QString ExchangeRateFailure(const QString &error)
{
    return QStringLiteral("The exchange rate could not be downloaded.\n\n") + error;
}

}
