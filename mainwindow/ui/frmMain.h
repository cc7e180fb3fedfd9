#pragma once

#include "core/AppContext.h"

#include "mainwindow/CreateNew.h"
#include "core/ListKind.h"
#include "mainwindow/MenuState.h"
#include "mainwindow/Navigation.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

class QAction;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class TabStrip;
namespace Module1 { struct UserRights; }

// The main window: navigation lists, the client area hosting the list panels
// of the other subsystems, the menu bar, the Create New strip and the function
// keys. The rules live in Navigation, MenuState, CreateNew and MainState; the
// window maps them to its controls.
class StatusLine;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The main window of the run (the one created last), for the windows of
    // other subsystems that call its public routines; null when there is none.

    // The list kind shown now; 0 when none. Callers set it to 0 to make the
    // next switch rebuild the panel of the same kind.
    int PrevTabNumber = 0;

    QFrame *Picture3;   // caption bar
    QLabel *Label5;     // caption of the chosen entry
    TabStrip *Tabbed;   // navigation column with the tab strip
    QListWidget *List1[2];
    QFrame *Picture1;   // Create New strip
    QWidget *Picture2;  // client area
    QWidget *Picture4;  // Overview panel
    QFrame *Picture5;   // Home panel
    QLabel *Label10;    // web address on the Home panel
    QLabel *Label2;     // support address
    QLabel *imgLogo;
    StatusLine *StatusBar1; // the shared status line control
    QFrame *Frame1;     // hidden row of buttons

    void ChangeTab(ListKind::Kind kind);
    void List1_Click(int index);
    // x and y in twips from the strip's top left corner.
    void Tabbed_MouseDown(int button, int shift, int x, int y);
    void DrawTabStrip(int selected);
    void SetMenusForList(ListKind::Kind kind);
    void cmdMainForm_Click();
    void cmdExit_Click();

    // Create New commands that list panels call from their own buttons.
    void cmdSaleReceipt_Click();
    void cmdNewManufacture_Click();
    void cmdNewPayment_Click();
    void cmdPOS_Click();

    // The status line; start-up may redirect it to the shared status control.
    void setStatusText(const QString &text);
    // Text, colour (0x00BBGGRR) and bold of the status line.
    void setStatusLine(const QString &text, qint32 color, bool bold);
    // Applies the branding file's values to the Home panel (web address,
    // support address, logo); start-up calls it before showing the window.
    void ApplyBranding();
    QString statusText() const;

    // Shows or hides a button or menu item by its control name (the login
    // hides the commands a user may not use).
    void setCommandVisible(const QString &name, bool visible);
    // The item's or button's own visibility, whatever its parent menu shows.
    bool isCommandVisible(const QString &name) const;
    // Replaces the entries of navigation list 0 or 1 (a user's login).
    void setNavigationEntries(int list, const QList<Navigation::Entry> &entries);
    // Runs a button or menu item by its control name, as a click would,
    // through the command table (CommandRegistry) where the window binds
    // its controls; nothing happens when the user logged in lacks the right.
    void runCommand(const QString &name);
    // Rebuilds what the window shows from the rights of a login alone:
    // every command the login governs back to the window's own state, then
    // for a user's login hidden by the user's rights; the navigation lists
    // refilled; a list the login may not see replaced by Home.
    void applyLogin(const Module1::UserRights &rights);
    // Reads the list shown again when a login left it showing what it read
    // under the login before (some columns show only with a right); the
    // Logout command runs it once the next login is in.
    void refreshShownList();
    // Runs the function key's command (Qt::Key_F2 …) when its target is visible.
    void functionKey(int key);

    QWidget *panel(int kind) const { return m_panels.value(kind); }
    // A menu item, or the item of a menu in the bar, by its control name.
    QAction *action(const QString &name) const;
    const MenuState &menuState() const { return m_menu; }
    // The Home panel's areas with the menu command each one runs.
    struct HomeArea
    {
        QLabel *label;
        QString command;
    };
    const QList<HomeArea> &homeAreas() const { return m_homeAreas; }
    // Re-reads which commands the registry offers and enables them.
    void refreshEnabled();
    // Another database was put in place (a restore): every list kept from
    // before is read again when it shows next.
    void reloadLists();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadWindow();
    void bindCommands();
    CreateNew::Context createNewContext();
    // Creates the panel a window of another subsystem provides, as a child
    // of parent and of the given size; null when nothing provides it.
    QWidget *createPanel(const CommandRegistry::ListKindInfo &kind, QWidget *parent, const QSize &size);
    void showDisconnected();
    void showHomeHeading();
    void selectShownEntry();
    bool homeAreaAvailable(const QString &command) const;
    void buildMenus();
    void buildCreateNew(QWidget *strip);
    void buildHome();
    void fillNavigation();
    void hideOtherPanels(QWidget *shown);
    void placeOverlays();
    void syncMenus();
    void selectListByKind(int list, int kind);
    void runPanelCommand(const QString &item);
    bool panelCommandAvailable(const QString &item) const;
    void refreshPanel(int kind);
    void showHome();
    void homeArea(const QString &menuItem);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);
    QMenu *addMenu(QMenu *parent, const QString &name, const QString &caption);

    MenuState m_menu;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QPushButton *> m_buttons;
    QHash<int, QPointer<QWidget>> m_panels;
    // Kept list panels that show rows of a database replaced since.
    QSet<int> m_staleLists;
    QPointer<QWidget> m_overviewContent;
    QList<HomeArea> m_homeAreas;
    int m_visibleList = 0;
    bool m_closing = false;
    bool m_inCommand = false;
    bool m_inChangeTab = false;
    // The last switch failed its connection check: nothing is shown.
    bool m_disconnected = false;
};

// The main window that hosts the context's shell (nullptr when none is open).
frmMain *mainWindowOf(AppContext &context);
