/*
 * Settles the program's font and title in variables shared with the rest of the program. The font
 * comes from the ini file; a charset of 1 there asks for one derived from the locale by way of its
 * ANSI code page, which may also replace the configured font name and size. The title comes from
 * an enciphered file whose values stay available in Branding. Font numbers and switches that
 * cannot be read fall back one by one, the branding file as a whole.
 */
#include "core/Startup.h"
#include "platform/ProgramName.h"
#include "platform/text/Windows1252.h"

#include "core/AppState.h"
#include "core/Encryption.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>

namespace {

// Takes the words True and False in any case, then numbers, where any value but zero is true: "-1"
// and "1" both give true. Other text, the empty one included, gives the fallback.
bool toBoolean(const QString &text, bool fallback)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    return ok ? n != 0 : fallback;
}

// A value that is not a number keeps the default.
template <typename T>
T toNumber(const QString &text, T fallback)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    return ok ? static_cast<T>(n) : fallback;
}

}

namespace Module1 {

// The value is rounded before the comparison, so "1.4" and "0.6" count as on, while "1.5" becomes
// 2 and counts as off. A value that is absent or no number is off too, so an unbranded program has
// every flag off.
bool BrandingInfo::flag(int index) const
{
    bool ok = false;
    const double n = part(index).trimmed().toDouble(&ok);
    return ok && std::nearbyint(n) == 1;
}

QString CutAtNul(const QString &text)
{
    const int at = text.indexOf(QChar(0));
    return at < 0 ? text : text.left(at);
}

int GetLocaleCodePage(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Japanese: return 932;
    case QLocale::Chinese:
        return (locale.script() == QLocale::TraditionalChineseScript
                || locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong
                || locale.territory() == QLocale::Macao)
            ? 950 : 936;
    case QLocale::Korean: return 949;
    case QLocale::Polish: case QLocale::Czech: case QLocale::Slovak: case QLocale::Hungarian:
    case QLocale::Slovenian: case QLocale::Croatian: case QLocale::Romanian: case QLocale::Albanian:
    case QLocale::Bosnian:
        return 1250;
    case QLocale::Serbian:
        return locale.script() == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Russian: case QLocale::Ukrainian: case QLocale::Belarusian: case QLocale::Bulgarian:
    case QLocale::Macedonian: case QLocale::Kazakh: case QLocale::Kyrgyz: case QLocale::Mongolian:
    case QLocale::Tatar:
        return 1251;
    case QLocale::Greek: return 1253;
    case QLocale::Turkish: case QLocale::Azerbaijani: case QLocale::Uzbek: return 1254;
    case QLocale::Hebrew: return 1255;
    case QLocale::Arabic: case QLocale::Persian: case QLocale::Urdu: return 1256;
    case QLocale::Estonian: case QLocale::Latvian: case QLocale::Lithuanian: return 1257;
    case QLocale::Vietnamese: return 1258;
    case QLocale::Thai: return 874;
    case QLocale::C: return 1252;
    default: return 1252;
    }
}

int DetectLocaleCharset(const QLocale &locale)
{
    // English leaves the font name and size from the settings untouched, as it returns before the
    // name is reset.
    if (locale.language() == QLocale::English)
        return 0;
    struct Row { int codePage; int charset; const char16_t *font; float size; };
    static const Row rows[] = {
        {932, 128, u"ＭＳ Ｐゴシック", 9}, {936, 134, u"宋体", 9}, {949, 129, u"굴림", 9},
        {950, 136, u"新細明體", 9}, {1250, 238, u"", 0}, {1251, 204, u"", 0}, {1252, 0, u"", 0},
        {1253, 161, u"", 0}, {1254, 162, u"", 0}, {1255, 177, u"", 0}, {1256, 178, u"", 0},
        {1257, 186, u"", 0},
    };
    const int codePage = GetLocaleCodePage(locale);
    // Code pages without a row, 874 and 1258, leave the loop with these values: charset 1 and no
    // font name.
    FontCharset = 1;
    FontName.clear();
    for (const Row &row : rows) {
        if (row.codePage != codePage)
            continue;
        FontCharset = row.charset;
        FontName = QString::fromUtf16(row.font);
        // A size of 0 in the table keeps the size already set.
        if (row.size > 0)
            FontSize = row.size;
        break;
    }
    return FontCharset;
}

void ReadUserFont(const QLocale &locale)
{
    const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
    const QString section = QStringLiteral("Main_Font");
    FontName = modINI::ReadIniValue(ini, section, QStringLiteral("FontName"), QString());
    FontSize = toNumber<float>(modINI::ReadIniValue(ini, section, QStringLiteral("FontSize"), QStringLiteral("8")), 8.0f);
    FontCharset = toNumber<int>(modINI::ReadIniValue(ini, section, QStringLiteral("FontCharset"), QStringLiteral("1")), 1);
    FontForeColor = toNumber<int>(modINI::ReadIniValue(ini, section, QStringLiteral("ForeColor"), QStringLiteral("0")), 0);
    FontBold = toBoolean(modINI::ReadIniValue(ini, section, QStringLiteral("FontBold"), QStringLiteral("False")), false);
    FontItalic = toBoolean(modINI::ReadIniValue(ini, section, QStringLiteral("FontItalic"), QStringLiteral("False")), false);
    // The assignment matters for English, where the function returns 0 without setting FontCharset
    // itself. This step comes last because it may overwrite the name and size read above.
    if (FontCharset == 1)
        FontCharset = DetectLocaleCharset(locale);
}

BrandingInfo ReadBranding(const QString &programFolder)
{
    BrandingInfo info;
    QFile file(programFolder + QStringLiteral("/glbset.inn"));
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray bytes = file.readAll();
    QString text = Windows1252::decodeUtf8OrWindows1252(bytes);
    // Line breaks must go before deciphering, since the cipher finds characters by their position
    // and its end mark in the last place.
    text.remove(QLatin1String("\r\n"));
    const QString plain = Encryption::DecipherSetting(text, Encryption::BrandingKey());
    const QStringList parts = plain.split(QStringLiteral("|`|"));
    // With fewer than nine values the result stays unbranded and without parts, so part() gives
    // empty texts; further values are kept.
    if (parts.size() >= 9) {
        info.branded = true;
        info.parts = parts;
    }
    return info;
}

void SettleTitle()
{
    Branding = ReadBranding(ProgramFolder::path());
    AppTitle = ProgramName::name();
    // Trimming serves the test alone: a title keeps its own blanks.
    if (Branding.branded && !Branding.part(0).trimmed().isEmpty())
        AppTitle = Branding.part(0);
    // The application name only: a display name would be appended by Qt to
    // every window title, which the windows set in full themselves.
    QCoreApplication::setApplicationName(AppTitle);
    Dialogs::setDefaultTitle(AppTitle);
}

}
