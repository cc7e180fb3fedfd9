/*
 * Tidies the values that file, printer and font dialogs take or return, in plain functions without
 * shared state.
 */
#include "core/CommonDlgRules.h"

#include <cmath>

namespace CommonDlgRules {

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
    // Only the file part is searched, so "C:\v1.2\report" with "pdf" still becomes
    // "C:\v1.2\report.pdf".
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
    // A maximum not above the minimum is replaced: 0 and 0 give 1 to 1001.
    r.maxPage = r.minPage >= maxPage ? r.minPage + 1000 : maxPage;
    return r;
}

int pointSizeFromTenths(int tenths)
{
    return int(std::lround(tenths / 10.0));
}

}
