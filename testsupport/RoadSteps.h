#pragma once
// The steps a road test takes through the windows as a user does: typing
// into boxes and grid cells key by key, clicking cells where the mouse
// would, leaving a cell in each of the ways a user can, answering the
// program's questions by their text, waiting for a window to open, and
// reading back what a grid or list shows.
//
// Steps that fail record the failure with QVERIFY and return; the test
// checks QTest::currentTestFailed() where it must stop.

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>

class QAbstractItemModel;
class QAction;
class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace RoadSteps {

// A fresh run logged in as the administrator, who holds every right.
void logInAsAdmin();

// ---- typing ----------------------------------------------------------------

// A click of the mouse at the middle of a control (of a check box's or an
// option button's box and caption; or at `at`, in the control's own
// coordinates), sent to what the window shows there (a control lying over
// it takes the click, as on a screen); the window clicked in becomes the
// active one, and the focus moves as a click moves it, leaving the box it
// was in.
void click(QWidget *w, QPoint at = QPoint(-1, -1));

// A double click of the mouse at the middle of a control (or at `at`), as a
// mouse sends it: a click, then the second press as a double click, then
// its release.
void doubleClick(QWidget *w, QPoint at = QPoint(-1, -1));

// Presses Tab, each time to the widget that has the focus, until `target`
// has it, as a user tabs on from the box before; fails when `most` presses
// do not get there. `key` Qt::Key_Backtab goes back with Shift+Tab.
void tabTo(QWidget *target, int most = 40, Qt::Key key = Qt::Key_Tab);

// Chooses the entry `text` of a combo's list as a user does: the list opened
// by a click on the combo (on its arrow, when text can be typed into it) and
// the entry clicked ("mouse"); or, on a combo the focus was taken to (by
// Tab), the list opened by Alt+Down, the entry reached with the arrow keys
// and taken by Enter ("keyboard").
void chooseEntry(QComboBox *combo, const QString &text, const QString &how = QStringLiteral("mouse"));

// Types into a box as a user does: a click into it (unless the focus is
// there already), what it holds selected, the text typed over it.
void typeInto(QLineEdit *box, const QString &text);

// typeInto, then the box left by `leave` (Tab or Enter).
void typeBox(QLineEdit *box, const QString &text, Qt::Key leave);

// Lets the queued work of the last key or click run (the grid commits an
// edit left by Enter from the event loop, and the window moves on after it).
void settle();

// The widget the keyboard sends to: the focus widget, else `fallback`.
QWidget *focused(QWidget *fallback);

// Makes `w` the active window, as the window the user types into is.
void activate(QWidget *w);

// A click on a cell as the mouse sends it, to the widget under the mouse:
// at its middle ("middle"), at its left edge ("left"), or a double click at
// its middle ("double").
void clickCell(QTableView *grid, int row, int column, const QString &how = QStringLiteral("middle"));

// A click on a day of a month view as the mouse sends it: the day's cell of
// the month shown clicked once ("click") or twice ("double"). Fails when the
// month shown has no such day.
void clickDay(QCalendarWidget *month, QDate day, const QString &how = QStringLiteral("click"));

// Types key by key, each key to the widget that has the focus then.
void typeKeys(QWidget *fallback, const QString &text);

// Keys a quick typist presses right behind the key the test sends next,
// without waiting to see what it did: each reaches `window` once the program
// has run the work it queued for the key before (as input from the keyboard
// does), and goes to whatever has the focus then. A box the program opened
// meanwhile blocks the window: a key that arrives while it is open is lost,
// as on a screen. Letters, digits, blanks and points only.
void typeAhead(QWidget *window, const QString &text);

// A person at the keyboard and the mouse: keys pressed and clicks made one
// at a time, each after a pause as a person makes one (20 to 300 ms, in a
// fixed order), none waiting to see what the one before did. Each goes where
// a keyboard or a mouse sends it at that moment: a key to the window that has
// the keyboard (a box the program opened meanwhile takes it, as on a
// screen), a click to the window under the pointer (dropped while a box
// blocks that window). The steps run from the event loop, inside a box's own
// loop too.
//
// A person also looks: a key meant for a box or a window that the program
// opens goes once the person has seen it up and holding the keyboard
// (looksFor), however long the program takes to open it; then() notes what
// the screen shows, and nothing else is done meanwhile.
//
//   RoadSteps::Person person;
//   person.clickCell(grid, 0, 1).type("TOOLKIT").key(Qt::Key_Tab).type("2").key(Qt::Key_F9);
//   person.looksFor<QMessageBox>().key(Qt::Key_Return);
//   person.act();
class Person
{
public:
    // Each character a key of its own: letters, digits, blanks, points and
    // hyphens.
    Person &type(const QString &text);
    Person &key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A click at the middle of a control, where it is when the click comes.
    Person &click(QWidget *w);
    // A click, or a double click, at the middle of a grid's cell.
    Person &clickCell(QTableView *grid, int row, int column);
    Person &doubleClickCell(QTableView *grid, int row, int column);
    // The entry `text` of a combo's list chosen with the mouse: a click on
    // the combo (on its arrow when text can be typed into it), a look at the
    // list it opens while the pointer goes down to the entry, a click on it.
    Person &chooseEntry(QComboBox *combo, const QString &text);
    // Looks at the screen until a window of type T (a box, a dialog) is up
    // and holds the keyboard, before the next step goes.
    template <class T>
    Person &looksFor()
    {
        return looksForWindow(T::staticMetaObject);
    }
    Person &looksForWindow(const QMetaObject &type);
    // Looks at the screen until `seen` holds (`what` names it in a failure).
    Person &looksUntil(const QString &what, const std::function<bool()> &seen);
    // Looks at the screen between two steps: f notes what it shows then.
    // Nothing else is done until f returns.
    Person &then(const std::function<void()> &f);
    // Does the steps given since the last act(), and returns once the last
    // one is done. When they are not all done within `limitMs` (a look that
    // never saw its window, a box or window nobody answered), the test
    // fails, the steps left are dropped and every window the steps opened is
    // closed, so that the test goes on to its end. (Steps take some seconds
    // on a quiet machine; the limit leaves room for a machine ten times as
    // busy.)
    void act(int limitMs = 60000);

    struct Step
    {
        enum class Kind { Do, Look, Note } kind = Kind::Do;
        std::function<void()> run;
        std::function<bool()> seen;
        QString what;
    };

private:
    Person &look(const QString &what, const std::function<bool()> &seen);
    QList<Step> m_steps;
};

// Answers the program's calendar window when it opens next, as a user does:
// the calendar must show `shown` chosen; then `day` is clicked and OK pressed
// ("click, OK"), `day` double clicked ("double click"), or Cancel pressed
// ("Cancel"). `opened` is set when the calendar showed. A failed step leaves
// no calendar waiting for a user. The window the calendar was opened over is
// the active one again when the calendar has closed, as on a desktop.
void answerCalendar(QDate shown, QDate day, const QString &how, bool &opened);

// Clicks a grid cell of the active window, types over it and leaves it by
// the key given.
void typeCell(QTableView *grid, int row, int column, const QString &text, Qt::Key leave = Qt::Key_Return);

// Clicks a menu of the window's menu bar (the first one when `menu` is
// empty) and then its item, as the mouse does; both named by their text
// without the "&". Fails when the item is not there; a disabled item is
// clicked all the same (and does nothing).
void menuCommand(QWidget *window, const QString &menu, const QString &item);

// Clicks the menu bar's first menu (File) and then its Save, as the mouse does.
void saveFromTheMenu(QWidget *window);

// The items that a menu of the window's menu bar shows (texts without "&"),
// the menu opened by a click and closed again; empty when the bar shows no
// menu of that title.
QStringList shownMenuItems(QWidget *window, const QString &menu);

// Clicks a menu of the window's menu bar and then its item, as the mouse
// does; false (the menu closed again) when the menu shows no such item.
bool chooseFromTheMenu(QWidget *window, const QString &menu, const QString &item);

// Opens the window's menu of that caption (without its "&") with the mouse
// and returns its item of that caption as the open menu shows it, enabled or
// not (nullptr when there is none). The menu stays open: clickOpenItem
// clicks the item, closeMenus closes it.
QAction *openMenu(QWidget *window, const QString &menu, const QString &item);
void clickOpenItem(QAction *item);
void closeMenus();

// Clicks into a combo box (into the text of an editable one) and walks its
// entries with the arrow keys to `text`, its list left closed, as a user
// picks an entry from the keyboard; the box keeps the focus.
void walkComboTo(QComboBox *combo, const QString &text);

// ---- leaving a cell while its editor is open ---------------------------------

enum class Leave { Enter, Tab, OtherCell, SaveButton, AddRowButton, F9, F2, MenuSave };

// The data rows of a grid-typing test: columns savedFirst (bool), click
// (QString, a clickCell way) and leave (Leave). Every way of leaving after a
// click; Enter and Tab also after a double click and a click at the left
// edge; F9 and the menu's Save also on a stored document.
void addTypingWays();

// The editor a user leaves: its grid, the cell a click on another cell goes
// to, its Save and "Add row" buttons.
struct EditorParts
{
    QWidget *window = nullptr;
    QTableView *grid = nullptr;
    int otherColumn = 0;
    QPushButton *save = nullptr;
    QPushButton *addRow = nullptr;
};

// Leaves the open cell editor of `e.grid` in the way given.
void leaveCell(const EditorParts &e, Leave how);

// ---- answering the program's questions -----------------------------------------

// Answers the program's questions by their text (the first entry of byText
// whose key the question contains); any other box is answered with its
// default (an input box is cancelled) and recorded in `unexpected`. An open
// or save dialog takes the next path of `files` (cancelled when none is left).
// A message whose text contains an entry of `onScreen` opens as a real box
// with an OK button, over the active window, as on a screen; once what is
// queued has reached it (keys typed ahead) its OK is clicked. Each message
// is recorded in `asked` when it is shown. A message whose text contains an
// entry of `byHand` opens as a real box in the same way and waits for the
// keys and clicks the test sends (a Person) to close it, as a box on a
// screen waits for its user; one still open after 10 s is closed and
// recorded in `unexpected`.
struct Answers
{
    QHash<QString, int> byText;
    QStringList files;
    QStringList onScreen;
    QStringList byHand;
    QStringList asked, unexpected;
    Answers();
    ~Answers();
    Answers(const Answers &) = delete;
    Answers &operator=(const Answers &) = delete;
};

// Runs f once a visible top-level window of type T is up (a modal dialog
// runs its own loop, so this is how a road acts in it).
template <class T>
void whenShown(std::function<void(T *)> f, int tries = 2000)
{
    QTimer::singleShot(0, [f, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                f(d);
                return;
            }
        if (tries > 0)
            whenShown<T>(f, tries - 1);
    });
}

// Runs `walk` in the modal window of type T that `open` shows (the window
// made the active one first), then closes it whatever the walk found, so
// that a failed step cannot leave it waiting for a user. Returns whether the
// window was shown.
template <class T>
bool inModal(const std::function<void()> &open, const std::function<void(T *)> &walk)
{
    bool shown = false;
    whenShown<T>([&](T *w) {
        shown = true;
        activate(w);
        if (!QTest::currentTestFailed())
            walk(w);
        settle();
        if (w->isVisible())
            w->done(QDialog::Rejected);
    });
    open();
    return shown;
}

// ---- reading back --------------------------------------------------------------

// The text of a grid cell.
QString cell(QTableView *grid, int row, int column);

// "first|second column" of every row of a grid (a drop-down's location and
// quantity).
QStringList twoColumnRows(QTableView *grid);

// The first row of a list one of whose cells shows `text`; -1 when none does.
int rowShowing(QAbstractItemModel *m, const QString &text);

// The first column whose caption is `caption`; -1 when none is.
int columnOf(const QAbstractItemModel *m, const QString &caption);

// The captions of the columns a list shows.
QStringList shownColumns(const QTableView *v);

// The notice a window's notice strip shows (the notices of its lines), as it
// reads on the screen; empty when the strip is hidden.
QString shownNotice(const QWidget *window);

}

Q_DECLARE_METATYPE(RoadSteps::Leave)
