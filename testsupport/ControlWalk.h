#pragma once
// A walk through the program's windows as a user makes it: every enabled
// button and menu item of a window pressed with the mouse, one at a time, on
// the window as it opened, and what came of each press. A control acted when
// a box or a window showed, the window closed or changed what it shows (a
// text, a tick, a row, the clipboard, where the keyboard is), the program
// wrote to the database, called outside itself or beeped. A list's Refresh
// acted when it read the database again (with nothing changed meanwhile, it
// shows what it showed).
// Otherwise the control did nothing and said nothing (Silent, or Reread when
// it read the database on the way).

#include "core/AppContext.h"
#include "platform/ado/Connection.h"
#include "testsupport/ProgramStart.h"
#include "testsupport/TestSupport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class frmLogin;
class frmMain;

namespace ControlWalk {

// What a user sees of a window, as lines of text.
QStringList sightOf(QWidget *window);

// A control of a window as the walk names it: a button by its name (or its
// caption), a menu item by the captions of its menus and its own.
struct Control
{
    QString id;
    QPointer<QAbstractButton> button;
    QList<QAction *> path; // a menu item: the bar's menu, its sub-menus, the item
    bool found() const { return button || !path.isEmpty(); }
};

// The buttons of the window a user sees and can press (within `inside` when
// given: a list panel), and with `withMenus` every menu item of the window's
// menu bar whose menus show (whether an item is enabled shows when its menu
// opens).
QList<Control> controlsOf(QWidget *window, QWidget *inside = nullptr, bool withMenus = true);
// The control of that name the window shows, enabled or not.
Control findControl(QWidget *window, QWidget *inside, const QString &id);

// Closes every window shown after it was made (or last told to remember),
// modal ones included, which would otherwise wait for a user, and names
// them; a login window is answered by logging in as the administrator.
class Watcher : public QObject
{
public:
    Watcher();
    ~Watcher() override;
    // From now on the windows shown now are the walk's own.
    void remember();
    void setActive(bool active) { m_active = active; }
    void closeNew();
    // True while the window's show event runs.
    bool isShowing(QWidget *w) const { return m_showing.contains(w); }
    static void logIn(frmLogin *login);
    static const char *const adminName;
    static const char *const adminPassword;
    QStringList opened;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QSet<QWidget *> m_known;
    QSet<QWidget *> m_closing;
    QSet<QWidget *> m_showing;
    QTimer m_timer;
    bool m_active = true;
};

// Everything the walk hears of: the boxes shown (a question about closing
// unsaved work answered Yes, any other box by its default, file dialogs
// cancelled), the program's calls outside itself, its sounds and the
// statements it sends to the database.
class Ears
{
public:
    Ears();
    ~Ears();
    Ears(const Ears &) = delete;
    Ears &operator=(const Ears &) = delete;
    // Counts the calls the run makes outside the program instead of making them.
    void stubOutside(AppContext &context);
    void listen();
    void stopListening();
    int said = 0;
    int read = 0;
    int written = 0;
    QStringList heard;

private:
    ado::ConnectionPtr m_listened;
};

enum class Outcome { Acted, Reread, Silent, Disabled, LostOnPress };

// Lets the queued work of a press run.
void settleEvents();

// Opens the menus holding a menu item as the mouse does; false when one of
// them, or the item, is disabled or hidden once its menu shows.
bool openMenusOf(QWidget *window, const QList<QAction *> &path);
void closeMenus();
// Clicks the window's menu item of that name ("File › Backup › Database file")
// as the mouse does, through its menus; false when it is not there or not
// enabled once its menu shows.
bool clickMenuItem(QWidget *window, const QString &id);

// Presses a control as the mouse does and tells what came of it. The sight
// before is taken once the press has moved the keyboard (a button) or the
// menus are open (a menu item), so that what leaving the box before does is
// not taken for the control's work. A button that the press itself disables
// has lost the click (LostOnPress).
Outcome drive(QWidget *window, const Control &control, Watcher &watcher, Ears &ears);

// Runs `act` on the window that `open` brings up (modal or not), then closes
// it and every window left open; false when no window came up.
bool onWindowFrom(Watcher &watcher, const std::function<void()> &open, const std::function<void(QWidget *)> &act);

// What a walk found, control by control; each finding is also told (qInfo),
// so that a long list is read whole.
struct Findings
{
    QStringList silent, lost, missing;
    int driven = 0;
    void add(const QString &where, const QString &id, Outcome o);
    bool clean() const { return silent.isEmpty() && lost.isEmpty() && missing.isEmpty(); }
    QString report() const;
};

// The program as start-up opens it on a first run (the demo database copied
// into a fresh program folder), its main window shown at 1024×700, with the
// outside calls counted rather than made.
class StartedProgram
{
public:
    StartedProgram();
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;
    // The first command that needs data connects; the administrator is given
    // a password, and at the next connection the login window asks for it
    // and the administrator logs in. True when Logout then shows.
    bool connectAndLogIn();

    TestSupport::ProgramDir dir;
    Ears ears;
    TestSupport::ProgramStart start;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<Watcher> watcher;

private:
    std::function<void()> m_endProgram;
};

// The main window's commands that end the run or put another database in
// place of the one open: a walk does not press them.
const QSet<QString> &leavingCommands();

}
