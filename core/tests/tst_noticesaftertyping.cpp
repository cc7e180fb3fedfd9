// A window's messages that wait until the keys typed ahead have reached it:
// what was typed is in the box typed into when the message shows; a save
// shows what waits first; a box over the window is waited for; a dialog
// closing over the window hands it what waits; a window closed drops what
// waited.
#include "core/ui/NoticesAfterTyping.h"
#include "platform/Dialogs.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with one box to type into, shown and active, its box focused.
struct TypingWindow
{
    QDialog window;
    QLineEdit *box = new QLineEdit(&window);
    NoticesAfterTyping notices{&window};
    TypingWindow()
    {
        window.setObjectName(QStringLiteral("typing"));
        (new QVBoxLayout(&window))->addWidget(box);
        window.show();
        RoadSteps::activate(&window);
        RoadSteps::click(box);
    }
};

// Records each message with what the box held when it showed.
struct Shown
{
    QStringList messages;
    explicit Shown(const QLineEdit *box)
    {
        Dialogs::setResponder([this, box](const Dialogs::Request &r) {
            messages << r.title + QLatin1Char(':') + r.text + QLatin1Char(':') + box->text();
            return Dialogs::Answer{};
        });
    }
    ~Shown() { Dialogs::setResponder({}); }
};

}

class TestNoticesAfterTyping : public QObject
{
    Q_OBJECT
private slots:
    void keysTypedAheadReachTheWindowFirst()
    {
        TypingWindow w;
        Shown shown(w.box);
        RoadSteps::typeAhead(&w.window, QStringLiteral("4.5 GADGET"));
        w.notices.add(QStringLiteral("We have only 1"), Dialogs::OkOnly, QStringLiteral("Product is absent!"));
        w.notices.add(QStringLiteral("without expiration date."), Dialogs::OkOnly, QStringLiteral("Note"));
        QVERIFY(w.notices.waiting());
        QTRY_COMPARE(shown.messages.size(), 2);
        QCOMPARE(shown.messages, (QStringList{QStringLiteral("Product is absent!:We have only 1:4.5 GADGET"),
                                              QStringLiteral("Note:without expiration date.:4.5 GADGET")}));
        QVERIFY(!w.notices.waiting());
    }

    // A save shows what waits before it goes on, in the order added.
    void showWaitingShowsThemAtOnce()
    {
        TypingWindow w;
        Shown shown(w.box);
        w.notices.add(QStringLiteral("first"), Dialogs::OkOnly, QStringLiteral("Note"));
        w.notices.add(QStringLiteral("second"), Dialogs::OkOnly, QStringLiteral("Note"));
        w.notices.showWaiting();
        QCOMPARE(shown.messages, (QStringList{QStringLiteral("Note:first:"), QStringLiteral("Note:second:")}));
        QApplication::processEvents();
        QCOMPARE(shown.messages.size(), 2);
    }

    // A box the user has open over the window is waited for.
    void aBoxOverTheWindowIsWaitedFor()
    {
        TypingWindow w;
        Shown shown(w.box);
        QDialog over(&w.window);
        over.setModal(true);
        over.show();
        RoadSteps::activate(&over);
        w.notices.add(QStringLiteral("later"), Dialogs::OkOnly, QStringLiteral("Note"));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(shown.messages.isEmpty());
        over.hide();
        QTRY_COMPARE(shown.messages, QStringList{QStringLiteral("Note:later:")});
    }

    // A dialog over the window closes while its message waits, and the
    // message concerns the window: it moves to the window's queue, shows
    // once the keys typed into the window have reached it, and the dialog's
    // closing drops nothing.
    void handedOverToTheWindowBelow()
    {
        TypingWindow w;
        Shown shown(w.box);
        QDialog over(&w.window);
        NoticesAfterTyping overNotices(&over);
        over.show();
        RoadSteps::activate(&over);
        overNotices.add(QStringLiteral("We have only 2"), Dialogs::OkOnly, QStringLiteral("Product is absent!"));
        RoadSteps::typeAhead(&w.window, QStringLiteral("4002"));
        overNotices.handOverTo(w.notices);
        over.hide();
        QVERIFY(!overNotices.waiting());
        QVERIFY(w.notices.waiting());
        QTRY_COMPARE(shown.messages, QStringList{QStringLiteral("Product is absent!:We have only 2:4002")});
    }

    // The window closed: what waited spoke of lines nobody keeps.
    void aClosedWindowDropsThem()
    {
        TypingWindow w;
        Shown shown(w.box);
        w.notices.add(QStringLiteral("dropped"), Dialogs::OkOnly, QStringLiteral("Note"));
        w.window.hide();
        QVERIFY(!w.notices.waiting());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QVERIFY(shown.messages.isEmpty());
    }
};

TRO_TEST_MAIN(TestNoticesAfterTyping)
#include "tst_noticesaftertyping.moc"
