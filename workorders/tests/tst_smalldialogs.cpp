/*
 * Drives the small dialogs and the records behind them by setting fields, clicking buttons from
 * code and reading the result members afterwards. Most windows are filled by Form_Load, finished
 * by a button and then asked for their result, with pbOK telling OK from Cancel. The tests of
 * notes and comments work on a database through the fixture; the others need none, but still run
 * once per engine because the engine rows are global. Hooks installed for the whole program are
 * removed by the test that sets them.
 */
#include "core/CommandRegistry.h"
#include "core/AppContext.h"
#include "core/Module1.h"
#include "testsupport/SharedConnectionFixture.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"
#include "workorders/SmallDialogs.h"
#include "workorders/ui/WorkOrdersCommands.h"
#include "workorders/ui/dlgAuttoNotes.h"
#include "workorders/ui/dlgYesNo.h"
#include "workorders/ui/frmComments.h"
#include "workorders/ui/frmOrderGroup.h"
#include "items/MissingItems.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "items/ui/frmAddItem.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using WorkOrders::CommentRecord;

namespace {

// Saves a picture of a window when TRO_SHOT_DIR names a folder.
void shotOfDialog(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("TRO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // The window is shown first and stays shown, so with the variable set the rest of the test
    // runs on a visible window. The folder has to exist already, as saving a picture does not
    // create it.
    w->show();
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

// Slots run in the order they are declared, and a function with a _data partner runs once per row
// of it for each engine.
class TestSmallDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data() { TestSupport::addEngineRows(); }
    void cleanupTestCase() { SharedConnectionFixture::releaseAll(); }

    void autoNoteLines_data();
    void autoNoteLines();
    void autoNotesBox();
    void commentSave_data();
    void commentSave();
    void commentEditorKeepsWindowOnRefusal();
    void yesNoMembers();
    void missingItemQuestionGoesThroughYesNo();
    void orderGroupRemembersPrefix();
    void quantityPromptTakesNumbersOnly_data();
    void quantityPromptTakesNumbersOnly();
};

// Closed by its title bar the question leaves answ false (from loading) and
// what the caller set; Yes reads the check box, hidden or not.
void TestSmallDialogs::yesNoMembers()
{
    dlgYesNo d;
    // Set to the opposite of what is expected, so the check after closing proves that Form_Load
    // cleared it. The next two members are set to show that loading leaves them alone.
    d.answ = true;
    d.pbOnlyAdd = true;
    d.cNotAsk = 1;
    d.Form_Load();
    d.show();
    d.close();
    QVERIFY(!d.answ);
    QVERIFY(d.pbOnlyAdd);
    QCOMPARE(d.cNotAsk, 1);
    // isVisibleTo tells whether a button would show if its window did. Plain isVisible would be
    // false for all of them here, because the window is already closed.
    QVERIFY(d.YesButton->isVisibleTo(&d) && d.NoButton->isVisibleTo(&d) && d.chkNotAsk->isVisibleTo(&d));
    QVERIFY(!d.cmdOnlyAddNew->isVisibleTo(&d) && !d.cmdUpdateAll->isVisibleTo(&d) && !d.cmdCancel->isVisibleTo(&d));
    d.Msg->setText(QStringLiteral("Item \"BOLT\" is not in the item list. Add it?"));
    shotOfDialog(&d, QStringLiteral("dlgYesNo"));
    d.chkNotAsk->setChecked(true);
    d.YesButton->click();
    QVERIFY(d.answ);
    QCOMPARE(d.cNotAsk, 1);
    // Loading again clears the Yes of the click before, so each round starts from answ false.
    d.Form_Load();
    d.chkNotAsk->setChecked(false);
    // cNotAsk is still 1 from the round before. Its change to 0 shows that Yes reads the check box
    // even while it is hidden.
    d.chkNotAsk->hide();
    d.YesButton->click();
    QCOMPARE(d.cNotAsk, 0);
    d.Form_Load();
    d.NoButton->click();
    QVERIFY(!d.answ);
    d.cmdUpdateAll->show();
    d.cmdUpdateAll->click();
    QVERIFY(d.pbUpdateAll);
}

// With the question window installed the missing-item routine offers
// "Add records without question".
void TestSmallDialogs::missingItemQuestionGoesThroughYesNo()
{
    // Makes the question window the handler behind Module1::AskYesNoQuestion. The responder then
    // answers in place of a person, and its cNotAsk value must come back in the answer.
    installYesNoQuestion();
    QList<Dialogs::Request> asked;
    Dialogs::setResponder([&asked](const Dialogs::Request &r) {
        asked << r;
        Dialogs::Answer a;
        a.result = Dialogs::Yes;
        a.values.insert(QStringLiteral("cNotAsk"), 1);
        return a;
    });
    const Module1::YesNoAnswer answer = Module1::AskYesNoQuestion(QStringLiteral("Add BOLT?"));
    // Both hooks outlive this function, and the responder holds a reference to the local list.
    // They are removed before the checks because a failing check returns at once and would leave
    // them installed.
    Dialogs::setResponder({});
    Module1::setYesNoQuestion({});
    QVERIFY(answer.answ);
    QCOMPARE(answer.cNotAsk, 1);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, QStringLiteral("Add BOLT?"));
    QCOMPARE(asked[0].title, QStringLiteral("Yes or No"));
    QCOMPARE(asked[0].values.value(QStringLiteral("checkBox")).toString(), QStringLiteral("Add records without question"));
}

void TestSmallDialogs::orderGroupRemembersPrefix()
{
    TestSupport::ProgramDir dir;
    // Only EBay2 gets a stored prefix, so the empty prefix of EBay1 and the filled one of EBay2
    // show that each group has its own.
    modINI::WriteIniValue(dir.file(QStringLiteral("Kestrova.ini")), QStringLiteral("OrderGroup"), QStringLiteral("EBay2"),
                          QStringLiteral("EB2-"));
    frmOrderGroup d;
    QCOMPARE(d.Combo1->currentText(), QStringLiteral("EBay1"));
    QCOMPARE(d.txtPrefix->text(), QString());
    // Changing the group loads its stored prefix into the text field, replacing what stood there.
    d.Combo1->setCurrentIndex(1);
    QCOMPARE(d.txtPrefix->text(), QStringLiteral("EB2-"));
    d.txtPrefix->setText(QStringLiteral("E2/"));
    shotOfDialog(&d, QStringLiteral("frmOrderGroup"));
    // OK hands the group and prefix to the caller and also stores the prefix, which the second
    // window reads back below.
    d.cmdOK->click();
    QVERIFY(d.pbOK);
    QCOMPARE(d.pbGroup, QStringLiteral("EBay2"));
    QCOMPARE(d.pbPrefix, QStringLiteral("E2/"));
    frmOrderGroup again;
    again.Combo1->setCurrentIndex(1);
    QCOMPARE(again.txtPrefix->text(), QStringLiteral("E2/"));
    again.cmdCancel->click();
    QVERIFY(!again.pbOK);
}

void TestSmallDialogs::quantityPromptTakesNumbersOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("quantity");
    QTest::newRow("number") << "2.5" << 2.5;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

// setText puts in any text, as typing might not, so the conversion at OK is what gets tested. Text
// that is no number gives quantity 0 with pbOK still true, so a caller cannot tell it from a typed
// 0 by pbOK.
void TestSmallDialogs::quantityPromptTakesNumbersOnly()
{
    QFETCH(QString, typed);
    frmAddItem d;
    d.txtQty->setText(typed);
    d.cmdOK->click();
    QVERIFY(d.pbOK);
    QTEST(d.pbQty, "quantity");
}

void TestSmallDialogs::autoNoteLines_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << QVariant(QStringLiteral("Waiting for payment\r\nCancelled by customer"))
                               << QStringList{QStringLiteral("Waiting for payment"), QStringLiteral("Cancelled by customer")};
    // Splits into five pieces: an empty one, A, two blanks, B and the empty rest after the last
    // break. Only A and B stay. The last break is a lone line feed, so both kinds of line end are
    // covered.
    QTest::newRow("blank lines skipped") << QVariant(QStringLiteral("\r\nA\r\n  \r\nB\n"))
                                         << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    QTest::newRow("empty") << QVariant(QString()) << QStringList{};
    QTest::newRow("null") << QVariant() << QStringList{};
}

void TestSmallDialogs::autoNoteLines()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, lines);
    SharedConnectionFixture fx(engine);
    QCOMPARE(WorkOrders::AutoNoteLines(), QStringList{}); // no company row
    // The note is bound as a parameter, so line breaks and a null reach the column as they are.
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, AutoNote) VALUES ('Shop', ?)"), {stored});
    QCOMPARE(WorkOrders::AutoNoteLines(), lines);
}

// OK returns the chosen note, a blank and the picked date; Cancel returns nothing.
void TestSmallDialogs::autoNotesBox()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("INSERT INTO Company (CompanyName, AutoNote) VALUES ('Shop', ?)"),
            {QStringLiteral("First\r\nSecond")});
    dlgAuttoNotes box;
    box.Form_Load();
    // Loading fills the list from the company's note, one entry per line, and preselects the first
    // entry and today's date.
    QCOMPARE(box.cmbNote->count(), 2);
    QCOMPARE(box.cmbNote->currentText(), QStringLiteral("First"));
    QCOMPARE(box.DTPicker1->date(), QDate::currentDate());
    shotOfDialog(&box, QStringLiteral("autonotes"));
    box.cmbNote->setCurrentIndex(1);
    const QDate picked(2024, 3, 5);
    box.DTPicker1->setDate(picked);
    box.cmdOK->click();
    QVERIFY(box.pbOK);
    // The expected date is formatted with the system's own locale, so the test holds under any
    // regional setting. A fixed text would pass only under one.
    QCOMPARE(box.pbResult, QStringLiteral("Second ") + QLocale::system().toString(picked, QLocale::ShortFormat));

    dlgAuttoNotes again;
    again.Form_Load();
    again.cmdCancel->click();
    QVERIFY(!again.pbOK);
    QCOMPARE(again.pbResult, QString());
}

void TestSmallDialogs::commentSave_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");
    // Each row reads "PKey|Comments|Inactive". A refused save must leave exactly these two.
    const QStringList before{QStringLiteral("1|Thank you|0"), QStringLiteral("2|Net 30 days|0")};
    QTest::newRow("new") << true << QStringLiteral("  Call before delivery ") << QString()
                         << (before + QStringList{QStringLiteral("3|Call before delivery|1")});
    QTest::newRow("edit") << false << QStringLiteral("Net 45 days") << QString()
                          << QStringList{QStringLiteral("1|Thank you|0"), QStringLiteral("2|Net 45 days|1")};
    // A comment must not count as a duplicate of itself. Inactive turning from 0 to 1 shows that
    // the row was really written, although its text is the same.
    QTest::newRow("edit keeps its own text") << false << QStringLiteral("Net 30 days") << QString()
                                             << QStringList{QStringLiteral("1|Thank you|0"), QStringLiteral("2|Net 30 days|1")};
    QTest::newRow("empty") << true << QStringLiteral("   ") << QStringLiteral("Please enter text") << before;
    // The text is compared trimmed and without regard to case, so " thank YOU " meets the stored
    // "Thank you".
    QTest::newRow("taken once trimmed") << true << QStringLiteral(" thank YOU ")
                                        << QStringLiteral("This  text is already in use.\r Please use another text.") << before;
    // 251 characters is one more than the longest comment allowed.
    QTest::newRow("too long") << true << QString(251, QLatin1Char('x'))
                              << QStringLiteral("The comment is too long: at most 250 characters.") << before;
}

// A comment is stored trimmed with its new key; a refusal leaves the table as it was.
void TestSmallDialogs::commentSave()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    QFETCH(bool, isNew);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    SharedConnectionFixture fx(engine);
    // The engine numbers the rows itself, 1 and 2, which is why the edit rows below use key 2 for
    // "Net 30 days".
    fx.exec(QStringLiteral("INSERT INTO Comments (Comments, Inactive) VALUES ('Thank you', 0), ('Net 30 days', 0)"));
    CommentRecord record;
    record.pbNew = isNew;
    record.pbKey = isNew ? 0 : 2;
    record.Load();
    QCOMPARE(record.text(), isNew ? QString() : QStringLiteral("Net 30 days"));
    // The second argument ends up in Inactive, so a saved row shows 1 where the untouched ones
    // show 0.
    const CommentRecord::Outcome out = record.Save(typed, true);
    QCOMPARE(out.message, message);
    QCOMPARE(out.saved, message.isEmpty());
    QCOMPARE(fx.rows(QStringLiteral("select PKey, Comments, Inactive from Comments order by PKey")), after);
    // After an insert the record carries the key the engine gave it, 3 after the two rows present,
    // so the caller can refer to the new comment.
    if (isNew && out.saved)
        QCOMPARE(record.pbKey, 3);
}

// The editor refuses a taken text and stays open; the next OK saves.
void TestSmallDialogs::commentEditorKeepsWindowOnRefusal()
{
    TRO_FETCH_GLOBAL_ENGINE(engine);
    // Takes the message box of the refusal, so the click on OK returns without a person, and keeps
    // it for the checks.
    TestSupport::DialogRecorder recorder;
    SharedConnectionFixture fx(engine);
    fx.exec(QStringLiteral("INSERT INTO Comments (Comments, Inactive) VALUES ('Thank you', 0)"));
    registerWorkOrdersCommands(CommandRegistry::instance(), AppContext::current());
    frmComments editor;
    editor.pbNew = true;
    QVERIFY(editor.Form_Load());
    QCOMPARE(editor.windowTitle(), QStringLiteral("New comments"));
    editor.txtComments->setPlainText(QStringLiteral("Thank you"));
    shotOfDialog(&editor, QStringLiteral("comments"));
    editor.cmdOK->click();
    QVERIFY(!editor.pbOK);
    QCOMPARE(recorder.requests().size(), 1);
    QCOMPARE(recorder.requests().first().title, QStringLiteral("Comments"));
    // The same window is used again without reloading, so a refusal must leave it fit for another
    // OK.
    editor.txtComments->setPlainText(QStringLiteral("See you soon"));
    editor.cmdOK->click();
    QVERIFY(editor.pbOK);
    QCOMPARE(editor.pbText, QStringLiteral("See you soon"));
    // The refused text used up no key: the saved comment is the second row and gets 2.
    QCOMPARE(editor.pbKey, 2);
}

TRO_TEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
