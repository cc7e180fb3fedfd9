#include "core/CommonDlgRules.h"

#include <cmath>

namespace CommonDlgRules {

QList<QPair<QString, QString>> filterPairs(const QString &filter)
{
    QList<QPair<QString, QString>> pairs;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i + 1).trimmed().isEmpty())
            continue;
        pairs.append({parts.at(i), parts.at(i + 1)});
    }
    return pairs;
}

namespace {
QString qtEntry(const QPair<QString, QString> &pair)
{
    QString patterns = pair.second;
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return pair.first.trimmed() + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
}
}

QString qtFilter(const QString &filter)
{
    QStringList entries;
    for (const auto &pair : filterPairs(filter))
        entries << qtEntry(pair);
    return entries.join(QStringLiteral(";;"));
}

QString selectedQtFilter(const QString &filter, int filterIndex)
{
    const auto pairs = filterPairs(filter);
    if (pairs.isEmpty())
        return {};
    const int index = qBound(1, filterIndex, int(pairs.size()));
    return qtEntry(pairs.at(index - 1));
}

QString filePart(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QString chosenPath(const QString &returned, const QString &defaultExt)
{
    QString path = returned;
    const qsizetype nul = path.indexOf(QChar(0));
    if (nul >= 0)
        path.truncate(nul);
    if (path.isEmpty())
        return path;
    if (!defaultExt.isEmpty() && !filePart(path).contains(QLatin1Char('.')))
        path += QLatin1Char('.') + defaultExt;
    return path;
}

PageRange printerPages(int fromPage, int toPage, int minPage, int maxPage)
{
    PageRange r;
    r.fromPage = fromPage > 0 ? fromPage : 1;
    r.toPage = toPage < r.fromPage ? r.fromPage : toPage;
    r.minPage = minPage > 0 ? minPage : 1;
    r.maxPage = r.minPage >= maxPage ? r.minPage + 1000 : maxPage;
    return r;
}

int pointSizeFromTenths(int tenths)
{
    return int(std::lround(tenths / 10.0));
}

}
