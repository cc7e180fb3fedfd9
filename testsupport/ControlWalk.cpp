/*
 * Presses buttons and menu items of the program's windows as a user would and judges whether
 * anything came of it. A window is described as lines of text before and after a press, while Ears
 * counts messages, sounds, outside calls and SQL statements, and Watcher closes windows that open
 * meanwhile. drive() weighs these into one Outcome, and Findings gathers the outcomes into a
 * report. StartedProgram sets up the main window with the Ears and Watcher around it. The code
 * needs a running QApplication and event loop, since Watcher works from a timer and the presses
 * are simulated mouse events.
 */
#include "testsupport/ControlWalk.h"

// A build of the lower layers only (TRO_TOP_LAYER, the sanitizer run) has no
// windows to walk.
#ifndef TRO_PARTIAL_TREE
#include "core/Module1.h"
#include "core/Session.h"
#include "database/login/PasswordHash.h"
#include "database/ui/frmLogin.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "testsupport/RoadSteps.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>

namespace ControlWalk {

namespace {

// A part of a composite control that the user does not press as a button of
// its own (a spin box's arrows, a tab bar's scroll arrows, a combo box's list,
// a line edit's clear button, a tool bar's extension).
bool partOfComposite(const QWidget *w, const QWidget *window)
{
    // Qt gives the inner parts of its own widgets object names that begin with "qt_".
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return true;
    // Starts at the parent, so a composite control is not counted as a part of itself, and stops
    // below the window.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QTabBar *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QScrollBar *>(p) || qobject_cast<const QLineEdit *>(p)
            || qobject_cast<const QMenuBar *>(p) || qobject_cast<const QAbstractItemView *>(p))
            return true;
    return false;
}

// The cells of a list or grid a user sees: its size, current cell, selection
// and the texts and ticks of its rows (the first few hundred).
QString contentsOf(const QAbstractItemView *v)
{
    const QAbstractItemModel *m = v->model();
    if (!m)
        return QStringLiteral(" no model");
    QString out = QStringLiteral(" %1x%2 at %3,%4 selected %5 scrolled %6,%7")
                      .arg(m->rowCount())
                      .arg(m->columnCount())
                      .arg(v->currentIndex().row())
                      .arg(v->currentIndex().column())
                      .arg(v->selectionModel() ? v->selectionModel()->selectedIndexes().size() : 0)
                      .arg(v->horizontalScrollBar()->value())
                      .arg(v->verticalScrollBar()->value());
    // One count shared by all levels of a tree. It is tested between rows, so a row once begun is
    // finished and the total can pass 2000 by part of a row.
    int cells = 0;
    // A std::function rather than auto, because the lambda calls itself for the children of a row.
    std::function<void(const QModelIndex &)> rows = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent) && cells < 2000; ++r) {
            for (int c = 0; c < m->columnCount(parent); ++c, ++cells) {
                const QModelIndex i = m->index(r, c, parent);
                out += QLatin1Char('|') + i.data().toString();
                // A role the model does not answer adds nothing, so a tick, colour or font that
                // appears or goes alters the text even when the cell's words stay the same.
                for (int role : {int(Qt::CheckStateRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole),
                                 int(Qt::FontRole)})
                    if (const QVariant v = i.data(role); v.isValid())
                        out += QLatin1Char('#') + v.toString();
            }
            // Children are read under expanded rows of a QTreeView alone, so expanding or
            // collapsing a row shows up as a change.
            const auto *tree = qobject_cast<const QTreeView *>(v);
            if (tree && tree->isExpanded(m->index(r, 0, parent)))
                rows(m->index(r, 0, parent));
        }
    };
    rows(QModelIndex());
    for (int c = 0; c < m->columnCount(); ++c)
        out += QLatin1Char('^') + m->headerData(c, Qt::Horizontal).toString();
    return out;
}

}

// Everything a user sees of a window, as lines of text: its title, each
// control's place, state, text and contents, the menu items' states and where
// the keyboard is.
QStringList sightOf(QWidget *window)
{
    QStringList s;
    // drive() passes a guarded pointer, which is null once the window has been deleted; that state
    // needs a line of its own to compare.
    if (!window)
        return {QStringLiteral("gone")};
    s << window->windowTitle() << (window->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Windows that are merely owned by this one are left out, though findChildren() returns
        // them too.
        if (w->isWindow())
            continue;
        // Asks whether the control would show if the window did, so a hidden window does not turn
        // all its controls to "hidden".
        const bool shown = w->isVisibleTo(window);
        QString line = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
            + (shown ? QStringLiteral(" shown") : QStringLiteral(" hidden"))
            + (w->isEnabled() ? QString() : QStringLiteral(" disabled"));
        // A hidden control adds its class, name and state but no place or text, so changes the
        // user could not see do not count as a difference.
        if (shown) {
            const QRect g = w->geometry();
            line += QStringLiteral(" %1,%2 %3x%4 %5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                        .arg(w->palette().color(w->backgroundRole()).name());
            if (auto *e = qobject_cast<QLineEdit *>(w))
                line += QLatin1Char(' ') + e->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                line += QLatin1Char(' ') + b->text() + (b->isChecked() ? QStringLiteral(" on") : QString());
            else if (auto *l = qobject_cast<QLabel *>(w))
                line += QLatin1Char(' ') + l->text() + (l->pixmap().isNull() ? QString() : QStringLiteral(" picture"));
            else if (auto *c = qobject_cast<QComboBox *>(w))
                line += QStringLiteral(" %1/%2 %3").arg(c->currentIndex()).arg(c->count()).arg(c->currentText());
            else if (auto *t = qobject_cast<QTextEdit *>(w))
                line += QLatin1Char(' ') + t->toPlainText();
            else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                line += QLatin1Char(' ') + p->toPlainText();
            else if (auto *n = qobject_cast<QAbstractSpinBox *>(w))
                line += QLatin1Char(' ') + n->text();
            else if (auto *tabs = qobject_cast<QTabWidget *>(w))
                line += QLatin1Char(' ') + QString::number(tabs->currentIndex());
            else if (auto *v = qobject_cast<QAbstractItemView *>(w))
                line += contentsOf(v);
            else if (auto *bar = qobject_cast<QStatusBar *>(w))
                line += QLatin1Char(' ') + bar->currentMessage();
            else if (auto *bar = qobject_cast<QProgressBar *>(w))
                line += QLatin1Char(' ') + QString::number(bar->value());
        }
        s << line;
    }
    // Covers actions owned by the window or its children, so a menu item that becomes enabled,
    // ticked or renamed counts as a visible change.
    for (QAction *a : window->findChildren<QAction *>())
        s << QStringLiteral("action %1 %2%3%4%5")
                 .arg(a->objectName(), a->text(), a->isEnabled() ? QString() : QStringLiteral(" disabled"),
                      a->isVisible() ? QString() : QStringLiteral(" hidden"), a->isChecked() ? QStringLiteral(" on") : QString());
    // The window's own keyboard place: where typing goes when it is active
    // (while a menu is open, or after, the application's may be none).
    if (QWidget *f = window->focusWidget())
        s << QStringLiteral("keyboard at ") + f->metaObject()->className() + QLatin1Char(' ') + f->objectName();
    // The clipboard belongs to the whole application. It is listed so that a command which just
    // copies something is not taken for one that does nothing.
    s << QStringLiteral("clipboard ") + QGuiApplication::clipboard()->text();
    return s;
}

namespace {

// Removes the shortcut marks from a caption. A doubled ampersand stands for a real one and is
// parked as \x01 meanwhile: "Save && &Exit" ends as "Save & Exit".
QString plain(QString caption)
{
    caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

// Joins object name and caption, as in cmdOK "OK". A button without an object name is known by its
// quoted caption alone.
QString buttonId(QAbstractButton *b)
{
    const QString name = b->objectName().isEmpty() ? QString() : b->objectName() + QLatin1Char(' ');
    return name + QLatin1Char('"') + plain(b->text()) + QLatin1Char('"');
}

// Walks a menu depth first and adds its end items; an item with a submenu adds no control of its
// own, just a step in the path and the id, as in "File › Import". The path is passed by value, so
// sibling branches do not disturb one another. Disabled items are kept.
void collectMenu(QMenu *menu, QList<QAction *> path, const QString &prefix, QList<Control> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString id = prefix + QStringLiteral(" › ") + plain(a->text());
        if (a->menu()) {
            collectMenu(a->menu(), path + QList<QAction *>{a}, id, out);
            continue;
        }
        out << Control{id, nullptr, path + QList<QAction *>{a}};
    }
}

}

namespace {

// The buttons a user sees, the disabled ones too (a button's name is numbered
// among those of its name that show), and the menu items.
QList<Control> shownControls(QWidget *window, QWidget *inside, bool withMenus)
{
    QList<Control> out;
    // "inside" narrows the search for buttons. The menus further down are still taken from the
    // whole window.
    QWidget *area = inside ? inside : window;
    QHash<QString, int> seen;
    for (QAbstractButton *b : area->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || b->window() != window)
            continue;
        if (!b->isVisibleTo(window) || partOfComposite(b, window))
            continue;
        QString id = buttonId(b);
        // The old count decides: the first button of a name reads 0 and keeps its id, the second
        // reads 1 and gets " #2". Buttons skipped above do not use up a number.
        if (const int n = seen[id]++)
            id += QStringLiteral(" #%1").arg(n + 1);
        out << Control{id, b, {}};
    }
    if (!withMenus)
        return out;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (bar->window() != window || !bar->isVisibleTo(window))
            continue;
        for (QAction *top : bar->actions()) {
            if (!top->isVisible() || top->isSeparator())
                continue;
            // An entry of the bar without a menu is a command itself, with a path of one step.
            if (top->menu())
                collectMenu(top->menu(), {top}, plain(top->text()), out);
            else
                out << Control{plain(top->text()), nullptr, {top}};
        }
    }
    return out;
}

}

// Disabled buttons are dropped after the numbering, so an id given here means the same button in
// findControl(). Disabled menu items stay in the list, and drive() reports them as
// Outcome::Disabled.
QList<Control> controlsOf(QWidget *window, QWidget *inside, bool withMenus)
{
    QList<Control> out = shownControls(window, inside, withMenus);
    out.removeIf([](const Control &c) { return c.button && !c.button->isEnabled(); });
    return out;
}

// Looks a control up afresh by id, for instance after the window was reopened and old pointers are
// dead. When nothing matches, the result has neither a button nor a path. Disabled buttons can be
// found too.
Control findControl(QWidget *window, QWidget *inside, const QString &id)
{
    for (const Control &c : shownControls(window, inside, true))
        if (c.id == id)
            return c;
    return {};
}

// ---- the watcher -----------------------------------------------------------

const char *const Watcher::adminName = "Admin";
// connectAndLogIn() stores this name and password in the database and logIn() types them, so both
// sides must use these constants.
const char *const Watcher::adminPassword = "walk";

// Windows already visible are remembered before the timer starts; otherwise the first tick would
// close them.
Watcher::Watcher()
{
    remember();
    qApp->installEventFilter(this);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] { closeNew(); });
    m_timer.start();
}

Watcher::~Watcher()
{
    qApp->removeEventFilter(this);
}

// Makes the windows visible now the ones to leave alone and empties the list of opened ones, so
// what is in "opened" afterwards dates from this call.
void Watcher::remember()
{
    m_known.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            m_known.insert(w);
    opened.clear();
}

void Watcher::closeNew()
{
    if (!m_active)
        return;
    // The modal window on top first: the windows under it wait for it.
    // Closing one may run a loop of its own (a window it opens in turn): the
    // timer goes on closing there, passing over the windows being closed
    // further out.
    QList<QWidget *> fresh;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !m_known.contains(w) && !m_closing.contains(w) && !m_showing.contains(w)
            && w->windowType() != Qt::ToolTip)
            fresh << w;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && fresh.contains(modal)) {
        fresh.removeAll(modal);
        fresh.prepend(modal);
    }
    for (QWidget *w : std::as_const(fresh)) {
        // Closing an earlier window of the list may have hidden this one, or a nested timer tick
        // may already be busy with it.
        if (!w->isVisible() || m_closing.contains(w))
            continue;
        // close() may delete the window, so it is looked at afterwards through a guarded pointer.
        QPointer<QWidget> closing(w);
        m_closing.insert(w);
        // Noted before the window is closed, while its name can still be read. drive() takes an
        // entry here as proof that the command did something.
        opened << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        // A login window is answered instead of closed, so that what waits for it can go on.
        if (auto *login = qobject_cast<frmLogin *>(w)) {
            logIn(login);
        } else {
            w->close();
            // A window that refuses to close (it asks, and its default answer
            // keeps it) is put away all the same.
            if (closing && closing->isVisible())
                closing->hide();
        }
        m_closing.remove(w);
    }
}

void Watcher::logIn(frmLogin *login)
{
    login->txtUserName->setText(QString::fromLatin1(adminName));
    login->txtPassword->setText(QString::fromLatin1(adminPassword));
    login->cmdOK->click();
}

// A window is being shown from its show event (where it may load, and let
// the timer run) until the show has ended: closed before, a modal window
// would start its loop hidden and wait for ever.
bool Watcher::eventFilter(QObject *o, QEvent *e)
{
    // Qt sends Show while the window is being shown and ShowToParent at the end, so the window is
    // in m_showing between the two. closeNew() and onWindowFrom() both leave it alone for that
    // time.
    if (e->type() == QEvent::Show || e->type() == QEvent::ShowToParent)
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow()) {
            if (e->type() == QEvent::Show)
                m_showing.insert(w);
            else
                m_showing.remove(w);
        }
    // The filter just observes; returning true would swallow the event.
    return false;
}

// ---- the ears --------------------------------------------------------------

Ears::Ears()
{
    // Answers dialogs at once so that no press waits for a person. Requests other than messages
    // are cancelled, a question containing "without saving" gets Yes so that the window can go,
    // and the rest get their default button. Each request counts as something said, and its text
    // is kept.
    Dialogs::setResponder([this](const Dialogs::Request &r) {
        ++said;
        heard << r.text;
        Dialogs::Answer a;
        if (r.kind != Dialogs::Request::Message)
            a.result = Dialogs::Cancel;
        else if (r.text.contains(QLatin1String("without saving")))
            a.result = Dialogs::Yes;
        else
            a.result = Dialogs::defaultResult(r.buttons | r.defaultButton);
        return a;
    });
    Sound::setPlayer([this](const QString &) { ++said; });
}

// The responder, the player and the statement log hold this object's address, so they are taken
// away before it dies.
Ears::~Ears()
{
    stopListening();
    Dialogs::setResponder({});
    Sound::setPlayer({});
}

// Replaces the calls that leave the program by counters. Those with a result report success, so
// the caller goes on as if the page or program had opened. The replacements refer to this object,
// so it must outlive their use.
void Ears::stubOutside(AppContext &context)
{
    context.shell.endProgram = [this] { ++said; };
    context.shell.openUrl = [this](const QUrl &) { ++said; return true; };
    context.shell.startProgram = [this](const QString &) { ++said; return true; };
    context.shell.OpenMailtoLink = [this](const QString &, const QString &, const QString &) { ++said; };
}

void Ears::listen()
{
    // The connection is kept because a command may replace Module1::mConn; stopListening() must
    // reach the one that received the log.
    m_listened = Module1::mConn;
    if (m_listened)
        m_listened->setStatementLog([this](const QString &sql) {
            // The first word decides: "Update Company Set ..." becomes "update" and counts as
            // written, while a Select and whatever else is not insert, update or delete counts as
            // read.
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
            if (verb == QLatin1String("insert") || verb == QLatin1String("update") || verb == QLatin1String("delete"))
                ++written;
            else
                ++read;
        });
}

// Does nothing when no connection is being listened to, so the destructor may call it again after
// drive() has.
void Ears::stopListening()
{
    if (m_listened)
        m_listened->setStatementLog({});
    m_listened.reset();
}

// ---- pressing --------------------------------------------------------------

void settleEvents()
{
    // Handling one event may post others, hence several rounds instead of one.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Opens the menus along the path by mouse but leaves the last item unclicked, so the caller can
// take its picture of the window first. False means there is no menu bar, a step is hidden or
// disabled, or a menu did not open; menus opened by then stay open, and the callers close them.
bool openMenusOf(QWidget *window, const QList<QAction *> &path)
{
    auto *bar = window->findChild<QMenuBar *>();
    if (!bar || path.isEmpty())
        return false;
    QAction *top = path.first();
    if (!top->isEnabled() || !top->isVisible())
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    if (!top->menu())
        return true;
    QMenu *menu = top->menu();
    // Waits for the menu for at most 50 rounds of 5 ms, about a quarter of a second.
    for (int i = 0; i < 50 && !menu->isVisible(); ++i)
        QTest::qWait(5);
    for (int step = 1; step < path.size(); ++step) {
        QAction *a = path.at(step);
        if (!menu->isVisible() || !a->isVisible() || !a->isEnabled())
            return false;
        // In a path of three, step 1 is clicked to open its submenu and step 2 ends here with the
        // item in view.
        if (step == path.size() - 1)
            return true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QMenu *sub = a->menu();
        for (int i = 0; i < 50 && !sub->isVisible(); ++i)
            QTest::qWait(5);
        menu = sub;
    }
    return true;
}

void closeMenus()
{
    RoadSteps::closeMenus();
}

bool clickMenuItem(QWidget *window, const QString &id)
{
    const Control c = findControl(window, nullptr, id);
    if (c.path.isEmpty() || !openMenusOf(window, c.path)) {
        closeMenus();
        return false;
    }
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // The menu on top must hold the item before the click, since its geometry is looked up there.
    // Otherwise the menus are closed and the caller gets false.
    if (!menu || !menu->actions().contains(c.path.last())) {
        closeMenus();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(c.path.last()).center());
    settleEvents();
    closeMenus();
    return true;
}

// Reports what one press led to. The order is fixed: open or press, take the picture, let the
// command run, then compare. Windows that open during it are put away by the watcher, by its timer
// when the command waits in a loop of its own.
Outcome drive(QWidget *window, const Control &control, Watcher &watcher, Ears &ears)
{
    // The command may delete the window; the guarded pointer then turns null, which counts as
    // Acted.
    QPointer<QWidget> w(window);
    watcher.remember();
    QStringList before;
    int saidBefore = 0, readBefore = 0, writtenBefore = 0;
    // Run after the button is down or the menu is open, so that a focus change or an opened menu
    // is part of the "before" and not mistaken for the command's effect.
    const auto look = [&] {
        before = sightOf(w);
        saidBefore = ears.said;
        readBefore = ears.read;
        writtenBefore = ears.written;
        ears.listen();
    };
    // Everything must have settled before the comparison: pending events run, menus are closed,
    // and closeNew() catches windows the timer has not reached yet. Any single sign is enough for
    // Acted. Without one, statements that only read give Reread and none at all give Silent.
    const auto outcome = [&] {
        settleEvents();
        closeMenus();
        watcher.closeNew();
        ears.stopListening();
        if (ears.said != saidBefore || ears.written != writtenBefore || !watcher.opened.isEmpty() || !w || !w->isVisible()
            || sightOf(w) != before)
            return Outcome::Acted;
        if (ears.read == readBefore)
            return Outcome::Silent;
        // Reading the list again is Refresh's whole work: with nothing changed
        // meanwhile, it shows what it showed.
        return control.button && control.button->objectName() == QLatin1String("cmdRefresh") ? Outcome::Acted
                                                                                              : Outcome::Reread;
    };
    if (QAbstractButton *b = control.button) {
        if (!b->isVisible() || !b->isEnabled())
            return Outcome::Disabled;
        const QPoint at = b->rect().center();
        // Press and release are sent apart because the press moves the focus, and code that runs
        // when a field loses it may disable the button. The release is still sent in that case, so
        // the mouse is not left down.
        QTest::mousePress(b, Qt::LeftButton, {}, at);
        settleEvents();
        if (!b->isVisible() || !b->isEnabled()) {
            QTest::mouseRelease(b, Qt::LeftButton, {}, at);
            return Outcome::LostOnPress;
        }
        look();
        QTest::mouseRelease(b, Qt::LeftButton, {}, at);
        return outcome();
    }
    if (!openMenusOf(window, control.path)) {
        closeMenus();
        return Outcome::Disabled;
    }
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *item = control.path.last();
    look();
    if (menu && menu->actions().contains(item))
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    else
        item->trigger();
    return outcome();
}

// Runs "act" on the first new window that "open" brings up. A modal window keeps open() from
// returning, so the work is done from a timer that ticks inside the window's own loop. The result
// tells whether such a window appeared.
bool onWindowFrom(Watcher &watcher, const std::function<void()> &open, const std::function<void(QWidget *)> &act)
{
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    bool handled = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || before.contains(w) || qobject_cast<QMenu *>(w) || w->windowType() == Qt::ToolTip
                || watcher.isShowing(w))
                continue;
            // Stopped first, because "act" may run event loops in which another tick would start
            // it a second time.
            poll.stop();
            QPointer<QWidget> shown(w);
            // The window is now visible, so it becomes a known one. The watcher can then be
            // switched on for windows opened from it without closing the window itself.
            watcher.remember();
            watcher.setActive(true);
            act(w);
            watcher.remember();
            // Unless the window goes away, a modal open() would not return. Hiding it ends the
            // wait when it refuses to close.
            if (shown && shown->isVisible()) {
                shown->close();
                if (shown && shown->isVisible())
                    shown->hide();
            }
            handled = true;
            return;
        }
    });
    // The watcher rests while the window opens; its timer would otherwise close the very window
    // wanted here.
    watcher.setActive(false);
    poll.start();
    open();
    // A window that is not modal shows by the time the command returns.
    for (int i = 0; i < 10 && !handled; ++i)
        QTest::qWait(5);
    poll.stop();
    watcher.setActive(true);
    // What is still visible counts as known from here on, so the watcher's next tick leaves it
    // alone.
    watcher.remember();
    return handled;
}


// ---- findings --------------------------------------------------------------

void Findings::add(const QString &where, const QString &id, Outcome o)
{
    const QString what = where + QStringLiteral(": ") + id;
    switch (o) {
    case Outcome::Acted: ++driven; break;
    case Outcome::Reread:
        ++driven;
        silent << what + QStringLiteral(" (it read the database)");
        qInfo("read the database, then did nothing and said nothing: %s", qPrintable(what));
        break;
    case Outcome::Silent:
        ++driven;
        silent << what;
        qInfo("does nothing and says nothing: %s", qPrintable(what));
        break;
    case Outcome::LostOnPress:
        lost << what;
        qInfo("disabled by the mouse press on it: %s", qPrintable(what));
        break;
    case Outcome::Disabled: break;
    }
}

// Empty when all three lists are empty, so the text can serve as the pass or fail sign. The
// "missing" list is not filled by add().
QString Findings::report() const
{
    QString out;
    if (!silent.isEmpty())
        out += QStringLiteral("\ndoes nothing and says nothing:\n  ") + silent.join(QStringLiteral("\n  "));
    if (!lost.isEmpty())
        out += QStringLiteral("\ndisabled by the mouse press on it:\n  ") + lost.join(QStringLiteral("\n  "));
    if (!missing.isEmpty())
        out += QStringLiteral("\nnot found again in the reopened window:\n  ") + missing.join(QStringLiteral("\n  "));
    return out;
}

// ---- the program -----------------------------------------------------------

StartedProgram::StartedProgram() : m_endProgram(frmLogin::endProgram)
{
    // The outside calls and the login's end are replaced before the main window exists, so nothing
    // it starts can reach the real ones. The old endProgram was saved in the initializer and is
    // put back by the destructor.
    ears.stubOutside(start.context);
    // Cancel in the login ends the run; here it is only counted.
    frmLogin::endProgram = [this] { ++ears.said; };
    Module1::CurrentSession.reset();
    main = std::make_unique<frmMain>();
    start.install(*main);
    main->setWindowTitle(Module1::AppTitle);
    main->resize(1024, 700);
    main->show();
    // Created last: its constructor remembers the visible windows, and the main window must be
    // among them or it would be closed.
    watcher = std::make_unique<Watcher>();
}

// The watcher goes first, so that it does not act on windows during the teardown, and the main
// window goes before the connection is closed. The static values outlive this object and are reset
// for the next one.
StartedProgram::~StartedProgram()
{
    watcher.reset();
    main.reset();
    start.context.database.closeConnection();
    Module1::ConnString.clear();
    Module1::ConfigConnString.clear();
    frmLogin::endProgram = m_endProgram;
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
}

// Opens the database twice. The first opening serves to store the administrator's name and hashed
// password; the second starts afresh with them in place, and a frmLogin it shows is filled in by
// the watcher. A visible mnuLogout is taken as the sign that somebody is logged in.
bool StartedProgram::connectAndLogIn()
{
    AppContext::Database &db = start.context.database;
    if (!db.OpenConnection())
        return false;
    Module1::mConn->Execute(QStringLiteral("Update Company Set AdminName=?, AdminPwd=?"),
                            {QString::fromLatin1(Watcher::adminName),
                             PasswordHash::hash(QString::fromLatin1(Watcher::adminPassword))});
    db.closeConnection();
    return db.OpenConnection() && main->isCommandVisible(QStringLiteral("mnuLogout"));
}

// These are command names, not the captions from which Control ids of menu items are built, so
// compare them with an action's object name. The set is built at the first call and shared
// afterwards.
const QSet<QString> &leavingCommands()
{
    static const QSet<QString> leaves = {QStringLiteral("mnuExit"),     QStringLiteral("mnuAccess7"),
                                         QStringLiteral("mnuSQL7"),     QStringLiteral("mnuFileNew"),
                                         QStringLiteral("mnuNewSQL"),   QStringLiteral("mnuRestoreFile"),
                                         QStringLiteral("mnuRestoreSQL")};
    return leaves;
}

}
#endif
