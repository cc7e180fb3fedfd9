#include "testsupport/RoadSteps.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "core/ui/Calendar.h"
#include "platform/Dialogs.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWindow>

#include <iterator>
#include <memory>
#include <utility>

namespace RoadSteps {

void logInAsAdmin()
{
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::IsAdmin = true;
}

void click(QWidget *w, QPoint at)
{
    QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName() + QStringLiteral(" cannot be clicked")));
    if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget())
        activate(w->window());
    if (QTest::currentTestFailed())
        return;
    if (at == QPoint(-1, -1)) {
        at = w->rect().center();
        // A check box or option button takes clicks on its box and caption
        // only, which may be narrower than the control.
        const bool check = qobject_cast<QCheckBox *>(w);
        if (check || qobject_cast<QRadioButton *>(w)) {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = static_cast<QAbstractButton *>(w)->text();
            at = w->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect, &option, w).center();
        }
    }
    const QPoint global = w->mapToGlobal(at);
    QWidget *under = QApplication::widgetAt(global);
    if (!under || under->window() != w->window())
        under = w;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
}

void tabTo(QWidget *target, int most, Qt::Key key)
{
    for (int i = 0; i < most; ++i) {
        QWidget *now = QApplication::focusWidget();
        if (now == target || (now && target->isAncestorOf(now)))
            return;
        QTest::keyClick(focused(target->window()), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    }
    QWidget *now = QApplication::focusWidget();
    QVERIFY2(now == target || (now && target->isAncestorOf(now)),
             qPrintable(QStringLiteral("Tab does not reach %1; it stops in %2")
                            .arg(target->objectName(), now ? now->objectName() : QStringLiteral("nothing"))));
}

void chooseEntry(QComboBox *combo, const QString &text, const QString &how)
{
    const int wanted = combo->findText(text);
    QVERIFY2(wanted >= 0, qPrintable(combo->objectName() + QStringLiteral(" lists no ") + text));
    const bool keys = how == QLatin1String("keyboard");
    if (keys) {
        QVERIFY2(QApplication::focusWidget() == combo || combo->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(combo->objectName() + QStringLiteral(" does not have the focus")));
        QTest::keyClick(focused(combo), Qt::Key_Down, Qt::AltModifier);
    } else if (combo->isEditable()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        click(combo, combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo).center());
    } else {
        click(combo);
    }
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY2(list->isVisible(), qPrintable(combo->objectName() + QStringLiteral(" opens no list")));
    // The open list takes the keys once it is shown whole.
    settle();
    if (keys) {
        for (int i = 0; i < combo->count() && list->currentIndex().row() != wanted; ++i)
            QTest::keyClick(list, list->currentIndex().row() < wanted ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
    } else {
        const QModelIndex at = list->model()->index(wanted, combo->modelColumn());
        list->scrollTo(at);
        const QPoint middle = list->visualRect(at).center();
        // The pointer moves over the list to the entry, as a hand does (a
        // list takes no click before the pointer has moved in it).
        const QRect area = list->viewport()->rect();
        for (const QPoint &p : {area.topLeft() + QPoint(2, 2), area.bottomRight() - QPoint(2, 2), middle})
            QTest::mouseMove(list->viewport(), p);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, middle);
    }
    QTRY_VERIFY(!list->isVisible());
    // The window the list belonged to is the active one again.
    QTRY_VERIFY2(QApplication::activeWindow() == combo->window(),
                 qPrintable(QStringLiteral("the window of ") + combo->objectName() + QStringLiteral(" is not active again")));
    settle();
}

void typeInto(QLineEdit *box, const QString &text)
{
    if (QApplication::focusWidget() != box)
        click(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

void typeBox(QLineEdit *box, const QString &text, Qt::Key leave)
{
    typeInto(box, text);
    QTest::keyClick(box, leave);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QWidget *focused(QWidget *fallback)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

void activate(QWidget *w)
{
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        // The window itself, not only the window that owns it (which a
        // window's activation check also accepts).
        QTRY_VERIFY2(QApplication::activeWindow() == w,
                     qPrintable(w->objectName() + QStringLiteral(" does not become the active window; ")
                                + (QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                : QStringLiteral("none")) + QStringLiteral(" is")));
    }
}

void doubleClick(QWidget *w, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

void clickCell(QTableView *grid, int row, int column, const QString &how)
{
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    const QRect r = grid->visualRect(at);
    const QPoint point = how == QLatin1String("left") ? QPoint(r.left() + 4, r.center().y()) : r.center();
    const QPoint global = grid->viewport()->mapToGlobal(point);
    QWidget *under = QApplication::widgetAt(global);
    if (!under || under->window() != grid->window())
        under = grid->viewport();
    const QPoint local = under->mapFromGlobal(global);
    if (how == QLatin1String("double"))
        doubleClick(under, local);
    else
        QTest::mouseClick(under, Qt::LeftButton, {}, local);
}

void clickDay(QCalendarWidget *month, QDate day, const QString &how)
{
    QVERIFY2(day.year() == month->yearShown() && day.month() == month->monthShown(),
             qPrintable(day.toString(Qt::ISODate) + QStringLiteral(" is not in the month shown")));
    // The month view's day cells: those of the month before stand first and
    // are all above 14, those of the month after stand last and are all
    // below 15, so the first cell showing a day up to 14 and the last one
    // showing a later day are the month's own.
    auto *grid = month->findChild<QTableView *>();
    QVERIFY2(grid, "the month view shows no days");
    QAbstractItemModel *m = grid->model();
    QModelIndex cell;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->data(m->index(r, c)).toString() == QString::number(day.day()) && (!cell.isValid() || day.day() > 14))
                cell = m->index(r, c);
    QVERIFY2(cell.isValid(), qPrintable(QStringLiteral("the month view shows no day ") + QString::number(day.day())));
    const QPoint at = grid->visualRect(cell).center();
    if (how == QLatin1String("double"))
        doubleClick(grid->viewport(), at);
    else
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void answerCalendar(QDate shown, QDate day, const QString &how, bool &opened)
{
    whenShown<Calendar>([shown, day, how, &opened](Calendar *c) {
        opened = true;
        [&] {
            QCOMPARE(c->MonthView1->selectedDate(), shown);
            if (how == QLatin1String("Cancel")) {
                click(c->cmdCancel);
                return;
            }
            clickDay(c->MonthView1, day, how == QLatin1String("double click") ? QStringLiteral("double") : QStringLiteral("click"));
            if (c->isVisible() && how == QLatin1String("click, OK"))
                click(c->cmdOk);
        }();
        if (c->isVisible())
            c->reject();
        // The window below takes the focus back at once, as a desktop gives
        // it back (outliving an activation of the calendar still queued): the
        // box the calendar was opened from has it again when the program goes
        // on after the calendar.
        QWidget *below = c->parentWidget() ? c->parentWidget()->window() : nullptr;
        for (int i = 0; i < 3 && below && below->isVisible() && !QTest::currentTestFailed(); ++i) {
            activate(below);
            settle();
            if (QApplication::activeWindow() == below)
                break;
        }
    });
}

void typeKeys(QWidget *fallback, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(focused(fallback), QString(c));
}

namespace {

// Sends the first key of `text` to `target` once the program has run what it
// queued, then the next one after that in the same way.
void keysWhenIdle(const QPointer<QWindow> &target, const QString &text)
{
    // A zero timer fires once the program has run the work it queued (or
    // while a box it opened waits for the user), as a key from the keyboard
    // arrives after the work already under way; the window passes the key to
    // its focus widget then, or drops it while a box blocks the window.
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, target, text] {
        timer->deleteLater();
        // The work queued before the key (an edit stored from the event loop,
        // the cursor moved after it) runs first, whatever order the event
        // loop gives timers and queued work.
        QCoreApplication::sendPostedEvents();
        if (!target)
            return;
        const QChar c = text.front();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &key);
        }
        if (text.size() > 1)
            keysWhenIdle(target, text.mid(1));
    });
    timer->start(0);
}

}

void typeAhead(QWidget *window, const QString &text)
{
    const QPointer<QWindow> target = window->window()->windowHandle();
    QVERIFY2(target, "the window to type into is not shown");
    for (const QChar c : text)
        QVERIFY2(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.'),
                 "typeAhead types letters, digits, blanks and points");
    if (!text.isEmpty())
        keysWhenIdle(target, text);
}

namespace {

// The pauses a person makes between two keys or clicks, in turn (ms).
constexpr int kPersonPauses[] = {20, 300, 80, 150, 40, 220, 60, 110, 30, 260};

// The windows that held the keyboard, the latest last, as a window manager
// keeps them; watched from the first act() on.
QList<QPointer<QWindow>> &keyboardHistory()
{
    static QList<QPointer<QWindow>> history;
    static const bool watching = [] {
        const auto held = [](QWindow *w) {
            if (!w)
                return;
            history.removeAll(QPointer<QWindow>(w));
            history << w;
        };
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, held);
        held(QGuiApplication::focusWindow());
        return true;
    }();
    Q_UNUSED(watching);
    history.removeAll(QPointer<QWindow>());
    return history;
}

// The window the keyboard sends to: the one with the keyboard focus, else
// the active one; a modal window open over them has it, as a window manager
// keeps the keyboard on a modal window above the one it blocks. When none
// has it (a box closed, and no window manager gives it back, as none does
// offscreen), the window that held it last and is still shown gets it back,
// as a desktop gives it back.
QWindow *keyboardWindow()
{
    QWindow *w = QGuiApplication::focusWindow();
    if (!w) {
        QWidget *active = QApplication::activeWindow();
        w = active ? active->windowHandle() : nullptr;
    }
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != w && modal->isVisible())
        return modal;
    if (!w) {
        const QList<QPointer<QWindow>> &held = keyboardHistory();
        for (auto it = held.crbegin(); it != held.crend(); ++it)
            if ((*it)->isVisible()) {
                w = *it;
                w->requestActivate();
                break;
            }
    }
    return w;
}

// A click (or a double click) of the mouse at a point of a control, sent to
// the control's window as the screen sends it: through the window system,
// which drops it while a box blocks that window.
void clickThroughTheScreen(QWidget *w, QPoint at, bool twice)
{
    QWidget *top = w->window();
    QWindow *handle = top->windowHandle();
    if (!handle || !w->isVisible())
        return;
    const QPoint inWindow = handle->mapFromGlobal(w->mapToGlobal(at));
    QTest::mouseMove(handle, inWindow);
    if (twice)
        QTest::mouseDClick(handle, Qt::LeftButton, {}, inWindow);
    else
        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow);
}

// The middle of a cell, scrolled into sight as a person scrolls to it.
QPoint cellMiddle(QTableView *grid, int row, int column)
{
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    return grid->viewport()->mapTo(grid, grid->visualRect(at).center());
}

// The steps of one act() as they are taken.
struct PersonRun
{
    QList<Person::Step> steps;
    int underWay = 0;     // steps called and not yet returned (a step whose box is open)
    bool noting = false;  // a then() step is looking at the screen
    bool done = false;    // the last step was taken
    bool stopped = false; // the limit passed: nothing more is done
    int reached = 0;      // the step taken last, or looked for
    QList<QPointer<QWidget>> shownBefore;
};

void take(const std::shared_ptr<PersonRun> &run, int at);

// Steps are taken after a person's pause; a look as soon as it is done.
void takeNext(const std::shared_ptr<PersonRun> &run, int at, int pause)
{
    if (at >= run->steps.size()) {
        run->done = true;
        return;
    }
    QTimer::singleShot(pause, QCoreApplication::instance(), [run, at] { take(run, at); });
}

void take(const std::shared_ptr<PersonRun> &run, int at)
{
    if (run->stopped)
        return;
    // The person looks at the screen: the next key waits.
    if (run->noting) {
        takeNext(run, at, 10);
        return;
    }
    run->reached = at;
    const Person::Step &step = run->steps.at(at);
    const int pause = kPersonPauses[at % int(std::size(kPersonPauses))];
    if (step.kind == Person::Step::Kind::Look) {
        if (!step.seen()) {
            takeNext(run, at, 10);
            return;
        }
        takeNext(run, at + 1, pause);
        return;
    }
    // The next one is scheduled first: a step that opens a box and waits in
    // the box's loop is followed there, as a person's next key reaches the
    // box.
    if (at + 1 < run->steps.size())
        takeNext(run, at + 1, pause);
    ++run->underWay;
    const bool note = step.kind == Person::Step::Kind::Note;
    if (note)
        run->noting = true;
    const std::function<void()> f = step.run;
    f();
    if (note)
        run->noting = false;
    --run->underWay;
    if (at + 1 >= run->steps.size())
        run->done = true;
}

// What a window is called in a failure.
QString windowName(const QWidget *w)
{
    const QString title = w->windowTitle();
    return QLatin1String(w->metaObject()->className())
        + (title.isEmpty() ? QString() : QStringLiteral(" \"") + title + QLatin1Char('"'));
}

// Closes every window shown since the steps began that is still open (the
// box or dialog nobody answered, a list left open), as a person would who
// gives up; what each was is added to `closed`.
void closeWhatTheStepsOpened(const PersonRun &run, QStringList &closed)
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        closed << windowName(popup);
        popup->close();
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || run.shownBefore.contains(QPointer<QWidget>(w)))
            continue;
        closed << windowName(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->done(QDialog::Rejected);
        else
            w->close();
    }
}

}

Person &Person::type(const QString &text)
{
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('-'))
            || c.unicode() > 0x7f) {
            QTest::qFail("a person types letters, digits, blanks, points and hyphens here", __FILE__, __LINE__);
            return *this;
        }
        const char ascii = c.toLatin1();
        m_steps << Step{Step::Kind::Do, [ascii] {
                            if (QWindow *w = keyboardWindow())
                                QTest::keyClick(w, ascii);
                        }};
    }
    return *this;
}

Person &Person::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    m_steps << Step{Step::Kind::Do, [key, modifiers] {
                        if (QWindow *w = keyboardWindow())
                            QTest::keyClick(w, key, modifiers);
                    }};
    return *this;
}

Person &Person::click(QWidget *w)
{
    const QPointer<QWidget> target(w);
    m_steps << Step{Step::Kind::Do, [target] {
                        if (target)
                            clickThroughTheScreen(target, target->rect().center(), false);
                    }};
    return *this;
}

Person &Person::clickCell(QTableView *grid, int row, int column)
{
    const QPointer<QTableView> target(grid);
    m_steps << Step{Step::Kind::Do, [target, row, column] {
                        if (target)
                            clickThroughTheScreen(target, cellMiddle(target, row, column), false);
                    }};
    return *this;
}

Person &Person::doubleClickCell(QTableView *grid, int row, int column)
{
    const QPointer<QTableView> target(grid);
    m_steps << Step{Step::Kind::Do, [target, row, column] {
                        if (target)
                            clickThroughTheScreen(target, cellMiddle(target, row, column), true);
                    }};
    return *this;
}

Person &Person::chooseEntry(QComboBox *combo, const QString &text)
{
    const QPointer<QComboBox> target(combo);
    // The combo clicked where its list opens.
    m_steps << Step{Step::Kind::Do, [target] {
                        if (!target)
                            return;
                        QPoint at = target->rect().center();
                        if (target->isEditable()) {
                            QStyleOptionComboBox option;
                            option.initFrom(target);
                            option.editable = true;
                            option.subControls = QStyle::SC_All;
                            at = target->style()
                                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, target)
                                     .center();
                        }
                        clickThroughTheScreen(target, at, false);
                    }};
    // The pointer goes down the list to the entry while the person reads it:
    // a moment (a list takes no click in the first double-click interval
    // after it opened, as a person is never that quick).
    auto opened = std::make_shared<QElapsedTimer>();
    look(QStringLiteral("the list of ") + combo->objectName(), [target, opened] {
        if (!target || !target->view()->isVisible()) {
            opened->invalidate();
            return false;
        }
        if (!opened->isValid())
            opened->start();
        return opened->elapsed() > QApplication::doubleClickInterval() + 50;
    });
    m_steps << Step{Step::Kind::Do, [target, text] {
                        if (!target)
                            return;
                        QAbstractItemView *list = target->view();
                        const int wanted = target->findText(text);
                        QWindow *handle = list->window()->windowHandle();
                        if (wanted < 0 || !list->isVisible() || !handle) {
                            QTest::qFail(qPrintable(target->objectName() + QStringLiteral(" lists no ") + text), __FILE__,
                                         __LINE__);
                            return;
                        }
                        const QModelIndex at = list->model()->index(wanted, target->modelColumn());
                        list->scrollTo(at);
                        const QRect area = list->viewport()->rect();
                        const auto inWindow = [&](QPoint p) { return handle->mapFromGlobal(list->viewport()->mapToGlobal(p)); };
                        for (const QPoint &p : {area.topLeft() + QPoint(2, 2), list->visualRect(at).center()})
                            QTest::mouseMove(handle, inWindow(p));
                        QTest::mouseClick(handle, Qt::LeftButton, {}, inWindow(list->visualRect(at).center()));
                    }};
    return *this;
}

Person &Person::look(const QString &what, const std::function<bool()> &seen)
{
    m_steps << Step{Step::Kind::Look, {}, seen, what};
    return *this;
}

Person &Person::looksForWindow(const QMetaObject &type)
{
    const QByteArray name = type.className();
    return look(QString::fromLatin1(name), [name] {
        QWindow *keyboard = keyboardWindow();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(name.constData()) && w->windowHandle() && w->windowHandle() == keyboard)
                return true;
        return false;
    });
}

Person &Person::looksUntil(const QString &what, const std::function<bool()> &seen)
{
    return look(what, seen);
}

Person &Person::then(const std::function<void()> &f)
{
    m_steps << Step{Step::Kind::Note, f};
    return *this;
}

void Person::act(int limitMs)
{
    auto run = std::make_shared<PersonRun>();
    run->steps = std::exchange(m_steps, {});
    if (run->steps.isEmpty())
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            run->shownBefore << w;
    keyboardHistory();
    // The guard: once the limit has passed and act() has not returned
    // (steps left undone, or a window they led to that nobody answers, whose
    // loop the wait below runs in), wherever the event loop runs then, the
    // steps stop and the windows shown since they began are closed, again
    // and again until act() returns.
    QStringList closed;
    QTimer guard;
    guard.setSingleShot(true);
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&closed, run] { closeWhatTheStepsOpened(*run, closed); });
    QObject::connect(&guard, &QTimer::timeout, [&, run] {
        run->stopped = true;
        QString where = run->done ? QStringLiteral("all %1 steps taken").arg(run->steps.size())
                                  : QStringLiteral("at step %1 of %2").arg(run->reached + 1).arg(run->steps.size());
        if (const Step &at = run->steps.at(run->reached); at.kind == Step::Kind::Look && !run->done)
            where += QStringLiteral(", looking for ") + at.what;
        closeWhatTheStepsOpened(*run, closed);
        QTest::qFail(qPrintable(QStringLiteral("the person's keys and clicks were not all done within %1 s (%2); "
                                               "left open: %3")
                                    .arg(limitMs / 1000.0)
                                    .arg(where, closed.isEmpty() ? QStringLiteral("nothing") : closed.join(QStringLiteral(", ")))),
                     __FILE__, __LINE__);
        closer.start();
    });
    guard.start(limitMs);
    takeNext(run, 0, kPersonPauses[0]);
    const bool finished = QTest::qWaitFor([&] { return (run->done || run->stopped) && run->underWay == 0; }, limitMs + 10000);
    guard.stop();
    closer.stop();
    // A limit that passed was told by the guard.
    const bool told = std::exchange(run->stopped, true);
    if (!told)
        QVERIFY2(finished && run->done, "the person's keys and clicks were not all done");
}

void typeCell(QTableView *grid, int row, int column, const QString &text, Qt::Key leave)
{
    activate(grid->window());
    if (QTest::currentTestFailed())
        return;
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
    typeKeys(grid, text);
    QTest::keyClick(focused(grid), leave);
    QApplication::processEvents();
}

namespace {

QString plainCaption(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// Opens a menu of the menu bar by a click on it: the first one when `title`
// is empty. The open menu, or null.
QMenu *openBarMenu(QWidget *window, const QString &title)
{
    auto *bar = window->findChild<QMenuBar *>();
    if (!bar)
        return nullptr;
    QAction *entry = nullptr;
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->menu() && (title.isEmpty() || plainCaption(a->text()) == title)) {
            entry = a;
            break;
        }
    if (!entry)
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
    for (int i = 0; i < 100 && !entry->menu()->isVisible(); ++i)
        QTest::qWait(1);
    return entry->menu()->isVisible() ? entry->menu() : nullptr;
}

QAction *itemOf(QMenu *menu, const QString &item)
{
    for (QAction *a : menu->actions())
        if (plainCaption(a->text()) == item)
            return a;
    return nullptr;
}

}

QAction *openMenu(QWidget *window, const QString &menu, const QString &item)
{
    QMenu *open = openBarMenu(window, menu);
    return open ? itemOf(open, item) : nullptr;
}

void clickOpenItem(QAction *item)
{
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o); menu && menu->isVisible()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            settle();
            return;
        }
}

void menuCommand(QWidget *window, const QString &menu, const QString &item)
{
    QAction *chosen = openMenu(window, menu, item);
    if (chosen && !chosen->isVisible())
        chosen = nullptr;
    if (!chosen)
        closeMenus();
    QVERIFY2(chosen, qPrintable(QStringLiteral("no item %1 in the menu %2").arg(item, menu)));
    clickOpenItem(chosen);
    // A disabled item leaves its menu open, as on a screen.
    closeMenus();
    settle();
}

void saveFromTheMenu(QWidget *window)
{
    menuCommand(window, QString(), QStringLiteral("Save"));
}

QStringList shownMenuItems(QWidget *window, const QString &menu)
{
    QMenu *open = openBarMenu(window, menu);
    if (!open)
        return {};
    QStringList items;
    for (QAction *a : open->actions())
        if (a->isVisible() && !a->isSeparator())
            items << plainCaption(a->text());
    closeMenus();
    settle();
    return items;
}

bool chooseFromTheMenu(QWidget *window, const QString &menu, const QString &item)
{
    QAction *chosen = openMenu(window, menu, item);
    const bool shown = chosen && chosen->isVisible();
    if (shown)
        clickOpenItem(chosen);
    closeMenus();
    settle();
    return shown;
}

void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void walkComboTo(QComboBox *combo, const QString &text)
{
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(combo->objectName() + QStringLiteral(" offers no ") + text));
    activate(combo->window());
    if (QTest::currentTestFailed())
        return;
    QWidget *box = combo->isEditable() ? static_cast<QWidget *>(combo->lineEdit()) : combo;
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->hasFocus());
    for (int steps = combo->count(); combo->currentIndex() != at && steps > 0; --steps)
        QTest::keyClick(focused(combo), combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
    settle();
    QCOMPARE(combo->currentIndex(), at);
}

void addTypingWays()
{
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<QString>("click");
    QTest::addColumn<Leave>("leave");
    const QList<QPair<const char *, Leave>> leaves = {
        {"Enter", Leave::Enter},
        {"Tab", Leave::Tab},
        {"a click on another cell", Leave::OtherCell},
        {"a click on Save", Leave::SaveButton},
        {"a click on Add row", Leave::AddRowButton},
        {"F9", Leave::F9},
        {"F2", Leave::F2},
        {"the File menu's Save", Leave::MenuSave},
    };
    for (const auto &[name, leave] : leaves)
        QTest::addRow("click, %s", name) << false << "middle" << leave;
    for (const auto &[name, leave] : leaves.mid(0, 2)) {
        QTest::addRow("double click, %s", name) << false << "double" << leave;
        QTest::addRow("click at the left edge, %s", name) << false << "left" << leave;
    }
    // Typed over on a stored document, whose Save is disabled until then.
    QTest::addRow("saved first, click, F9") << true << "middle" << Leave::F9;
    QTest::addRow("saved first, click, the File menu's Save") << true << "middle" << Leave::MenuSave;
}

void leaveCell(const EditorParts &e, Leave how)
{
    switch (how) {
    case Leave::Enter: QTest::keyClick(focused(e.grid), Qt::Key_Return); break;
    case Leave::Tab: QTest::keyClick(focused(e.grid), Qt::Key_Tab); break;
    case Leave::OtherCell: clickCell(e.grid, 0, e.otherColumn); break;
    case Leave::SaveButton: QTest::mouseClick(e.save, Qt::LeftButton); break;
    case Leave::AddRowButton: QTest::mouseClick(e.addRow, Qt::LeftButton); break;
    case Leave::F9: QTest::keyClick(focused(e.grid), Qt::Key_F9); break;
    case Leave::F2: QTest::keyClick(focused(e.grid), Qt::Key_F2); break;
    case Leave::MenuSave: saveFromTheMenu(e.window); break;
    }
}

Answers::Answers()
{
    Dialogs::setResponder([this](const Dialogs::Request &r) {
        asked << r.text;
        Dialogs::Answer a;
        if (r.kind == Dialogs::Request::OpenFile || r.kind == Dialogs::Request::SaveFile) {
            if (files.isEmpty()) {
                unexpected << r.title;
                a.result = Dialogs::Cancel;
            } else {
                a.text = files.takeFirst();
            }
            return a;
        }
        if (r.kind == Dialogs::Request::Message)
            for (const QString &key : std::as_const(byHand))
                if (r.text.contains(key)) {
                    QMessageBox box(QApplication::activeWindow());
                    box.setWindowTitle(r.title);
                    box.setText(r.text);
                    box.setStandardButtons(QMessageBox::Ok);
                    box.setDefaultButton(QMessageBox::Ok);
                    QTimer::singleShot(10000, &box, [this, &box, text = r.text] {
                        unexpected << QStringLiteral("a box nobody closed: ") + text;
                        box.done(QMessageBox::Ok);
                    });
                    box.exec();
                    a.result = Dialogs::Ok;
                    return a;
                }
        if (r.kind == Dialogs::Request::Message)
            for (const QString &key : std::as_const(onScreen))
                if (r.text.contains(key)) {
                    QMessageBox box(QApplication::activeWindow());
                    box.setWindowTitle(r.title);
                    box.setText(r.text);
                    box.setStandardButtons(QMessageBox::Ok);
                    whenShown<QMessageBox>([](QMessageBox *shown) {
                        settle();
                        click(shown->button(QMessageBox::Ok));
                        if (shown->isVisible())
                            shown->done(QMessageBox::Ok);
                    });
                    box.exec();
                    a.result = Dialogs::Ok;
                    return a;
                }
        for (auto it = byText.cbegin(); it != byText.cend(); ++it)
            if (r.text.contains(it.key())) {
                a.result = it.value();
                return a;
            }
        unexpected << r.text;
        a.result = r.kind == Dialogs::Request::Message ? Dialogs::defaultResult(r.buttons | r.defaultButton)
                                                       : int(Dialogs::Cancel);
        return a;
    });
}

Answers::~Answers()
{
    Dialogs::setResponder({});
}

QString cell(QTableView *grid, int row, int column)
{
    return grid->model()->data(grid->model()->index(row, column)).toString();
}

QStringList twoColumnRows(QTableView *grid)
{
    QStringList out;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->data(m->index(r, 0)).toString() + QLatin1Char('|') + m->data(m->index(r, 1)).toString();
    return out;
}

int rowShowing(QAbstractItemModel *m, const QString &text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->data(m->index(r, c)).toString() == text)
                return r;
    return -1;
}

int columnOf(const QAbstractItemModel *m, const QString &caption)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

QString shownNotice(const QWidget *window)
{
    const auto *strip = window->findChild<QLabel *>(QStringLiteral("lblNotice"));
    return strip && strip->isVisible() ? strip->text() : QString();
}

QStringList shownColumns(const QTableView *v)
{
    QStringList out;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            out << v->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}
