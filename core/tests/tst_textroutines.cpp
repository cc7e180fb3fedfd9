/*
 * Checks the path, text, file and picture helpers of the program. Most text and file routines run
 * through one table, whose first column names the routine that routines() calls; failures by
 * exception, cutting text to a width, generated ids, picture fields and widget placing have tests
 * of their own. Files are made in a program folder that is new for every test and every table row,
 * so no row sees what another left behind.
 */
#include "core/FileRoutines.h"
#include "core/PictureFields.h"
#include "core/ui/PictureFieldsWidgets.h"
#include "core/ui/Placing.h"
#include "core/TextRoutines.h"
#include "testsupport/TestSupport.h"
#include "testsupport/TestMain.h"

#include <QBuffer>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing alone empties an existing file first. The file is closed when the function
// returns, so the caller can read it at once. A failed open fails the test but returns only from
// this helper.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The image is 3 by 2 pixels, the size loadPictureFromField() expects to find in the label.
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}

class TestTextRoutines : public QObject
{
    Q_OBJECT

private slots:
    // Held by pointer so that each test and data row gets a newly built folder object, and
    // cleanup() destroys it before the next one is made.
    void init() { m_dir.reset(new TestSupport::ProgramDir); }
    void cleanup() { m_dir.reset(); }

    // One table for the path, text and file routines. For the file routines
    // "input" is what the file holds (or what is written) and "expected" what
    // is read back (or what the file then holds); for FileExists the input
    // names a fixture.
    void routines_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("folder of a Windows path") << "ExtractFolder" << "C:\\Data\\Shop.idb" << "C:\\Data";
        QTest::newRow("folder of a Linux path") << "ExtractFolder" << "/home/shop/Shop.idb" << "/home/shop";
        // Both kinds of slash separate, and the last one of either kind decides where the folder
        // ends.
        QTest::newRow("folder, mixed separators") << "ExtractFolder" << "C:\\Data/sub\\x.csv" << "C:\\Data/sub";
        // The separator itself is never part of the folder, so a file directly under the root
        // gives empty text and not "/".
        QTest::newRow("folder of root file") << "ExtractFolder" << "/x" << "";
        QTest::newRow("file name of a Windows path") << "ExtractFileName" << "C:\\Data\\Shop.idb" << "Shop.idb";
        QTest::newRow("file name after last slash") << "ExtractFileName" << "a\\b/c.txt" << "c.txt";
        // A path that ends in a separator has an empty file name; this is no error, unlike a path
        // with no separator at all.
        QTest::newRow("file name of a folder path") << "ExtractFileName" << "/home/shop/" << "";
        QTest::newRow("extension, last dot only") << "StripExtension" << "Shop.2024.idb" << "Shop.2024";
        QTest::newRow("extension of dot file") << "StripExtension" << ".hidden" << "";
        // Signs that do not belong in a file name become "-", but quotes are dropped: the slash
        // and the colon are replaced, and the apostrophes around A vanish.
        QTest::newRow("safe file name") << "MakeSafeFileName" << "Invoice 12/05: 'A'" << "Invoice 12-05- A";
        QTest::newRow("safe file name, every sign") << "MakeSafeFileName" << "a/b\\c*d?e>f<g%h:i|j\"k'l"
                                                    << "a-b-c-d-e-f-g-h-i-jkl";
        QTest::newRow("capitalize") << "CapitalizeWords" << "new york,usa" << "New York,Usa";
        // A hyphen does not begin a new word, so "d-e" becomes "D-e". Only first letters are
        // changed; the capitals in "eXAMPLE" are not lowered.
        QTest::newRow("capitalize after . : ;") << "CapitalizeWords" << "a.b:c;d-e eXAMPLE"
                                                << "A.B:C;D-e EXAMPLE";
        QTest::newRow("capitalize empty") << "CapitalizeWords" << "" << "";
        QTest::newRow("camel case") << "SplitCamelCase" << "AccountsReceivable" << "Accounts Receivable";
        // A digit gets a blank before it just as a capital does, and a blank that is already there
        // becomes two.
        QTest::newRow("camel case, digits and blanks") << "SplitCamelCase" << "Item2 x" << "Item 2  x";
        // A single character gives empty text, not the character itself.
        QTest::newRow("camel case, one character") << "SplitCamelCase" << "A" << "";
        QTest::newRow("camel case, lower only") << "SplitCamelCase" << "abc" << "abc";
        // Carriage return, line feed and tab are removed, but not every control character: 0x0E
        // stays.
        QTest::newRow("control characters") << "StripControlChars" << "\r12\n34\t5\x0d\x0e" << "12345\x0e";

        QTest::newRow("read: last line gets its end") << "ReadTextFile" << "one\r\ntwo" << "one\r\ntwo\r\n";
        // A line feed or carriage return alone ends a line just as the pair does, and all of them
        // come back as CR LF.
        QTest::newRow("read: LF and CR ends") << "ReadTextFile" << "a\nb\rc\r\n" << "a\r\nb\r\nc\r\n";
        QTest::newRow("read: blank lines kept") << "ReadTextFile" << "a\r\n\r\n" << "a\r\n\r\n";
        QTest::newRow("read: empty file") << "ReadTextFile" << "" << "";
        QTest::newRow("read: UTF-8") << "ReadTextFile" << "Grüße €" << "Grüße €\r\n";
        // Only the end is added. The line feed inside the text is written as it is, whereas
        // ReadTextFile would turn it into CR LF.
        QTest::newRow("write adds CR LF") << "WriteTextFile" << "x\ny" << "x\ny\r\n";
        // Empty text still writes one line end, while reading an empty file adds none.
        QTest::newRow("write empty") << "WriteTextFile" << "" << "\r\n";
        QTest::newRow("exists: plain file") << "FileExists" << "plain" << "true";
        QTest::newRow("exists: read-only file") << "FileExists" << "readonly" << "true";
        QTest::newRow("exists: hidden file") << "FileExists" << "hidden" << "true";
        QTest::newRow("exists: folder") << "FileExists" << "folder" << "false";
        QTest::newRow("exists: missing") << "FileExists" << "missing" << "false";
        QTest::newRow("exists: empty path") << "FileExists" << "" << "false";
    }

    void routines()
    {
        QFETCH(QString, routine);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        const QString file = m_dir->file(QStringLiteral("text.txt"));
        QString result;
        if (routine == QLatin1String("ExtractFolder"))
            result = Module1::ExtractFolder(input);
        else if (routine == QLatin1String("ExtractFileName"))
            result = Module1::ExtractFileName(input);
        else if (routine == QLatin1String("StripExtension"))
            result = Module1::StripExtension(input);
        else if (routine == QLatin1String("MakeSafeFileName"))
            result = Module1::MakeSafeFileName(input);
        else if (routine == QLatin1String("CapitalizeWords"))
            result = Module1::CapitalizeWords(input);
        else if (routine == QLatin1String("SplitCamelCase"))
            result = modFunctions::SplitCamelCase(input);
        else if (routine == QLatin1String("StripControlChars"))
            result = Module1::StripControlChars(input);
        else if (routine == QLatin1String("ReadTextFile")) {
            writeBytes(file, input.toUtf8());
            result = Module1::ReadTextFile(file);
        } else if (routine == QLatin1String("WriteTextFile")) {
            // The old content is longer than the new text, so anything left of it would show up
            // after the new text.
            writeBytes(file, "old content that is longer");
            Module1::WriteTextFile(file, input);
            // The raw bytes are read here because ReadTextFile evens out line ends and would hide
            // a wrong one.
            result = QString::fromUtf8(readBytes(file));
        } else if (routine == QLatin1String("FileExists")) {
            // The path stays empty for the row with empty input, which is the case that row needs.
            QString path;
            if (input == QLatin1String("plain") || input == QLatin1String("readonly")) {
                path = file;
                writeBytes(path, "x");
                if (input == QLatin1String("readonly"))
                    QFile::setPermissions(path, QFileDevice::ReadOwner);
            } else if (input == QLatin1String("hidden")) {
                path = m_dir->file(QStringLiteral(".hidden"));
                writeBytes(path, "x");
            } else if (input == QLatin1String("folder")) {
                path = m_dir->file(QStringLiteral("sub"));
                QDir().mkpath(path);
            } else if (input == QLatin1String("missing")) {
                path = m_dir->file(QStringLiteral("missing.txt"));
            }
            result = Module::FileExists(path) ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            // A misspelt routine name in the table fails here; otherwise a row that expects empty
            // text would pass without calling anything.
            QFAIL("unknown routine");
        }
        QCOMPARE(result, expected);
    }

    void pathsWithoutSeparatorFail()
    {
        // Without a separator, or without a dot for StripExtension, these routines throw and do
        // not return the input. Callers must make sure it is there or catch the exception.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Module1::ExtractFolder(QStringLiteral("Shop.idb")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Module1::ExtractFileName(QStringLiteral("Shop.idb")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Module1::StripExtension(QStringLiteral("README")));
    }

    void unreadableFileGivesEmptyText()
    {
        QCOMPARE(Module1::ReadTextFile(m_dir->file(QStringLiteral("none.txt"))), QString());
        // A folder is not readable as a file and gives empty text, with no exception.
        QCOMPARE(Module1::ReadTextFile(m_dir->path()), QString());
        // An older file in the Windows code page.
        const QString ansi = m_dir->file(QStringLiteral("ansi.txt"));
        // These bytes are not valid UTF-8, so the text has to be read as Windows-1252 instead. The
        // 0x80 settles which code page it is: there it is the euro sign, in Latin-1 a control
        // character.
        writeBytes(ansi, "M\xfcller \x80");
        QCOMPARE(Module1::ReadTextFile(ansi), QStringLiteral("Müller €\r\n"));
    }

    void writeToMissingFolderFails()
    {
        // Missing folders are not created on the way; unlike reading, writing reports its failure
        // by an exception.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 Module1::WriteTextFile(m_dir->file(QStringLiteral("no/such/x.txt")),
                                                        QStringLiteral("x")));
    }

    void deleteFileIfExists()
    {
        const QString path = m_dir->file(QStringLiteral("ro.txt"));
        writeBytes(path, "x");
        // Write permission is taken away first, since the routine must remove read-only files as
        // well.
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        Module::DeleteFileIfExists(path);
        QVERIFY(!QFileInfo::exists(path));
        Module::DeleteFileIfExists(path); // missing: nothing happens
        const QString folder = m_dir->file(QStringLiteral("keep"));
        QDir().mkpath(folder);
        // A folder of the given name is left alone, without an error.
        Module::DeleteFileIfExists(folder);
        QVERIFY(QFileInfo(folder).isDir());
    }

    void tempFolderEndsWithSeparator()
    {
        const QString temp = Module1::GetTempFolder();
        // Callers can append a file name directly.
        QVERIFY(temp.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(temp).isDir());
    }

    void cutTextToWidth_data()
    {
        // Every character is 10 units wide.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("rest");
        QTest::newRow("fits") << "abc def" << 70.0 << "abc def" << "";
        // Seven characters fit into 75 units, and the last blank among them is the fourth
        // character. The cut comes right after it, although "abc def" would fit at 70, and the
        // blank stays with the head.
        QTest::newRow("cut at blank") << "abc def ghi" << 75.0 << "abc " << "def ghi";
        QTest::newRow("cut at comma") << "ab,cdefgh" << 50.0 << "ab," << "cdefgh";
        QTest::newRow("cut at semicolon") << "abcd;efgh" << 50.0 << "abcd;" << "efgh";
        // The blank is the fifth character, exactly the last that fits into 50, and still counts
        // as a place to cut.
        QTest::newRow("blank at the estimate") << "abcd efgh" << 50.0 << "abcd " << "efgh";
        // Five characters would fit, but with no place to cut the head is one shorter: "abcd".
        QTest::newRow("one long word: one short of estimate") << "abcdefghij" << 55.0 << "abcd" << "efghij";
        QTest::newRow("narrower than two characters") << "abcdef" << 15.0 << "a" << "bcdef";
        // Not even one character fits, yet one is taken. Loops that cut until the text is empty
        // rely on this.
        QTest::newRow("narrower than one character") << "abcdef" << 3.0 << "a" << "bcdef";
        QTest::newRow("empty") << "" << 0.0 << "" << "";
    }

    void cutTextToWidth()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QString, head);
        QFETCH(QString, rest);
        const auto measure = [](const QString &s) { return 10.0 * s.size(); };
        // The routine returns the head and shortens the text passed to it, so the text afterwards
        // holds the rest.
        QCOMPARE(Module1::CutTextToWidth(measure, text, width), head);
        QCOMPARE(text, rest);
    }

    void cuttingLinesAlwaysEnds()
    {
        const QFontMetricsF metrics(QFont(QStringLiteral("Sans"), 10));
        QString text = QStringLiteral("Stainless steel hex bolts, M8x40; zinc plated washers");
        QString joined;
        int lines = 0;
        // The text has 53 characters and each cut must take at least one, so the bound of 1000 is
        // reached only if a cut takes nothing; the test then fails and does not hang.
        while (!text.isEmpty() && lines < 1000) {
            joined += Module1::CutTextToWidth(metrics, text, 1.0);
            ++lines;
        }
        QVERIFY(text.isEmpty());
        // The pieces put together give the original, so blanks at the cuts are not lost.
        QCOMPARE(joined, QStringLiteral("Stainless steel hex bolts, M8x40; zinc plated washers"));
    }

    void newTickIdShape()
    {
        // The two digit groups run together, so the pattern asks for "m", at least two digits and
        // a closing bar.
        const QRegularExpression shape(QStringLiteral("^m\\d{1,5}\\d+\\|$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString id = modFunctions::NewTickId();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // Some repeats among the 200 ids are accepted, so this does not promise that every id is
        // unique.
        QVERIFY(seen.size() > 150);
    }

    void saveFileToField()
    {
        const QString path = m_dir->file(QStringLiteral("logo.png"));
        const QByteArray png = pngBytes();
        writeBytes(path, png);
        QVariant field;
        QVERIFY(Module1::SaveFileToField(path, &field));
        QCOMPARE(field.toByteArray(), png);

        QVariant untouched(QByteArray("keep"));
        // On failure the field keeps its old value, so a missing file does not wipe a stored
        // picture.
        QVERIFY(!Module1::SaveFileToField(m_dir->file(QStringLiteral("none.png")), &untouched));
        QCOMPARE(untouched.toByteArray(), QByteArray("keep"));
        QVERIFY(!Module1::SaveFileToField(path, nullptr)); // no current row
    }

    void loadPictureFromField_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("picture") << QVariant(pngBytes()) << true;
        QTest::newRow("Null") << QVariant() << false;
        QTest::newRow("two bytes") << QVariant(QByteArray("\x89P")) << false;
        QTest::newRow("not a picture") << QVariant(QByteArray("this is no picture")) << false;
    }

    void loadPictureFromField()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, loaded);
        QLabel picture;
        // An old picture of another size is set first. Without it, a label that was never touched
        // would look the same as one that was cleared after a failed load.
        QPixmap old(5, 5);
        old.fill(Qt::blue);
        picture.setPixmap(old);
        QCOMPARE(Module1::LoadPictureFromField(&picture, &value), loaded);
        if (loaded)
            QCOMPARE(picture.pixmap().size(), QSize(3, 2));
        else
            QVERIFY(picture.pixmap().isNull());
        // Without a current row the picture stays.
        QVERIFY(!Module1::LoadPictureFromField(&picture, nullptr));
    }

    void placeRightOf()
    {
        QWidget window;
        QWidget anchor(&window);
        QWidget moved(&window);
        anchor.setGeometry(10, 20, 100, 30);
        moved.setGeometry(0, 0, 40, 40);
        // The new x is 10 + 100 + 6 = 116: the anchor's left edge, its width and the gap. The top
        // is taken from the anchor, and the moved widget keeps its own size.
        modFunctions::PlaceRightOf(&anchor, &moved, 6);
        QCOMPARE(moved.geometry(), QRect(116, 20, 40, 40));
    }

private:
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

TRO_TEST_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
