/*
 * Pins down how settings are enciphered and read back. EncipherSetting writes the current format,
 * with random filler and no key; DecipherSetting reads that format and also an older one that
 * depends on a key. The older one is tested with fixed samples and with texts built by
 * writeOlderFormat. Each test gets a new ProgramDir, so keys that one test writes to the ini file
 * do not reach the next. RC4 is checked separately against known vectors.
 */
#include "core/Encryption.h"
#include "core/cipher/StoredCipher.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

namespace {

const QString kFiller = QStringLiteral(
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// Values in the older format as earlier versions wrote them into settings
// files: Windows-1252 bytes, decoded the way the settings reader decodes them.
QString fromAnsi(const QByteArray &bytes)
{
    // Windows-1252 gives bytes 0x80 to 0x9F characters of their own, such as the euro sign at
    // 0x80, which Latin-1 would not.
    QStringDecoder d("windows-1252");
    return d.decode(bytes);
}

// Writes plain in the older format, independently of the decoder: characters
// at even positions first, then those at odd positions; each code plus the
// key offset as three digits; the digits two by two as characters 100 + value.
QString writeOlderFormat(const QString &plain, int offset)
{
    // Positions are counted from 1 in the description above, so indexes 1, 3, 5 come first:
    // "secret" becomes "ertsce".
    QString order;
    for (qsizetype i = 1; i < plain.size(); i += 2)
        order += plain.at(i);
    for (qsizetype i = 0; i < plain.size(); i += 2)
        order += plain.at(i);
    QString digits;
    for (const QChar c : order)
        digits += QStringLiteral("%1").arg(StoredCipher::ansiCode(c) + offset, 3, 10, QLatin1Char('0'));
    QString out;
    // With an odd number of digits the last piece is a single digit, taken as a value from 0 to 9,
    // so it gives a character from 100 to 109.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        out += StoredCipher::fromAnsiCode(100 + digits.mid(i, 2).toInt());
    return out;
}

}

class TestEncryption : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_dir.reset(new TestSupport::ProgramDir); }
    void cleanup() { m_dir.reset(); }

    void shapeOfCurrentFormat()
    {
        // Layout for n characters: "!", then the text backwards with a filler after each
        // character, three more fillers, and ">". That is 2n + 5 characters, 11 for "abc" and 5
        // for an empty text.
        const QString e = Encryption::EncipherSetting(QStringLiteral("abc"));
        QCOMPARE(e.size(), 11);
        QCOMPARE(e.at(0), QLatin1Char('!'));
        QCOMPARE(e.at(10), QLatin1Char('>'));
        QCOMPARE(e.at(1), QLatin1Char('c'));
        QCOMPARE(e.at(3), QLatin1Char('b'));
        QCOMPARE(e.at(5), QLatin1Char('a'));
        for (int pos : {2, 4, 6, 7, 8, 9})
            QVERIFY2(kFiller.contains(e.at(pos)), qPrintable(e));
        // The current format does not depend on the key, so an empty, a valid and a nonsensical
        // key must all give the same text.
        for (const QString &key : {QString(), QStringLiteral("473615"), QStringLiteral("nonsense")})
            QCOMPARE(Encryption::DecipherSetting(e, key), QStringLiteral("abc"));

        const QString empty = Encryption::EncipherSetting(QString());
        QCOMPARE(empty.size(), 5);
        QVERIFY(empty.startsWith(QLatin1Char('!')) && empty.endsWith(QLatin1Char('>')));
        QCOMPARE(Encryption::DecipherSetting(empty), QString());
    }

    void twoEncipheringsDiffer()
    {
        const QString a = Encryption::EncipherSetting(QStringLiteral("abc"));
        const QString b = Encryption::EncipherSetting(QStringLiteral("abc"));
        // "abc" takes six filler characters from 62 possible ones, so an equal pair by chance is
        // about one in 57 billion.
        QVERIFY(a != b);
        QCOMPARE(Encryption::DecipherSetting(a), QStringLiteral("abc"));
        QCOMPARE(Encryption::DecipherSetting(b), QStringLiteral("abc"));
    }

    void fillerCoversAllCharacters()
    {
        // Each filler character is drawn from all 62 letters and digits.
        QSet<QChar> seen;
        // With some 2000 draws, missing one of the 62 characters by chance is practically
        // impossible.
        const QString e = Encryption::EncipherSetting(QString(2000, QLatin1Char('x')));
        // Fillers stand at the even indexes from 2; the bound leaves out the closing ">".
        for (qsizetype i = 2; i < e.size() - 1; i += 2)
            seen.insert(e.at(i));
        QCOMPARE(seen.size(), 62);
    }

    void roundTripOfAnyText()
    {
        // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
        QRandomGenerator rng(20261213);
        for (int round = 0; round < 300; ++round) {
            QString plain;
            const int n = 1 + int(rng.bounded(40));
            // Codes run from 1 to 0xD7FF, which leaves out NUL and stays below the surrogates,
            // where a lone half would not be a valid character.
            for (int i = 0; i < n; ++i)
                plain += QChar(char16_t(1 + rng.bounded(0xD7FF)));
            QCOMPARE(Encryption::DecipherSetting(Encryption::EncipherSetting(plain)), plain);
        }
        // Texts that look like the format themselves.
        for (const QString &plain : {QStringLiteral("!"), QStringLiteral(">"), QStringLiteral("!>"),
                                     QStringLiteral("p@ss wörd €")})
            QCOMPARE(Encryption::DecipherSetting(Encryption::EncipherSetting(plain)), plain);
    }

    void olderFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");

        // Written by an earlier version (bytes as they stand in the file).
        QTest::newRow("default key") << fromAnsi("\x99\x69\x8f\x9a\x9b\x90\x98\xb9\x82") << QString()
                                     << QStringLiteral("secret");
        // Ten characters give 30 digits and so 15 bytes. The first triple is "a", 97 + 122 = 219,
        // then "5", 53 + 122 = 175; the digits 21, 91, 75 become 121, 191, 175, the first three
        // bytes.
        QTest::newRow("settings key")
            << fromAnsi("\x79\xbf\xaf\x7c\x70\x88\x73\x98\x66\x75\x97\x9a\x7b\x84\x7a")
            << QStringLiteral("473615") << QStringLiteral("Pa55 word!");
        // "x" is 120, plus the offset 63 gives 183; the digits split into 18 and 3, stored as 118
        // and 103. The lone last digit must not be read as 30.
        QTest::newRow("one character, unpadded last digit")
            << fromAnsi("\x76\x67") << QStringLiteral("80697") << QStringLiteral("x");
        // The euro sign counts with its Windows-1252 code 128, not its Unicode value: 128 + 122 =
        // 250. Seven characters make 21 digits, so the final 0 stands alone as byte 100.
        QTest::newRow("ANSI letters and the euro sign")
            << fromAnsi("\x89\x8e\x82\x7b\xa1\xc7\x7b\x66\x7b\x7d\x64") << QStringLiteral("473615")
            << QStringLiteral("Müller€");
        QTest::newRow("branding key")
            << fromAnsi("\x74\x8d\xb3\x75\x8d\xa0\x73\xbf\xb7\x71\xb5\xb2\x75\xab\xb5\x76\xab\xbb")
            << QStringLiteral("80697") << QStringLiteral("Kestrova|`|x");
        // Three characters give nothing, whatever they hold.
        QTest::newRow("three characters") << fromAnsi("\x7a\x66\x77") << QStringLiteral("473615")
                                          << QString();
        // Passwords typed into the file by hand are not read back as themselves.
        QTest::newRow("plain digits") << QStringLiteral("12345678") << QString() << QString();
        // "S" has code 83, below the 100 that the smallest digit pair is stored as, so the older
        // format cannot have produced this text.
        QTest::newRow("capital letter") << QStringLiteral("Secret") << QString() << QString();
        QTest::newRow("blank inside") << QStringLiteral("ab cd") << QString() << QString();
        // Hand-made texts of even length: n is rounded half to even.
        QTest::newRow("even length, 1.5 rounds up") << QStringLiteral("!xAyBzC>") << QString()
                                                   << QStringLiteral("yx");
        // Solving 2n + 5 for length 10 gives n = 2.5, rounded to 2: the characters at indexes 3
        // and 1 are read. Length 8 gives 1.5, which also becomes 2.
        QTest::newRow("even length, 2.5 rounds down") << QStringLiteral("!xAyBzCwD>") << QString()
                                                     << QStringLiteral("yx");
        // Four characters is one fewer than even an empty text takes in the current format; the
        // result is empty.
        QTest::newRow("current form without text") << QStringLiteral("!ab>") << QString() << QString();
        // Each character is 199, so the digits are all nines: 999 - 429 = 570 is no single-byte
        // code, and the whole result is empty.
        QTest::newRow("code above 255") << fromAnsi("\xc7\xc7\xc7\xc7\xc7\xc7") << QString() << QString();
        QTest::newRow("empty") << QString() << QStringLiteral("473615") << QString();
    }

    void olderFormat()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QCOMPARE(Encryption::DecipherSetting(text, key), plain);
    }

    void olderFormatRoundTrip()
    {
        // Every length but those giving 3 or 4 characters, under the three keys.
        for (const QString &key : {QStringLiteral("BrassOtters"), QStringLiteral("473615"),
                                   QStringLiteral("80697")}) {
            const int offset = StoredCipher::keyOffset(key);
            for (int n = 1; n <= 30; ++n) {
                QString plain;
                // Gives printable ASCII from 32 to 126; adding n makes the texts of different
                // lengths start differently.
                for (int i = 0; i < n; ++i)
                    plain += QChar(char16_t(32 + (i * 37 + n) % 95));
                const QString text = writeOlderFormat(plain, offset);
                // Two characters make six digits and so three stored characters, which decipher to
                // nothing; three characters already make five.
                if (text.size() == 3 || text.size() == 4)
                    continue;
                QCOMPARE(Encryption::DecipherSetting(text, key), plain);
            }
        }
        // Fixed values, because a different offset for the same key would make values already
        // stored in the older format unreadable. Even the largest one fits three digits: 255 + 429
        // = 684.
        QCOMPARE(StoredCipher::keyOffset(QStringLiteral("BrassOtters")), 429);
        QCOMPARE(StoredCipher::keyOffset(QStringLiteral("473615")), 122);
        QCOMPARE(StoredCipher::keyOffset(QStringLiteral("80697")), 63);
    }

    void keysAreSettings()
    {
        // Before the ini file has any entries, the built-in keys apply.
        QCOMPARE(Encryption::DefaultKey(), QStringLiteral("BrassOtters"));
        QCOMPARE(Encryption::SettingsKey(), QStringLiteral("473615"));
        QCOMPARE(Encryption::BrandingKey(), QStringLiteral("80697"));

        const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
        QVERIFY(modINI::WriteIniValue(ini, QStringLiteral("Security"), QStringLiteral("DefaultKey"),
                                      QStringLiteral("473615")));
        // Section and key are written in lower case on purpose: BrandingKey() must find the entry
        // whatever its case.
        QVERIFY(modINI::WriteIniValue(ini, QStringLiteral("security"), QStringLiteral("brandingkey"),
                                      QStringLiteral("Zz9")));
        QVERIFY(modINI::WriteIniValue(ini, QStringLiteral("Security"), QStringLiteral("SettingsKey"),
                                      QString()));
        // The getters were already called above, so they must pick up later changes to the ini
        // file and not keep their first answer.
        QCOMPARE(Encryption::DefaultKey(), QStringLiteral("473615"));
        QCOMPARE(Encryption::BrandingKey(), QStringLiteral("Zz9"));
        QCOMPARE(Encryption::SettingsKey(), QStringLiteral("473615")); // blank: built-in

        // An empty key now stands for the configured default key.
        const QString written = fromAnsi("\x79\xbf\xaf\x7c\x70\x88\x73\x98\x66\x75\x97\x9a\x7b\x84\x7a");
        // No key is passed, yet the text was written with the settings key; it can be read because
        // the configured default key now has that value.
        QCOMPARE(Encryption::DecipherSetting(written), QStringLiteral("Pa55 word!"));
    }

    void rc4_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Published RC4 test vectors.
        QTest::newRow("Key") << QStringLiteral("Key") << QStringLiteral("Plaintext")
                             << QByteArray::fromHex("BBF316E8D940AF0AD3");
        QTest::newRow("Wiki") << QStringLiteral("Wiki") << QStringLiteral("pedia")
                              << QByteArray::fromHex("1021BF0420");
        QTest::newRow("Secret") << QStringLiteral("Secret") << QStringLiteral("Attack at dawn")
                                << QByteArray::fromHex("45A01F645FC35B383552544B9BF5");
    }

    void rc4()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QByteArray, cipher);
        const QString out = Encryption::RC4(plain, key);
        // The result holds one character per cipher byte, so toLatin1() recovers the bytes
        // exactly.
        QCOMPARE(out.toLatin1(), cipher);
        // RC4 combines the text with a key stream by exclusive or, so the same call with the same
        // key restores the text.
        QCOMPARE(Encryption::RC4(out, key), plain);
        QCOMPARE(Encryption::RC4(Encryption::RC4(plain, QString()), QString()), plain);
    }

private:
    // Created in init() and destroyed in cleanup(), so its lifetime is a single test or data row.
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

TRO_TEST_GUILESS_MAIN(TestEncryption)
#include "tst_encryption.moc"
