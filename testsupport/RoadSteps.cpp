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

// The window the keyboard sends to: the one with the keyboard focus, else
// the active one; a modal window open over them has it, as a window manager
// keeps the keyboard on a modal window above the one it blocks.
QWindow *keyboardWindow()
{
    QWindow *w = QGuiApplication::focusWindow();
    if (!w) {
        QWidget *active = QApplication::activeWindow();
        w = active ? active->windowHandle() : nullptr;
    }
    if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != w && modal->isVisible())
        return modal;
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

// Runs steps[from], the next one scheduled first: a step that opens a box
// and waits in the box's loop is followed there by the next, as a person's
// next key reaches the box.
void runSteps(const std::shared_ptr<QList<std::function<void()>>> &steps, int from, const std::shared_ptr<bool> &done)
{
    if (from >= steps->size()) {
        *done = true;
        return;
    }
    const int pause = kPersonPauses[from % int(std::size(kPersonPauses))];
    QTimer::singleShot(pause, QCoreApplication::instance(), [steps, from, done] {
        if (from + 1 < steps->size())
            runSteps(steps, from + 1, done);
        (*steps)[from]();
        if (from + 1 >= steps->size())
            *done = true;
    });
}

}

Person &Person::type(const QString &text)
{
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.')) || c.unicode() > 0x7f) {
            QTest::qFail("a person types letters, digits, blanks and points here", __FILE__, __LINE__);
            return *this;
        }
        const char ascii = c.toLatin1();
        m_steps << [ascii] {
            if (QWindow *w = keyboardWindow())
                QTest::keyClick(w, ascii);
        };
    }
    return *this;
}

Person &Person::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    m_steps << [key, modifiers] {
        if (QWindow *w = keyboardWindow())
            QTest::keyClick(w, key, modifiers);
    };
    return *this;
}

Person &Person::click(QWidget *w)
{
    const QPointer<QWidget> target(w);
    m_steps << [target] {
        if (target)
            clickThroughTheScreen(target, target->rect().center(), false);
    };
    return *this;
}

Person &Person::clickCell(QTableView *grid, int row, int column)
{
    const QPointer<QTableView> target(grid);
    m_steps << [target, row, column] {
        if (target)
            clickThroughTheScreen(target, cellMiddle(target, row, column), false);
    };
    return *this;
}

Person &Person::doubleClickCell(QTableView *grid, int row, int column)
{
    const QPointer<QTableView> target(grid);
    m_steps << [target, row, column] {
        if (target)
            clickThroughTheScreen(target, cellMiddle(target, row, column), true);
    };
    return *this;
}

Person &Person::then(const std::function<void()> &f)
{
    m_steps << f;
    return *this;
}

void Person::act()
{
    auto steps = std::make_shared<QList<std::function<void()>>>(std::exchange(m_steps, {}));
    auto done = std::make_shared<bool>(false);
    runSteps(steps, 0, done);
    QTRY_VERIFY2_WITH_TIMEOUT(*done, "the person's keys and clicks did not all get done", 20000);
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
