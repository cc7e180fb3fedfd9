/*
 * Cuts up paths, cleans and splits texts, and builds the date form and one-off identifiers. The
 * routines keep no state between calls, except a counter behind the identifiers that threads
 * share. Path routines throw when the mark they look for is absent, so a caller must know that it
 * is there or catch the exception; the text routines accept an empty text.
 */
#include "core/TextRoutines.h"

#include <QDeadlineTimer>
#include <QFontMetricsF>
#include <QLocale>
#include <QRandomGenerator>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

// The later of the two wins, so a path may mix them: "C:\a/b.txt" gives 4. Neither present gives
// -1, which the callers turn into an exception.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

[[noreturn]] void invalidArgument()
{
    throw std::invalid_argument("Invalid procedure call or argument");
}

}

namespace Module1 {

QString ExtractFolder(const QString &path)
{
    const qsizetype at = lastSeparator(path);
    if (at < 0)
        invalidArgument();
    return path.left(at);
}

QString ExtractFileName(const QString &path)
{
    const qsizetype at = lastSeparator(path);
    if (at < 0)
        invalidArgument();
    return path.mid(at + 1);
}

// Expects a bare file name, since a dot in a folder name would count as well. "a.tar.gz" gives
// "a.tar" and ".ini" gives an empty text.
QString StripExtension(const QString &fileName)
{
    const qsizetype at = fileName.lastIndexOf(QLatin1Char('.'));
    if (at < 0)
        invalidArgument();
    return fileName.left(at);
}

QString StripControlChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() > 13)
            out += c;
    }
    return out;
}

QString CapitalizeWords(const QString &text)
{
    static const QString breaks = QStringLiteral(" ,.:;");
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i == 0 || breaks.contains(out.at(i - 1)))
            out[i] = out.at(i).toUpper();
    }
    return out;
}

QString MakeSafeFileName(const QString &text)
{
    static const QString unsafe = QStringLiteral("/\\*?><%:|");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            continue;
        out += unsafe.contains(c) ? QLatin1Char('-') : c;
    }
    return out;
}

QString CutTextToWidth(const std::function<double(const QString &)> &textWidth, QString &text,
                       double width)
{
    const double full = text.isEmpty() ? 0 : textWidth(text);
    if (full <= width || full <= 0) {
        QString all = text;
        text.clear();
        return all;
    }
    // The estimate assumes characters of average width: 20 characters measuring 100 with a width
    // of 50 give 10. The head is not measured again, so its width is approximate.
    const qsizetype estimate = qsizetype(std::floor(width * double(text.size()) / full));
    qsizetype cut = -1; // 1-based position of the last character taken
    for (qsizetype pos = std::min(estimate, text.size()); pos >= 1; --pos) {
        const QChar c = text.at(pos - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';')) {
            cut = pos;
            break;
        }
    }
    // With no break to cut at, an estimate of 10 takes 9 characters.
    if (cut < 0)
        cut = estimate - 1;
    // A width narrower than two characters would otherwise take nothing and
    // leave the text as it was, and a caller cutting lines would never end.
    if (cut < 1)
        cut = 1;
    const QString head = text.left(cut);
    text = text.mid(cut);
    return head;
}

QString CutTextToWidth(const QFontMetricsF &surface, QString &text, double width)
{
    return CutTextToWidth([&surface](const QString &s) { return surface.horizontalAdvance(s); },
                          text, width);
}

QString DateSeparator()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    for (const QChar ch : format) {
        // Letters are field codes and apostrophes enclose literal text; the first other character
        // that is no space is the separator, so "dd.MM.yyyy" gives ".".
        if (!ch.isLetter() && ch != u'\'' && !ch.isSpace())
            return ch;
    }
    return QStringLiteral("/");
}

QString DateFormat(bool fullYear)
{
    const QString sep = DateSeparator();
    return QStringLiteral("MM") + sep + QStringLiteral("dd") + sep + (fullYear ? QStringLiteral("yyyy") : QStringLiteral("yy"));
}

}

namespace modFunctions {

QString SplitCamelCase(const QString &text)
{
    if (text.size() <= 1)
        return {};
    QString out;
    out.reserve(text.size() * 2);
    out += text.at(0);
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == c.toUpper())
            out += QLatin1Char(' ');
        out += c;
    }
    return out;
}

QString NewTickId()
{
    static std::atomic<int> counter{0};
    int value = counter.load();
    int next = 0;
    do {
        // After 1000001 the count starts again at 1. A failed exchange reloads value, so next is
        // worked out afresh and no two threads take the same step of the counter.
        next = (value > 1000000 ? 0 : value) + 1;
    } while (!counter.compare_exchange_weak(value, next));

    // The number depends on the counter alone, as a generator reseeded with it.
    QRandomGenerator seeded{quint32(next)};
    const int r = int(std::floor(seeded.generateDouble() * 100000));
    // Milliseconds of the monotonic clock, as a 32-bit tick count.
    const quint32 ticks = quint32(QDeadlineTimer::current().deadline() & 0xFFFFFFFF);
    return QLatin1Char('m') + QString::number(r) + QString::number(ticks) + QLatin1Char('|');
}

}
