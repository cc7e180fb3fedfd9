#include "platform/ado/Connection.h"
#include "platform/ado/SlowCommandWait.h"
#include "platform/ui/CommandWaitBox.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

using namespace ado;
using TestSupport::TestDatabase;

namespace {

// How long this thread has waited for a processor while ready to run, in
// milliseconds (the kernel's scheduler statistics; 0 where it keeps none).
qint64 queuedMs()
{
    QFile f(QStringLiteral("/proc/thread-self/schedstat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() / 1000000 : 0;
}

}

// A server command that runs past two seconds shows a wait box; the windows
// keep working meanwhile, and Cancel sends the server a cancel.
class tst_SlowCommand : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!TestDatabase::serverAvailable())
            QSKIP("TRO_PG_CONNINFO is not set");
    }
    void cleanup() { setSlowCommandWait(nullptr); }
    void quickCommandShowsNothing();
    void cancelFromTheBox();
};

void tst_SlowCommand::quickCommandShowsNothing()
{
    TestDatabase db(QStringLiteral("postgres"));
    CommandWaitBox box;
    setSlowCommandWait(&box);
    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] { shown = shown || box.dialog(); });
    probe.start(10);
    QCOMPARE(db.connection()->scalar(QStringLiteral("select pg_sleep(0.5), 7")).toInt(), 0);
    QVERIFY(!shown);
    QVERIFY(!box.dialog());
}

void tst_SlowCommand::cancelFromTheBox()
{
    TestDatabase db(QStringLiteral("postgres"));
    ConnectionPtr c = db.connection();
    CommandWaitBox box;
    setSlowCommandWait(&box);

    // A window timer keeps ticking while the box is up.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    // On a busy machine this thread also waits for a processor; that time
    // is allowed on top of the box's own delay.
    const qint64 queuedBefore = queuedMs();
    qint64 shownAt = -1, queuedWhenShown = 0;
    qint64 clickedAt = -1, queuedWhenClicked = 0;
    int ticksWhenShown = 0;
    int ticksWhenClicked = 0;
    QString label, button, title;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        QProgressDialog *d = box.dialog();
        if (!d || !d->isVisible() || shownAt >= 0)
            return;
        shownAt = clock.elapsed();
        queuedWhenShown = queuedMs();
        ticksWhenShown = ticks;
        label = d->findChild<QLabel *>()->text();
        button = d->findChild<QPushButton *>()->text();
        title = d->windowTitle();
        d->grab().save(QStringLiteral("/tmp/tro-server-wait.png"));
        // A second later the user presses Cancel.
        QTimer::singleShot(1000, d, [&, d] {
            clickedAt = clock.elapsed();
            queuedWhenClicked = queuedMs();
            ticksWhenClicked = ticks;
            d->findChild<QPushButton *>()->click();
        });
    });
    probe.start(20);

    QString state;
    try {
        c->scalar(QStringLiteral("select pg_sleep(60)"));
    } catch (const Error &) {
        state = c->Errors().value(0).SQLState;
    }
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(state, QStringLiteral("57014")); // cancelled by the server on request
    // Not before its delay, and within a second after it (and the time this
    // thread waited for a processor).
    QVERIFY2(shownAt >= kSlowCommandMs && shownAt < kSlowCommandMs + 1000 + (queuedWhenShown - queuedBefore),
             qPrintable(QStringLiteral("shown at %1 ms, %2 ms of it waiting for a processor")
                            .arg(shownAt)
                            .arg(queuedWhenShown - queuedBefore)));
    // Cancel ends the command at once, not when its minute is over.
    QVERIFY(clickedAt > shownAt);
    QVERIFY2(elapsed - clickedAt < 3000 + (queuedMs() - queuedWhenClicked),
             qPrintable(QString::number(elapsed - clickedAt)));
    // While the box is up, the window's timer runs on: at least half of the
    // ticks that fit between the box showing and the click (a busy machine
    // drops some).
    QVERIFY2(ticksWhenClicked - ticksWhenShown >= (clickedAt - shownAt) / 200,
             qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticksWhenClicked - ticksWhenShown).arg(clickedAt - shownAt)));
    QCOMPARE(label, QStringLiteral("Waiting for the database server..."));
    QCOMPARE(button, QStringLiteral("Cancel"));
    QCOMPARE(title, QStringLiteral("Tarvik Reredodid Orozev"));
    QVERIFY(!box.dialog());
    // The connection stays usable.
    QCOMPARE(c->State(), int(adStateOpen));
    QCOMPARE(c->scalar(QStringLiteral("select 2")).toInt(), 2);
}

TRO_TEST_MAIN(tst_SlowCommand)
#include "tst_slowcommand.moc"
