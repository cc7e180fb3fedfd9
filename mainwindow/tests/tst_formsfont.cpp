// "Forms Font": the chosen font becomes the user font and is kept in
// Kestrova.ini; cancelling keeps everything as it was.
#include "core/AppState.h"
#include "mainwindow/ui/FormsFont.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QtTest>

// Each test queues the dialog's answer before FormsFont::run, then looks at Module1's font fields
// and at the ini file in its own program folder.
class TestFormsFont : public QObject
{
    Q_OBJECT
private slots:
    void chosenFontIsKept();
    void cancelChangesNothing();
};

void TestFormsFont::chosenFontIsKept()
{
    // Declared before the window, so C++ destroys it after the window and the folder outlasts
    // anything the window still does while closing.
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    Module1::FontName = QStringLiteral("Liberation Serif");
    Module1::FontSize = 8;
    Module1::FontBold = false;
    // The size travels in tenths of a point: 120 becomes 12.0 in FontSize and "12" in the ini
    // file. Weight 700 becomes FontBold true, written as "True".
    boxes.answer(Dialogs::Answer{Dialogs::Ok, {},
                                 {{QStringLiteral("FontName"), QStringLiteral("Liberation Sans")},
                                  {QStringLiteral("FontSizeTenths"), 120},
                                  {QStringLiteral("FontCharSet"), 1},
                                  {QStringLiteral("FontColor"), 255},
                                  {QStringLiteral("Weight"), 700},
                                  {QStringLiteral("FontItalic"), false}}});
    frmMain w;
    FormsFont::run(&w);
    QCOMPARE(boxes.requests().size(), 1);
    QCOMPARE(boxes.requests()[0].kind, Dialogs::Request::Font);
    // The request carries the old name, which shows that the dialog opens on the font in use and
    // not on a fixed default.
    QCOMPARE(boxes.requests()[0].values.value(QStringLiteral("FontName")).toString(), QStringLiteral("Liberation Serif"));
    QCOMPARE(Module1::FontName, QStringLiteral("Liberation Sans"));
    QCOMPARE(Module1::FontSize, 12.0f);
    QVERIFY(Module1::FontBold);
    QCOMPARE(Module1::FontForeColor, 255);
    const QString ini = dir.file(QStringLiteral("Kestrova.ini"));
    // The default is empty, so a key that was not written fails its comparison.
    auto read = [&](const char *key) { return modINI::ReadIniValue(ini, QStringLiteral("Main_Font"), QString::fromLatin1(key), {}); };
    QCOMPARE(read("FontName"), QStringLiteral("Liberation Sans"));
    QCOMPARE(read("FontSize"), QStringLiteral("12"));
    QCOMPARE(read("ForeColor"), QStringLiteral("255"));
    QCOMPARE(read("FontBold"), QStringLiteral("True"));
    QCOMPARE(read("FontItalic"), QStringLiteral("False"));
}

void TestFormsFont::cancelChangesNothing()
{
    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    Module1::FontName = QStringLiteral("Liberation Serif");
    boxes.answer(Dialogs::Cancel);
    frmMain w;
    FormsFont::run(&w);
    QCOMPARE(Module1::FontName, QStringLiteral("Liberation Serif"));
    QVERIFY(modINI::ReadIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("Main_Font"),
                                 QStringLiteral("FontName"), {}).isEmpty());
    // One request shows that run did ask and was cancelled, not that it returned early.
    QCOMPARE(boxes.requests().size(), 1);
}

TRO_TEST_MAIN(TestFormsFont)
#include "tst_formsfont.moc"
