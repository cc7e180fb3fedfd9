/*
 * Checks what the program settles at startup: the user's font from the INI file and the locale,
 * text cut at a NUL, and the title from an enciphered branding file. The font and branding tests
 * create a ProgramDir, put their files into it, call the routine and then read the result from
 * Module1's globals. The routines are given no file path, so the folder and its files have to be
 * in place before the call.
 */
#include "core/AppState.h"
#include "core/Encryption.h"
#include "core/Startup.h"
#include "platform/Ini.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void missingSettingsGiveDefaults();
    void fontValues_data();
    void fontValues();
    void localeCharset_data();
    void localeCharset();
    void cutAtNul();
    void branding_data();
    void branding();
};

void TestStartup::missingSettingsGiveDefaults()
{
    // Nothing is written to the folder here, so the values below are the ones used when no font
    // setting is stored.
    TestSupport::ProgramDir dir;
    Module1::ReadUserFont(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(Module1::FontName, QString());
    QCOMPARE(Module1::FontSize, 8.0f);
    QCOMPARE(Module1::FontCharset, 0);
    QCOMPARE(Module1::FontForeColor, 0);
    QCOMPARE(Module1::FontBold, false);
    QCOMPARE(Module1::FontItalic, false);
}

void TestStartup::fontValues_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("bold");
    QTest::addColumn<QString>("color");
    QTest::addColumn<float>("expectedSize");
    QTest::addColumn<bool>("expectedBold");
    QTest::addColumn<int>("expectedColor");
    QTest::newRow("stored values") << "10.5" << "True" << "255" << 10.5f << true << 255;
    // The bold setting is true for "1" as well as for "True".
    QTest::newRow("bold as number") << "9" << "1" << "0" << 9.0f << true << 0;
    // Text that cannot be read as a number or a truth value falls back to the default of its own
    // setting: size 8, not bold, colour 0.
    QTest::newRow("not numbers keep defaults") << "big" << "maybe" << "red" << 8.0f << false << 0;
}

void TestStartup::fontValues()
{
    QFETCH(QString, size);
    QFETCH(QString, bold);
    QFETCH(QString, color);
    TestSupport::ProgramDir dir;
    const QString ini = dir.file("Kestrova.ini");
    modINI::WriteIniValue(ini, "Main_Font", "FontName", "DejaVu Sans");
    modINI::WriteIniValue(ini, "Main_Font", "FontSize", size);
    modINI::WriteIniValue(ini, "Main_Font", "FontBold", bold);
    modINI::WriteIniValue(ini, "Main_Font", "ForeColor", color);
    // Without a stored charset the Japanese locale gives 128 and replaces the font name and size,
    // as localeCharset() shows. Storing 0 therefore proves that a stored charset wins over the
    // locale.
    modINI::WriteIniValue(ini, "Main_Font", "FontCharset", "0");
    Module1::ReadUserFont(QLocale(QLocale::Japanese, QLocale::Japan));
    QTEST(Module1::FontSize, "expectedSize");
    QTEST(Module1::FontBold, "expectedBold");
    QTEST(int(Module1::FontForeColor), "expectedColor");
    // A stored charset other than 1 is kept, and so is the stored font name.
    QCOMPARE(Module1::FontCharset, 0);
    QCOMPARE(Module1::FontName, QString("DejaVu Sans"));
}

void TestStartup::localeCharset_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<float>("fontSize");
    // English locales keep the stored font name. In the other rows it is replaced, by a font of
    // the locale or by an empty name.
    QTest::newRow("US English keeps the font") << QLocale(QLocale::English, QLocale::UnitedStates) << 0 << "Stored" << 8.0f;
    QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 0 << "Stored" << 8.0f;
    // For Japanese, Chinese and Korean the locale brings its own font name and raises the size
    // from 8 to 9.
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << 128 << QString::fromUtf8("ＭＳ Ｐゴシック") << 9.0f;
    QTest::newRow("Simplified Chinese") << QLocale(QLocale::Chinese, QLocale::China) << 134 << QString::fromUtf8("宋体") << 9.0f;
    // The language is the same as in the row above, so the charset, 136 against 134, has to come
    // from the script or territory.
    QTest::newRow("Traditional Chinese") << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan) << 136 << QString::fromUtf8("新細明體") << 9.0f;
    QTest::newRow("Korean") << QLocale(QLocale::Korean, QLocale::SouthKorea) << 129 << QString::fromUtf8("굴림") << 9.0f;
    QTest::newRow("Polish") << QLocale(QLocale::Polish, QLocale::Poland) << 238 << "" << 8.0f;
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia) << 204 << "" << 8.0f;
    // German ends with charset 0 just like US English, yet loses the stored name, so the charset
    // alone does not tell whether the name is kept.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << 0 << "" << 8.0f;
    QTest::newRow("Greek") << QLocale(QLocale::Greek, QLocale::Greece) << 161 << "" << 8.0f;
    QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey) << 162 << "" << 8.0f;
    QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew, QLocale::Israel) << 177 << "" << 8.0f;
    QTest::newRow("Arabic") << QLocale(QLocale::Arabic, QLocale::Egypt) << 178 << "" << 8.0f;
    QTest::newRow("Lithuanian") << QLocale(QLocale::Lithuanian, QLocale::Lithuania) << 186 << "" << 8.0f;
    // A locale without an entry leaves the charset at 1, but the stored font name is still
    // emptied.
    QTest::newRow("Thai has no row") << QLocale(QLocale::Thai, QLocale::Thailand) << 1 << "" << 8.0f;
}

void TestStartup::localeCharset()
{
    QFETCH(QLocale, locale);
    TestSupport::ProgramDir dir;
    // Only the name is stored. The charset and size compared below thus come from the defaults or
    // the locale.
    modINI::WriteIniValue(dir.file("Kestrova.ini"), "Main_Font", "FontName", "Stored");
    Module1::ReadUserFont(locale);
    QTEST(int(Module1::FontCharset), "charset");
    QTEST(Module1::FontName, "fontName");
    QTEST(Module1::FontSize, "fontSize");
}

void TestStartup::cutAtNul()
{
    // The NUL and everything after it go: "1252", NUL, "xx" becomes "1252". Text without a NUL
    // comes back unchanged, and empty text stays empty.
    QCOMPARE(Module1::CutAtNul(QString("1252") + QChar(0) + "xx"), QString("1252"));
    QCOMPARE(Module1::CutAtNul("whole"), QString("whole"));
    QCOMPARE(Module1::CutAtNul(QString()), QString());
}

void TestStartup::branding_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<bool>("branded");
    QTest::addColumn<QString>("title");
    const QString sep = "|`|";
    // The parts are counted, not their contents: nine parts make a branding even though several of
    // them are empty.
    QTest::newRow("nine parts") << QStringList{"Shop Pro", "Disclaimer", "Support", "", "", "", "1", "0", ""}.join(sep)
                                << true << "Shop Pro";
    // A first part of blanks alone is no title, so the built-in one stays, although the file still
    // counts as a branding.
    QTest::newRow("blank title keeps ours") << QStringList{"  ", "", "", "", "", "", "", "", ""}.join(sep)
                                            << true << "Tarvik Reredodid Orozev";
    // One part too few rejects the whole file, and the usable title "Shop Pro" in it is ignored.
    QTest::newRow("eight parts are not a branding") << QStringList{"Shop Pro", "", "", "", "", "", "", ""}.join(sep)
                                                    << false << "Tarvik Reredodid Orozev";
}

void TestStartup::branding()
{
    QFETCH(QString, plain);
    TestSupport::ProgramDir dir;
    // The file is enciphered with the same key routine the program offers, so the test follows the
    // key if that changes.
    QString cipher = Encryption::EncipherSetting(plain, Encryption::BrandingKey());
    // The file may be wrapped in lines: every CR LF pair is removed before deciphering.
    cipher.insert(cipher.size() / 2, "\r\n");
    QFile f(dir.file("glbset.inn"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(cipher.toLatin1());
    f.close();
    // The file must be closed by now, as buffered bytes might otherwise not have reached the disk
    // when SettleTitle() reads it.
    Module1::SettleTitle();
    QTEST(Module1::Branding.branded, "branded");
    QTEST(Module1::AppTitle, "title");
    // The parts are expected exactly as stored, empty and blank ones included; a blank title is
    // replaced in AppTitle, not in the parts.
    if (Module1::Branding.branded)
        QCOMPARE(Module1::Branding.parts, plain.split("|`|"));
    // The windows set their titles in full: no display name is set that Qt
    // would append to each of them (it would follow the application name
    // only while none is set).
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
}

TRO_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
