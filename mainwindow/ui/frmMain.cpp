/*
 * Builds the program's main window and turns user input into a switch of the list shown or a named
 * command. The two navigation lists feed List1_Click, which calls ChangeTab; that checks rights
 * and connection, shows or creates the panel, then refreshes the menus. Menu items, Create New
 * buttons, function keys and Home areas go through runCommand to handlers that bindCommands put in
 * the command registry. PrevTabNumber names the kind shown, m_panels keeps the panels, and
 * m_staleLists marks those to be read again. Widgets, menus and bindings must exist before
 * loadWindow selects the first entry.
 */
#include "mainwindow/ui/frmMain.h"

#include "core/Session.h"
#include "core/ui/StatusLine.h"
#include "core/Module1.h"
#include "core/ui/HelpFile.h"
#include "core/Startup.h"
#include "mainwindow/ui/frmAbout.h"
#include "core/CommandRegistry.h"
#include "mainwindow/CreateNew.h"
#include "mainwindow/LoginEffects.h"
#include "core/AppContext.h"
#include "mainwindow/MainState.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/ui/TabStrip.h"
#include "mainwindow/ui/frmMainOptions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramName.h"
#include "platform/ui/ScreenFit.h"

#include <algorithm>
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

using K = ListKind::Kind;

namespace {
const QString iniFile() { return MainState::settingsFile(); }
const QString inventoryMain = QStringLiteral("InventoryMain");

constexpr const char *supportAddress = "support@tarvik.example";

// The kinds with an item in the "&Actions" (list 0) or "&Lists" (list 1) menu, in menu order.
QList<const CommandRegistry::ListKindInfo *> menuKinds(int list)
{
    QList<const CommandRegistry::ListKindInfo *> out;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        if (k->list == list && !k->menuItem.isEmpty())
            out.append(k);
    // The stable sort keeps registry order for kinds with the same menuPosition: positions 2, 1, 2
    // give the second kind, then the first, then the third.
    std::stable_sort(out.begin(), out.end(), [](const auto *a, const auto *b) { return a->menuPosition < b->menuPosition; });
    return out;
}

// The kind whose "&Actions" or "&Lists" item this is; nullptr for none.
const CommandRegistry::ListKindInfo *navItem(const QString &name)
{
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        if (!k->menuItem.isEmpty() && k->menuItem == name)
            return k;
    return nullptr;
}

// Function keys shown beside the menu items that carry them.
QHash<QString, QString> keyTexts()
{
    return CreateNew::keyTexts();
}

// Decides whether a navigation entry or list menu item can open something. An unknown kind cannot;
// Home can without a panel factory, because this window draws it itself; the other hosts need a
// window name with a panel registered under it.
bool panelAvailable(ListKind::Kind kind)
{
    const CommandRegistry::ListKindInfo *k = CommandRegistry::instance().listKind(kind);
    if (!k)
        return false;
    if (k->host == CommandRegistry::Host::Home)
        return true;
    return !k->window.isEmpty() && CommandRegistry::instance().hasPanel(k->window);
}

int px(int twips) { return twips / MainState::TwipsPerPixel; }

// Runs a public routine of a panel of another subsystem when it has one.
void callPanel(QObject *panel, const QString &routine)
{
    if (!panel)
        return;
    // The routine is looked up by name with an empty argument list, so only a method without
    // parameters that Qt's meta-object knows is found. A panel without it is left alone, which
    // lets callers ask different panels for the same routine names.
    const QByteArray name = routine.toUtf8();
    if (panel->metaObject()->indexOfMethod(name + "()") >= 0)
        QMetaObject::invokeMethod(panel, name.constData());
}

// Starts the first of the programs that is installed; when none is, says so
// and names what to install.
void startFirstOf(std::initializer_list<const char *> programs, const QString &noneFound, const QString &title)
{
    // The order of the names is the order of preference. A false from startProgram moves on to the
    // next name and the first true ends the search, so one program at most is started.
    for (const char *program : programs)
        if (AppContext::current().shell.startProgram(QString::fromUtf8(program)))
            return;
    Dialogs::MsgBox(noneFound, Dialogs::Exclamation, title);
}
}

// The order of the steps matters. The Create New buttons and the menus are built before
// loadWindow, because it sets button captions and walks the actions. Selecting the first entry
// there also runs List1_Click and ChangeTab, which use the heading, the status line and the
// overlays.
frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // The shell of the context: the other windows reach this window's
    // commands and menus through it.
    AppContext::Shell &shell = AppContext::current().shell;
    shell.mainWindow = this;
    shell.runCommand = [this](const QString &name) { runCommand(name); };
    shell.action = [this](const QString &name) { return action(name); };
    shell.setCommandVisible = [this](const QString &name, bool visible) { setCommandVisible(name, visible); };
    shell.showHome = [this] { cmdMainForm_Click(); };
    shell.showFirstList = [this] {
        // With PrevTabNumber at 0 ChangeTab does not take the list for the one already shown, so
        // the selected entry is opened again even if nothing changed.
        PrevTabNumber = 0;
        List1_Click(0);
    };
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    setCentralWidget(central);

    Picture3 = new QFrame(central);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setAutoFillBackground(true);
    Picture3->setFixedHeight(34);
    Label5 = new QLabel(Picture3);
    Label5->setObjectName(QStringLiteral("Label5"));
    {
        QFont f = Label5->font();
        f.setBold(true);
        f.setPointSize(14);
        Label5->setFont(f);
        QPalette p = Label5->palette();
        p.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
        Label5->setPalette(p);
        auto *l = new QHBoxLayout(Picture3);
        l->setContentsMargins(8, 2, 8, 2);
        l->addWidget(Label5);
        imgLogo = new QLabel(central);
        imgLogo->setObjectName(QStringLiteral("imgLogo"));
        // Without a logo picture the box takes no room at all.
        imgLogo->setGeometry(0, 0, 0, 0);
        imgLogo->hide();
    }
    QPalette bar = Picture3->palette();
    bar.setColor(QPalette::Window, Navigation::fromBgr(0x000080));
    Picture3->setPalette(bar);

    Tabbed = new TabStrip(central);
    Tabbed->setFixedWidth(190);
    for (int i = 0; i < 2; ++i) {
        List1[i] = new QListWidget(Tabbed);
        List1[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
        Tabbed->lists[i] = List1[i];
        // currentRowChanged fires for rows set by code too, not only by the user. Code that only
        // marks a row therefore blocks the list's signals first; code that leaves them on means to
        // open the entry.
        connect(List1[i], &QListWidget::currentRowChanged, this, [this, i](int) { List1_Click(i); });
    }
    // The strip hands over the press position, and Tabbed_MouseDown compares it with a width in
    // twips, so x and y have to be twips as well.
    Tabbed->onPress = [this](int x, int y) { Tabbed_MouseDown(1, 0, x, y); };

    Picture1 = new QFrame(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedWidth(190);
    buildCreateNew(Picture1);

    Picture2 = new QWidget(central);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    {
        QSizePolicy sp = Picture2->sizePolicy();
        // Home and the overview hide Picture2 and lie over its place. Keeping its size while
        // hidden makes the grid go on reserving the cell, so that its geometry stays usable for
        // placing them.
        sp.setRetainSizeWhenHidden(true);
        sp.setHorizontalPolicy(QSizePolicy::Expanding);
        sp.setVerticalPolicy(QSizePolicy::Expanding);
        Picture2->setSizePolicy(sp);
    }
    Picture2->installEventFilter(this);
    // The client area's place is known only once the layout has run: the
    // overlays (Home, the overview) follow it from there, also while the
    // client area itself is hidden under Home.
    central->installEventFilter(this);

    auto *grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The heading spans both columns. Below it the navigation and the Create New strip share the
    // left column, and Picture2 takes both rows on the right; the stretch on row 1 and column 1
    // gives spare room to the lists and the client area.
    grid->addWidget(Picture3, 0, 0, 1, 2);
    grid->addWidget(Tabbed, 1, 0);
    grid->addWidget(Picture1, 2, 0);
    grid->addWidget(Picture2, 1, 1, 2, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    Picture4 = new QWidget(central);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    Picture4->setAutoFillBackground(true);
    Picture4->hide();
    buildHome();

    Frame1 = new QFrame(central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    for (const char *b : {"cmdCompany", "cmdVendor", "cmdOrder", "cmdReceivers", "cmdPaymentVen", "cmdCustomer",
                          "cmdSaleOrder", "cmdInvoice", "cmdPayment", "cmdProduct", "cmdReports", "cmdMainForm",
                          "cmdExit"}) {
        auto *button = new QPushButton(Frame1);
        button->setObjectName(QString::fromUtf8(b));
        button->setAutoFillBackground(true);
    }
    connect(Frame1->findChild<QPushButton *>(QStringLiteral("cmdMainForm")), &QPushButton::clicked, this,
            &frmMain::cmdMainForm_Click);
    connect(Frame1->findChild<QPushButton *>(QStringLiteral("cmdExit")), &QPushButton::clicked, this,
            &frmMain::cmdExit_Click);
    Frame1->hide();

    // The shared status line control spans the bottom of the window.
    auto *bottom = new QStatusBar(this);
    bottom->setSizeGripEnabled(false);
    StatusBar1 = new StatusLine(bottom);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    bottom->addWidget(StatusBar1, 1);
    setStatusBar(bottom);

    buildMenus();
    bindCommands();

    // Function keys of the window: one command per press (no auto-repeat),
    // and none while a modal window is open, because the shortcuts only fire
    // while this window is the active one.
    for (const int key : CreateNew::functionKeys()) {
        auto *s = new QShortcut(QKeySequence(key), this);
        s->setObjectName(QStringLiteral("key_%1").arg(QKeySequence(key).toString()));
        s->setAutoRepeat(false);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, key] { functionKey(key); });
    }

    loadWindow();
}

frmMain::~frmMain()
{
    // The bindings made in bindCommands call into this window, so they go before it does; the
    // owner passed to bind is what picks them out.
    CommandRegistry::instance().unbind(this);
    AppContext::Shell &shell = AppContext::current().shell;
    // Only the window the shell still points to clears it; if another main window has taken the
    // shell over, its functions stay. The replacements do nothing, so a late caller can still call
    // them.
    if (shell.mainWindow == this) {
        shell.mainWindow = nullptr;
        shell.runCommand = [](const QString &) {};
        shell.action = [](const QString &) -> QAction * { return nullptr; };
        shell.setCommandVisible = [](const QString &, bool) {};
        shell.showHome = [] {};
        shell.showFirstList = [] {};
    }
}

QAction *frmMain::action(const QString &name) const
{
    // A menu is looked up before an item of the same name, and its menuAction is returned so that
    // callers can show, hide or enable either in the same way. An unknown name gives nullptr.
    if (QMenu *m = m_menus.value(name))
        return m->menuAction();
    return m_actions.value(name);
}

QAction *frmMain::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    menu->addAction(a);
    m_actions.insert(name, a);
    // Text after a tab is drawn in the shortcut column and binds no key; the QShortcut objects of
    // the constructor do that. Governed items are skipped here because syncMenus adds the key text
    // each time it sets their caption.
    if (keyTexts().contains(name) && !MenuState::governedItems().contains(name))
        a->setText(caption + QLatin1Char('\t') + keyTexts().value(name));
    connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    return a;
}

// The menu goes into m_menus and not into m_actions. refreshEnabled walks only m_actions, so it
// does not disable menus.
QMenu *frmMain::addMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m_menus.insert(name, m);
    return m;
}

void frmMain::buildMenus()
{
    QMenuBar *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(bar);

    QMenu *file = addMenu(nullptr, "mnuFile", "&File");
    addItem(file, "mnuFileNew", "&New Database File");
    addItem(file, "mnuNewSQL", "New MS S&QL database ");
    QMenu *open = addMenu(file, "mnuFileOpen", "&Open Database");
    addItem(open, "mnuAccess7", "&Database File")->setCheckable(true);
    addItem(open, "mnuSQL7", "MS S&QL database")->setCheckable(true);
    addItem(file, "mnuCompanyOptions", "Company options");
    QMenu *backup = addMenu(file, "mnuBackup", "&Backup");
    addItem(backup, "mnuBackupFile", "&Database file");
    addItem(backup, "mnuBackupSQL", "MS S&QL ");
    QMenu *restore = addMenu(file, "mnuRestore", "&Restore");
    addItem(restore, "mnuRestoreFile", "&Database file");
    addItem(restore, "mnuRestoreSQL", "MS S&QL ");
    addItem(file, "mnuPageSetup", "Page Set&up...")->setVisible(false);
    addItem(file, "mnuFormsFont", "Forms Font");
    addItem(file, "mnuMainOptions", "Main form Options");
    addItem(file, "mnuPOSOptions", "POS options");
    addItem(file, "mnuSend", "Sen&d...");
    addItem(file, "mnuSecurity", "Securit&y");
    QMenu *morlen = addMenu(file, "mnuImportMorlen", "Import from Morlen, Dravenhol");
    addItem(morlen, "mnuImportMorva", "Import to database file ");
    addItem(morlen, "mnuImportMorlenMSSQL", "Import to MS SQL database");
    QMenu *pelkin = addMenu(file, "mnuImportPelkin", "Import from Pelkin");
    addItem(pelkin, "mnuImportPelkinFile", "Import to database file");
    addItem(pelkin, "mnuImportPelkinSQL", "Import to MS SQL database");
    QMenu *tarvik = addMenu(file, "mnuImportFromTarvik", "Import from Tarvik");
    addItem(tarvik, "mnuImportTarvikToSqlDb", "Import to MS SQL database");
    addItem(file, "mnuUpgrade", "Update old Database ")->setVisible(false);
    addItem(file, "mnuCorrect", "Correct Datadase");
    addItem(file, "mnuGetRate", "Get rate");
    addItem(file, "mnuExit", "E&xit");

    QMenu *actions = addMenu(nullptr, "mnuActions", "&Actions");
    // Items and captions come from the registered list kinds, so a new list gets its menu item by
    // registering itself before this window is built.
    for (const CommandRegistry::ListKindInfo *k : menuKinds(0))
        addItem(actions, k->menuItem, k->menuCaption);
    QMenu *lists = addMenu(nullptr, "mnuLists", "&Lists");
    for (const CommandRegistry::ListKindInfo *k : menuKinds(1))
        addItem(lists, k->menuItem, k->menuCaption);
    addItem(lists, "mnuTemplates", "Templates");

    QMenu *newMenu = addMenu(nullptr, "mnuNew", "&New");
    addItem(newMenu, "mnuOurCompany", "Our Company");
    const QList<QPair<const char *, const char *>> newItems = {
        {"mnuNewInvoice", "&Invoice "}, {"mnuNewSalesReceipt", "Sales Receipt"}, {"mnuNewOrder", "&Sales Order"},
        {"mnuNewEstimate", "&Estimate"}, {"mnuNewPOrder", "&Purchase Order"}, {"mnuNewReceiver", "&Receiving"},
        {"mnuNewPayment", "Customer Pa&yment"}, {"mnuNewPay", "P&ayment to Vendor"},
        {"mnuNewWorkOrder", "&Work Order"}, {"mnuNewTransfer", "Transfer"}, {"mnuNewRMA", "RMA ticket"},
        {"mnuNewCustomer", "&Customer"}, {"mnuNewVendor", "&Vendor"}, {"mnuNewProduct", "Pro&duct "},
    };
    for (const auto &i : newItems)
        addItem(newMenu, i.first, i.second);

    addMenu(nullptr, "mnuOverview", "Overvie&w");

    QMenu *perList = addMenu(nullptr, "mnuListMenu", "&Invoices");
    for (const char *n : {"mnuLNew", "mnuLEdit", "mnuLDelete", "mnuLFind", "mnuReplicateItem", "mnuMergeItems",
                          "mnuMergeCustomers", "mnuRangeEntry", "mnuCustomerData", "mnuCopy", "mnuCopyAddress",
                          "mnuViewInvoice", "mnuPrintInvoice", "mnuPrintList", "mnuPrintSetup"})
        addItem(perList, n, m_menu.caption(n));
    // What the panel shown can run changes with its state: the items are
    // brought up to date each time the menu opens.
    connect(perList, &QMenu::aboutToShow, this, &frmMain::refreshEnabled);
    QAction *sep = perList->addSeparator();
    sep->setObjectName(QStringLiteral("mnuSep"));
    // The separator is stored by name so that code which shows or hides commands by name can reach
    // it; refreshEnabled leaves it out because it has no command.
    m_actions.insert(QStringLiteral("mnuSep"), sep);
    for (const char *n : {"mnuExportCsv", "mnuImportCsv", "mnuUpdateProductCodes", "mnuImportIAI", "mnuExportXML",
                          "mnuImportXML", "mnuExportAssemblyXML", "mnuImportAssemblyXML", "mnuImportExcel",
                          "mnuExportQB", "mnuImportQB", "mnuImportOsCommerce", "mnuExportUPS", "mnuBulkAssemblies"})
        addItem(perList, n, m_menu.caption(n));

    QMenu *report = addMenu(nullptr, "mnuReport", "Report");
    addItem(report, "mnuSaveAs", "Save as csv.");
    addItem(report, "mnuRHeader", "Report Header");
    addItem(report, "mnuComments", "Report Comments");
    QMenu *fonts = addMenu(nullptr, "mnuFonts", "Fonts");
    addItem(fonts, "mnuRHFont", "Report Header Font");
    addItem(fonts, "mnuRFfont", "Report Filter and Comments font");
    addItem(fonts, "mnuCHFont", "Column Header Font");
    addItem(fonts, "mnuGFont", "Group Font");
    addItem(fonts, "mnuDFont", "Data Font");
    addItem(fonts, "mnuTOFont", "Total Font");
    QMenu *sorting = addMenu(nullptr, "mnuSorting", "Sorting");
    addItem(sorting, "mnuSortingAsc", "Sorting Asc")->setCheckable(true);
    sorting->menuAction()->setVisible(false);

    auto *notepad = bar->addAction(QStringLiteral("Notepad"));
    notepad->setObjectName(QStringLiteral("mnuNotepad"));
    m_actions.insert(notepad->objectName(), notepad);
    connect(notepad, &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuNotepad")); });
    auto *calc = bar->addAction(QStringLiteral("Calculator"));
    calc->setObjectName(QStringLiteral("mnuCalculator"));
    m_actions.insert(calc->objectName(), calc);
    connect(calc, &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuCalculator")); });

    QMenu *help = addMenu(nullptr, "mnuHelp", "&Help");
    addItem(help, "mnuContents", "&Contents");
    addItem(help, "mnuAbout", "&About");
    auto *logout = bar->addAction(QStringLiteral("Logout"));
    logout->setObjectName(QStringLiteral("mnuLogout"));
    logout->setVisible(false);
    m_actions.insert(logout->objectName(), logout);
    connect(logout, &QAction::triggered, this, [this] { runCommand(QStringLiteral("mnuLogout")); });
}

void frmMain::buildCreateNew(QWidget *strip)
{
    auto *layout = new QVBoxLayout(strip);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    auto *label = new QLabel(QStringLiteral("Create New:"), strip);
    label->setObjectName(QStringLiteral("lblCreateNew"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    // One button for each Create New command the folders registered with a button.
    for (const CreateNew::Command &c : CreateNew::commands()) {
        if (c.button.isEmpty())
            continue;
        auto *button = new QPushButton(c.caption, strip);
        const QString name = c.button;
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        m_buttons.insert(name, button);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, name] { runCommand(name); });
    }
}

void frmMain::buildHome()
{
    // Home is a sibling of Picture2 under the central widget, not a child, because Picture2 is
    // hidden while Home shows and a hidden parent would hide it too.
    Picture5 = new QFrame(centralWidget());
    Picture5->setObjectName(QStringLiteral("Picture5"));
    Picture5->setAutoFillBackground(true);
    Picture5->setFrameShape(QFrame::StyledPanel);
    QPalette p = Picture5->palette();
    p.setColor(QPalette::Window, Qt::white);
    Picture5->setPalette(p);
    Picture5->installEventFilter(this);

    // The workflow: purchasing on the top row, sales below, stock and the
    // master records between them; each area opens its list.
    auto *grid = new QGridLayout(Picture5);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(18);
    // The areas the folders registered with their list kinds, each opening
    // its kind's list through the kind's menu item.
    struct Area { QString name, text, menu; int row, col; int colour; };
    // Each area carries the menu item of its kind. A click on it goes through homeArea with that
    // name, so an area obeys the same rights and availability as the menu item.
    QList<Area> areas;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        for (const CommandRegistry::HomeArea &h : k->homeAreas)
            areas.append({h.name, h.text, k->menuItem, h.row, h.column, h.colour});
    std::stable_sort(areas.begin(), areas.end(), [](const Area &a, const Area &b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    for (const Area &a : areas) {
        auto *l = new QLabel(a.text, Picture5);
        l->setObjectName(a.name);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumSize(110, 44);
        l->setCursor(Qt::PointingHandCursor);
        // For the tint each channel is mixed one part colour to six parts white with integer
        // division: 0 becomes 1530 / 7 = 218, 128 becomes 1658 / 7 = 236, and 255 stays 255.
        const QColor c = Navigation::fromBgr(unsigned(a.colour));
        // A pale tint of the list's caption-bar colour behind its name.
        const QColor tint((c.red() + 6 * 255) / 7, (c.green() + 6 * 255) / 7, (c.blue() + 6 * 255) / 7);
        // An area whose command is not available now is drawn in grey.
        l->setStyleSheet(QStringLiteral("QLabel { border: 2px solid %1; border-radius: 8px; background: %2; color: %1;"
                                        " font-weight: bold; }"
                                        " QLabel:disabled { border-color: #c8c8c8; background: #f4f4f4; color: #a0a0a0; }")
                             .arg(c.name(), tint.name()));
        const QString &menu = a.menu;
        // eventFilter recognises a tile by this property and takes the command from it, while
        // m_homeAreas lets refreshEnabled grey the tile. Without the property a press on the tile
        // would open nothing.
        l->setProperty("homeCommand", menu);
        m_homeAreas.append({l, menu});
        l->installEventFilter(this);
        grid->addWidget(l, a.row, a.col);
    }
    Label10 = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QStringLiteral(TRO_WEB_ADDRESS)), Picture5);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setCursor(Qt::PointingHandCursor);
    connect(Label10, &QLabel::linkActivated, this, [](const QString &link) { AppContext::current().shell.openUrl(QUrl(link)); });
    Label2 = new QLabel(QString::fromUtf8(supportAddress), Picture5);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->installEventFilter(this);
    auto *foot = new QHBoxLayout;
    foot->addWidget(Label10);
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("E-mail:"), Picture5));
    foot->addWidget(Label2);
    grid->setRowStretch(5, 1);
    grid->addLayout(foot, 6, 0, 1, 4);
}

void frmMain::loadWindow()
{
    try {
        // A program folder that cannot be written is replaced by the user's
        // data folder; say so once, before anything is read from there.
        static bool folderNoticeShown = false;
        if (!folderNoticeShown) {
            folderNoticeShown = true;
            const QString notice = MainState::ProgramFolderNotice();
            if (!notice.isEmpty())
                Dialogs::MsgBox(notice, Dialogs::Exclamation, Navigation::appTitle());
        }
        // 1. First-run demo copy.
        MainState::CopyDemoDatabase();
        // 2. Position.
        const MainState::Bounds b = MainState::restore();
        // Three cases: a window last maximized is only maximized, a first start without stored
        // bounds gets a size made for the screen, and otherwise the bounds are turned from twips
        // into pixels.
        if (b.maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (!b.stored && screen())
            setGeometry(MainState::firstStartPixels(screen()->availableGeometry()));
        else {
            setGeometry(MainState::toPixels(b.twips));
            // Bounds saved on a larger screen: the window is brought onto
            // this one, so that none of it is out of reach.
            ScreenFit::keepOnScreen(this);
        }
        // 4. Caption.
        setWindowTitle(Navigation::appTitle());
        // 5. Page size.
        bool ok = false;
        int pageSize = modINI::ReadIniValue(iniFile(), QStringLiteral("CompanyForm"), QStringLiteral("PageSize"),
                                            QStringLiteral("200")).toInt(&ok);
        // Text that is no number and a size under 5 both fall back to 200: "4" and "abc" give 200,
        // "5" is kept. There is no upper limit.
        if (!ok || pageSize < 5)
            pageSize = 200;
        AppContext::current().lists.PageSize = pageSize;
        // 6. Connection string, without connecting.
        const QString type = modINI::ReadIniValue(iniFile(), inventoryMain, QStringLiteral("Type"), QStringLiteral("0"));
        AppContext::current().database.ConfigureConnection(type);
        // 8. Navigation lists and the Create New captions.
        fillNavigation();
        // 9. Show "Actions", select Home.
        List1[0]->show();
        List1[1]->hide();
        m_visibleList = 0;
        // Going to -1 first makes row 0 a change of row even if it was current already, so
        // currentRowChanged fires and List1_Click opens the entry.
        List1[0]->setCurrentRow(-1);
        List1[0]->setCurrentRow(0);
        // 10. Rounding rule.
        AppContext::current().lists.RoundSales = modINI::ReadIniValue(iniFile(), QStringLiteral("CompanyForm"), QStringLiteral("RoundSales"), {});
        // 13, 14.
        setStatusText(QStringLiteral("Main form of Reredodid Orozev"));
        DrawTabStrip(0);
        refreshEnabled();
    } catch (const std::exception &e) {
        // An exception out of ChangeTab skips the restore in List1_Click, so the wait cursor is
        // taken off here. With no override cursor set the call does nothing.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

void frmMain::fillNavigation()
{
    const QString captionFile = ProgramFolder::file(QStringLiteral("InvCaption.ini"));
    const bool hasFile = QFileInfo::exists(captionFile);
    for (int list = 0; list < 2; ++list) {
        const QSignalBlocker block(List1[list]);
        List1[list]->clear();
        for (const Navigation::Entry &e : Navigation::entries(list, hasFile ? captionFile : QString())) {
            auto *item = new QListWidgetItem(e.caption, List1[list]);
            // The kind is stored in the item, so List1_Click, selectShownEntry and
            // selectListByKind work by kind and need no fixed row order.
            item->setData(Qt::UserRole, e.kind);
        }
    }
    if (hasFile) {
        // Only commands with a captionKey and an existing button are renamed. fileCaption is the
        // fallback when the file lacks the key, so a caption file can be partial.
        for (const CreateNew::Command &c : CreateNew::commands())
            if (QPushButton *b = c.captionKey.isEmpty() ? nullptr : m_buttons.value(c.button))
                b->setText(modINI::ReadIniValue(captionFile, QStringLiteral("MainForm"), c.captionKey, c.fileCaption));
    }
}

// Replaces the entries of one list, for example with those of the user logged in. Clearing drops
// the selection without a signal, so a caller that needs one sets it afterwards, as applyLogin
// does through selectShownEntry.
void frmMain::setNavigationEntries(int list, const QList<Navigation::Entry> &entries)
{
    const QSignalBlocker block(List1[list]);
    List1[list]->clear();
    for (const Navigation::Entry &e : entries) {
        auto *item = new QListWidgetItem(e.caption, List1[list]);
        item->setData(Qt::UserRole, e.kind);
    }
    // New items start enabled, so the greying of lists without a panel has to be applied again.
    refreshEnabled();
}

void frmMain::setStatusText(const QString &text)
{
    StatusBar1->setStext(text);
}

void frmMain::setStatusLine(const QString &text, qint32 color, bool bold)
{
    // Colour and weight stay in force for later setStatusText calls, which change the text alone.
    // ChangeTab resets both at the start of a switch.
    StatusBar1->setStextColor(color);
    StatusBar1->setFtext(bold);
    StatusBar1->setStext(text);
}

QString frmMain::statusText() const
{
    return StatusBar1->Stext();
}

void frmMain::DrawTabStrip(int selected)
{
    Tabbed->selected = selected;
    Tabbed->update();
}

// Makes a panel through the factory registered for the kind's window. It returns nullptr when
// there is no factory or the factory makes nothing, so callers test the result. The new panel is
// placed at the top left of its parent with the given size, and showing it is left to the caller.
QWidget *frmMain::createPanel(const CommandRegistry::ListKindInfo &kind, QWidget *parent, const QSize &size)
{
    const auto factory = CommandRegistry::instance().panel(kind.window);
    if (!factory)
        return nullptr;
    CommandRegistry::PanelRequest request;
    request.window = kind.window;
    request.regim = kind.regim;
    request.setCustomer = kind.customerMinus1;
    request.noBorder = kind.noBorder;
    request.size = size;
    request.background = palette().color(QPalette::Window);
    request.parent = parent;
    QWidget *w = factory(request);
    if (w) {
        w->setParent(parent);
        w->setGeometry(QRect(QPoint(0, 0), size));
    }
    return w;
}

// ChangeTab returns nothing, so the flag set here is how List1_Click learns that the switch
// failed; the next switch that gets past the connection check clears it.
void frmMain::showDisconnected()
{
    // Nothing is shown until a connection succeeds: the status line and the
    // caption bar say so instead of looking like a list was opened.
    m_disconnected = true;
    setStatusLine(QStringLiteral("Not connect with Database"), 0, true);
    Label5->setText(QStringLiteral("Not connect with Database"));
    QPalette p = Picture3->palette();
    p.setColor(QPalette::Window, Navigation::fromBgr(0x505050));
    Picture3->setPalette(p);
}

// Switches the window to a list kind: hides the overlays, checks connection and rights, shows the
// kind's panel, then sets the menus. A failed connection leaves PrevTabNumber naming the earlier
// kind, so asking for the new kind again is not taken for a repeat.
void frmMain::ChangeTab(ListKind::Kind kind)
{
    // A repeat of the kind shown, or a kind without permission, ends here before anything is
    // hidden, so the screen stays as it is.
    if (kind == PrevTabNumber || !CommandRegistry::kindPermitted(kind))
        return;
    // The guard clears the flag on every way out, exceptions included. applyLogin reads it to
    // leave the rights check to this method while a login runs inside ConnectionAlive.
    struct InTab { bool &b; InTab(bool &x) : b(x) { b = true; } ~InTab() { b = false; } } inTab(m_inChangeTab);
    Picture4->hide();
    Picture5->hide();
    setStatusLine(QString(), 0, false);

    AppContext &services = AppContext::current();
    if (kind != ListKind::Home) {
        if (!Module1::ConnectionAlive(QStringLiteral("POrder Update"), services.database.CheckmConn)) {
            showDisconnected();
            return;
        }
        // The first connection may have logged in a user without the right.
        if (!CommandRegistry::kindPermitted(kind)) {
            m_inChangeTab = false;
            // PrevTabNumber goes to 0 because the overlays were hidden above: if Home was the page
            // shown, the repeat check would otherwise return at once and leave it hidden.
            PrevTabNumber = 0;
            ChangeTab(ListKind::Home);
            selectShownEntry();
            return;
        }
    }
    m_disconnected = false;

    if (kind > 0) {
        Picture2->show();
        services.shell.resetFilter();
        const QString suffix = Navigation::captionSuffix();
        const CommandRegistry::ListKindInfo *k = CommandRegistry::instance().listKind(kind);
        const QSize panelSize(Picture2->width(), Picture2->height() - px(30));
        // A kind above 0 that is not registered falls into the Home case with k null, where
        // nothing is shown.
        switch (k ? k->host : CommandRegistry::Host::Home) {
        case CommandRegistry::Host::List: {
            // m_panels holds QPointers, so a panel deleted elsewhere reads as null and is made
            // anew. created is taken before the panel is made, because the status text and the
            // refresh below depend on whether it existed.
            QPointer<QWidget> &ref = m_panels[kind];
            const bool created = !ref;
            if (!ref)
                ref = createPanel(*k, Picture2, panelSize);
            if (ref) {
                // With statusFirstOnly the kind's status text shows on the visit that creates the
                // panel; later visits show an empty line.
                setStatusText(k->statusFirstOnly && !created ? QString() : k->status);
                setWindowTitle(k->titlePrefix + suffix);
                hideOtherPanels(ref);
                ref->show();
                ref->raise();
                // remove() returns true only if the kind was marked, so a kept panel is read again
                // once after a login or database change and not at every visit. The refresh runs
                // before Form_Show.
                if (!created && m_staleLists.remove(kind))
                    callPanel(ref, QStringLiteral("cmdRefresh_Click"));
                callPanel(ref, QStringLiteral("Form_Show"));
            }
            break;
        }
        case CommandRegistry::Host::Editor:
            // Created anew at every visit.
            if (CommandRegistry::instance().hasPanel(k->window)) {
                // deleteLater puts the deletion off until control is back in the event loop, so a
                // panel whose own code led here is not destroyed under it.
                if (m_panels.value(kind))
                    m_panels.value(kind)->deleteLater();
                m_panels[kind] = createPanel(*k, Picture2, panelSize);
                if (QWidget *w = m_panels.value(kind)) {
                    setStatusText(k->status);
                    setWindowTitle(suffix + QStringLiteral(": Company"));
                    hideOtherPanels(w);
                    w->show();
                    w->raise();
                }
            }
            break;
        case CommandRegistry::Host::Overview:
            Picture4->setGeometry(Picture2->geometry());
            Picture4->show();
            Picture4->raise();
            // The overview covers the client area: the list under it is
            // hidden rather than left showing through.
            Picture2->hide();
            setStatusText(k->status);
            setWindowTitle(k->titlePrefix + suffix);
            // The content is made once and kept, and resized by the layout from then on.
            // ShowOverview, if the panel has such a routine, runs at each visit, the first
            // included.
            if (!m_overviewContent) {
                m_overviewContent = createPanel(*k, Picture4, Picture4->size());
                if (m_overviewContent) {
                    auto *l = new QVBoxLayout(Picture4);
                    l->setContentsMargins(0, 0, 0, 0);
                    l->addWidget(m_overviewContent);
                }
            }
            if (m_overviewContent)
                callPanel(m_overviewContent, QStringLiteral("ShowOverview"));
            break;
        case CommandRegistry::Host::Home:
            if (k) {
                setStatusText(k->status);
                setWindowTitle(k->titlePrefix + suffix);
                showHome();
            }
            break;
        }
    }
    SetMenusForList(kind);
    PrevTabNumber = kind;
}

void frmMain::hideOtherPanels(QWidget *shown)
{
    // Only one list panel shows at a time: a panel left visible under the new
    // one would show through it (its heads, navigator and buttons).
    for (const QPointer<QWidget> &panel : std::as_const(m_panels))
        if (panel && panel != shown && panel->parentWidget() == Picture2)
            panel->hide();
}

void frmMain::showHome()
{
    placeOverlays();
    Picture5->show();
    Picture5->raise();
    Picture2->hide();
}

void frmMain::placeOverlays()
{
    const QRect client = Picture2->geometry();
    Picture4->setGeometry(client);
    // Home is inset in the client area. Before rounding to pixels that is 50 twips left and right,
    // 20 above and 80 below, since the height loses 100 and the top offset uses 20 of it.
    Picture5->setGeometry(client.x() + px(50), client.y() + px(20), client.width() - px(100),
                          client.height() - px(100));
    // The logo of a branded program, at its own size, over the client area's corner.
    const QPixmap logo = imgLogo->pixmap();
    int homeTop = 20;
    if (logo.isNull()) {
        imgLogo->setGeometry(0, 0, 0, 0);
        imgLogo->hide();
    } else {
        imgLogo->setGeometry(Picture1->width() + px(200), Picture3->geometry().bottom() + 1 + px(200),
                             logo.width(), logo.height());
        // The logo lies over Home, so Home's top margin has to grow with it. With the logo's
        // bottom edge at 150 and Picture5 at y 40 the margin is 150 + 1 - 40 + 12 = 123; a logo
        // ending higher up can leave the normal 20.
        imgLogo->raise();
        // Home's tiles start below the logo, so that it covers none of them.
        homeTop = std::max(homeTop, imgLogo->geometry().bottom() + 1 - Picture5->y() + 12);
    }
    if (QLayout *home = Picture5->layout()) {
        const QMargins m = home->contentsMargins();
        // The margins are written only on a change, since this method runs at each resize and
        // layout request and new margins make Home's layout run again.
        if (m.top() != homeTop)
            home->setContentsMargins(m.left(), homeTop, m.right(), m.bottom());
    }
}

// Opens the selected entry of one navigation list. It runs from currentRowChanged and is also
// called directly where a row was set with signals blocked or may not have changed. Without a
// selected item the kind is 0 and the heading is empty.
void frmMain::List1_Click(int index)
{
    QListWidget *list = List1[index];
    QListWidgetItem *item = list->currentItem();
    const auto kind = ListKind::Kind(item ? item->data(Qt::UserRole).toInt() : 0);
    Label5->setText(item ? item->text() : QString());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ChangeTab(kind);
    QApplication::restoreOverrideCursor();
    // The heading was already changed to the entry's name above. If ChangeTab failed, or returned
    // early while the window was still disconnected, the message and its bar colour have to be put
    // back.
    if (m_disconnected) {
        showDisconnected();
        // The entry of what is shown is selected again, so that choosing the
        // same list once more (as the message says: try again) connects.
        selectShownEntry();
        return;
    }
    const QColor colour = Navigation::barColour(kind);
    // The item list counts as opened only with an open database; otherwise the choice is not saved
    // and the bar keeps its colour.
    if (kind == ListKind::Items && !AppContext::current().database.OpenConnection())
        return;
    // Tabbed_MouseDown reads the row back when a tab is pressed. Row index 3 of the second list is
    // stored as Panel=1 and List=3.
    modINI::WriteIniValue(iniFile(), inventoryMain, QStringLiteral("Panel"), QString::number(index));
    modINI::WriteIniValue(iniFile(), inventoryMain, index == 0 ? QStringLiteral("Action") : QStringLiteral("List"),
                          QString::number(list->currentRow()));
    if (colour.isValid()) {
        QPalette p = Picture3->palette();
        p.setColor(QPalette::Window, colour);
        Picture3->setPalette(p);
    }
}

// Brings the window in line with the rights of the user who logged in. The order matters: the
// governed commands are shown again first, so that nothing hidden for the last user stays hidden;
// then the new rights hide items; the navigation lists follow, because building them asks which
// commands are visible.
void frmMain::applyLogin(const Module1::UserRights &rights)
{
    for (const QString &name : LoginEffects::governedNames())
        setCommandVisible(name, true);
    // The list panel shown hides New and Delete of its menu for a user
    // without the rights; the next login starts from them shown.
    for (const char *name : {"mnuLNew", "mnuLDelete"})
        setCommandVisible(QLatin1String(name), true);
    if (rights.isAdmin) {
        fillNavigation();
    } else {
        const auto isVisible = [this](const QString &n) { return isCommandVisible(n); };
        LoginEffects::applyUser(rights, isVisible, [this](const QString &n, bool v) { setCommandVisible(n, v); });
        const QString captionFile = CaptionFile::path();
        const QString file = QFileInfo::exists(captionFile) ? captionFile : QString();
        for (int list = 0; list < 2; ++list)
            setNavigationEntries(list, LoginEffects::userEntries(list, rights, isVisible, file));
    }
    // A user who may add none of the Create New records sees no heading
    // over an empty strip.
    bool anyNew = false;
    // isHidden tells whether a button was hidden on purpose. isVisible would be false for all of
    // them while the window itself is not on the screen yet.
    for (const QPushButton *b : Picture1->findChildren<QPushButton *>())
        anyNew = anyNew || !b->isHidden();
    if (auto *heading = Picture1->findChild<QLabel *>(QStringLiteral("lblCreateNew")))
        heading->setVisible(anyNew);
    m_menu.SetMenusForList(ListKind::Kind(PrevTabNumber), rights);
    syncMenus();
    // A list the new login may not see gives way to Home (a switch under way
    // checks this itself once its connection check, which ran the login, ends).
    if (!m_inChangeTab && PrevTabNumber != 0 && !CommandRegistry::kindPermitted(ListKind::Kind(PrevTabNumber))) {
        ChangeTab(ListKind::Home);
        showHomeHeading();
    }
    // The kept list panels outlive the login: each shows the buttons of the
    // new login's rights now, and its rows and columns (some shown only with
    // a right) are read again when it shows next; the panel shown also sets
    // the per-list menu.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        if (it.value()) {
            callPanel(it.value(), QStringLiteral("applyRights"));
            // The mark is used up by ChangeTab or refreshShownList, whichever comes first, and the
            // list is then read once for the new user.
            m_staleLists.insert(it.key());
        }
    if (QWidget *shown = m_panels.value(PrevTabNumber); shown && shown->isVisible())
        callPanel(shown, QStringLiteral("Form_Activate"));
    // Refilling the lists dropped their selection, so the entry shown is marked again;
    // refreshEnabled comes last because it also greys the new navigation items.
    selectShownEntry();
    refreshEnabled();
}

void frmMain::refreshShownList()
{
    // The visibility test comes before remove(), so the mark of a list that is not on screen
    // survives until it is shown.
    if (QWidget *shown = m_panels.value(PrevTabNumber); shown && shown->isVisible() && m_staleLists.remove(PrevTabNumber))
        callPanel(shown, QStringLiteral("cmdRefresh_Click"));
}

// Marks the entry of the list kind shown in both navigation lists, without
// opening anything.
void frmMain::selectShownEntry()
{
    for (QListWidget *list : List1) {
        const QSignalBlocker block(list);
        int row = -1;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toInt() == PrevTabNumber) {
                row = i;
                break;
            }
        // Row -1 clears the selection in a list without the kind, so choosing an entry there later
        // is a change of row and opens it.
        list->setCurrentRow(row);
    }
}

void frmMain::Tabbed_MouseDown(int, int, int x, int y)
{
    // x and y are twips here; a press at 500 or further down does nothing.
    if (y >= 500)
        return;
    const int widthTwips = Tabbed->width() * MainState::TwipsPerPixel;
    const int half = widthTwips / 2;
    // The strip is split at its middle. At 15 twips per pixel, for instance, its 190 pixels give
    // 2850 and a middle of 1425: x 1424 picks the first list, 1426 the second, and 1425 itself
    // neither.
    if (x > 0 && x < half) {
        DrawTabStrip(0);
        List1[0]->show();
        List1[1]->hide();
        m_visibleList = 0;
        bool ok = false;
        const int pos = modINI::ReadIniValue(iniFile(), inventoryMain, QStringLiteral("Action"), QStringLiteral("1")).toInt(&ok);
        // A saved row that is no number or out of range leaves the current row alone. Signals are
        // blocked so that the list opens once, through the List1_Click call below, whether or not
        // the row changed.
        if (ok && pos >= 0 && pos < List1[0]->count()) {
            const QSignalBlocker block(List1[0]);
            List1[0]->setCurrentRow(pos);
        }
        List1_Click(0);
    } else if (x > half && x < widthTwips) {
        DrawTabStrip(1);
        List1[1]->show();
        List1[0]->hide();
        m_visibleList = 1;
        bool ok = false;
        int pos = modINI::ReadIniValue(iniFile(), inventoryMain, QStringLiteral("List"), QStringLiteral("1")).toInt(&ok);
        // The second list treats bad values differently: text that is no number becomes row 0, a
        // negative number becomes row 1 if there are two entries, and a row past the end leaves
        // the selection alone.
        if (!ok)
            pos = 0;
        if (pos < 0 && List1[1]->count() >= 2)
            pos = 1;
        if (pos >= 0 && pos < List1[1]->count()) {
            const QSignalBlocker block(List1[1]);
            List1[1]->setCurrentRow(pos);
        }
        List1_Click(1);
    }
}

// Turns to one navigation list and selects the entry of the kind; this is what the "&Actions" and
// "&Lists" items run. Signals stay on, so the change of row runs List1_Click. A kind that is not
// in the list selects row 0.
void frmMain::selectListByKind(int list, int kind)
{
    DrawTabStrip(list);
    List1[list]->show();
    List1[1 - list]->hide();
    m_visibleList = list;
    int row = 0;
    for (int i = 0; i < List1[list]->count(); ++i)
        if (List1[list]->item(i)->data(Qt::UserRole).toInt() == kind) {
            row = i;
            break;
        }
    // Selecting a different entry opens it; the entry already selected stays as it is.
    List1[list]->setCurrentRow(row);
}

// Home under its own heading: the heading always names what the window
// shows.
void frmMain::showHomeHeading()
{
    // ChangeTab leaves the heading to its caller, so a switch to Home that does not come from
    // List1_Click has to set text and colour here.
    const CommandRegistry::ListKindInfo *home = CommandRegistry::instance().listKind(ListKind::Home);
    Label5->setText(home ? home->status : QString());
    QPalette p = Picture3->palette();
    p.setColor(QPalette::Window, Navigation::fromBgr(0x000080));
    Picture3->setPalette(p);
}

void frmMain::cmdMainForm_Click()
{
    // The database commands take the lists off the screen before they close,
    // replace or read the database: Home shows, which reads nothing, under
    // its own heading. The navigation keeps its choice, so that showing it
    // again returns to the list the user was on.
    try {
        ChangeTab(ListKind::Home);
        showHomeHeading();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromLocal8Bit(e.what()));
    }
}

void frmMain::cmdExit_Click()
{
    close();
}

void frmMain::SetMenusForList(ListKind::Kind kind)
{
    // Resetting every palette first means that one button at most is green afterwards.
    for (QPushButton *b : Frame1->findChildren<QPushButton *>())
        b->setPalette(QPalette());
    m_menu.SetMenusForList(kind, Module1::CurrentSession.rights);
    if (!m_menu.markedButton().isEmpty())
        if (auto *b = Frame1->findChild<QPushButton *>(m_menu.markedButton())) {
            QPalette p = b->palette();
            p.setColor(QPalette::Button, QColor(0, 255, 0));
            b->setPalette(p);
        }
    syncMenus();
}

void frmMain::syncMenus()
{
    for (const QString &name : MenuState::governedItems()) {
        QAction *a = m_menus.contains(name) ? m_menus.value(name)->menuAction() : m_actions.value(name);
        if (!a)
            continue;
        a->setVisible(m_menu.isVisible(name));
        // An empty caption leaves the text the item has. Otherwise the whole text is replaced, so
        // the key text has to be added again.
        QString caption = m_menu.caption(name);
        if (!caption.isEmpty()) {
            if (keyTexts().contains(name))
                caption += QLatin1Char('\t') + keyTexts().value(name);
            if (m_menus.contains(name))
                m_menus.value(name)->setTitle(caption);
            else
                a->setText(caption);
        }
    }
    refreshEnabled();
}

void frmMain::refreshEnabled()
{
    // A control is enabled when what it runs is there and the user may run it.
    const CommandRegistry &reg = CommandRegistry::instance();
    // Availability and rights are asked separately, because a command can be registered and still
    // be forbidden to this user. Visibility is not touched here; that belongs to syncMenus and
    // setCommandVisible.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (!it.value()->isSeparator())
            it.value()->setEnabled(reg.isAvailable(it.key()) && CommandRegistry::permitted(it.key()));
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        it.value()->setEnabled(reg.isAvailable(it.key()) && CommandRegistry::permitted(it.key()));
    // A Home area is offered only while the command it runs is.
    for (const HomeArea &a : m_homeAreas)
        a.label->setEnabled(homeAreaAvailable(a.command));
    // Navigation entries of lists that do not exist yet are shown greyed.
    for (QListWidget *list : List1)
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            const bool on = panelAvailable(ListKind::Kind(item->data(Qt::UserRole).toInt()));
            item->setFlags(on ? (item->flags() | Qt::ItemIsEnabled) : (item->flags() & ~Qt::ItemIsEnabled));
        }
}

void frmMain::setCommandVisible(const QString &name, bool visible)
{
    // The state in m_menu is changed as well as the widget, because isCommandVisible and syncMenus
    // read it; a change to the widget alone could be undone by the next syncMenus. A name may
    // belong to a button, a menu or an item.
    m_menu.setVisible(name, visible);
    if (QPushButton *b = m_buttons.value(name))
        b->setVisible(visible);
    if (QMenu *m = m_menus.value(name))
        m->menuAction()->setVisible(visible);
    else if (QAction *a = m_actions.value(name))
        a->setVisible(visible);
}

bool frmMain::isCommandVisible(const QString &name) const
{
    return m_menu.isVisible(name);
}

void frmMain::functionKey(int key)
{
    if (QApplication::activeModalWidget() || m_inCommand)
        return;
    const QString command = CreateNew::functionKeyCommand(key, [this](const QString &n) { return isCommandVisible(n); });
    if (!command.isEmpty())
        runCommand(command);
}

void frmMain::reloadLists()
{
    // Nothing is read here: the command that replaced the database may have
    // left the connection closed. The next switch to a kept list connects
    // and reads it again.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        if (it.value())
            m_staleLists.insert(it.key());
}

void frmMain::refreshPanel(int kind)
{
    if (QWidget *p = m_panels.value(kind))
        callPanel(p, QStringLiteral("cmdRefresh_Click"));
}

// Decides whether a per-list menu item can run on the panel shown. The item is turned into a
// routine name for the current kind; the panel must have that routine, and if it also has
// commandAvailable(QString), its answer decides. A panel without that method counts as able to run
// the routine.
bool frmMain::panelCommandAvailable(const QString &item) const
{
    QWidget *p = m_panels.value(PrevTabNumber);
    if (!p)
        return false;
    // Menus that hold items are available while a list is shown.
    if (m_menus.contains(item))
        return true;
    const QString command = MenuState::panelCommand(item, ListKind::Kind(PrevTabNumber));
    if (command.isEmpty())
        return false;
    const QMetaObject *meta = p->metaObject();
    if (meta->indexOfMethod(command.toUtf8() + "()") < 0)
        return false;
    if (meta->indexOfMethod("commandAvailable(QString)") >= 0) {
        bool available = false;
        QMetaObject::invokeMethod(p, "commandAvailable", Qt::DirectConnection, Q_RETURN_ARG(bool, available),
                                  Q_ARG(QString, command));
        return available;
    }
    return true;
}

void frmMain::runPanelCommand(const QString &item)
{
    // The panel's state may have changed since the menu was drawn, so availability is asked again
    // right before the routine runs.
    if (!panelCommandAvailable(item))
        return;
    const QString command = MenuState::panelCommand(item, ListKind::Kind(PrevTabNumber));
    QWidget *p = m_panels.value(PrevTabNumber);
    if (command.isEmpty() || !p)
        return;
    callPanel(p, command);
}

bool frmMain::homeAreaAvailable(const QString &command) const
{
    // Visibility is tested too, because Home areas are greyed and not hidden: a command hidden for
    // the user has to show as a grey tile.
    return isCommandVisible(command) && CommandRegistry::permitted(command)
        && CommandRegistry::instance().isAvailable(command);
}

void frmMain::homeArea(const QString &menuItem)
{
    const CommandRegistry::ListKindInfo *n = navItem(menuItem);
    if (!n || !homeAreaAvailable(menuItem))
        return;
    // Running the command selects the entry, which opens the list if the row changed. After
    // cmdMainForm_Click the entry may still be selected while Home shows, so List1_Click is called
    // as well; if the list is already open, ChangeTab returns at once.
    runCommand(menuItem);
    List1_Click(n->list);
}

void frmMain::runCommand(const QString &name)
{
    // One command at a time: a function key pressed while a command's window
    // is open starts nothing.
    if (m_inCommand)
        return;
    // A command the user logged in has no right to does nothing, however
    // it was reached.
    if (!CommandRegistry::permitted(name))
        return;
    // The flag is cleared when the function ends, also when the command throws, so that one failed
    // command does not block the ones after it. A runCommand call made by a command while it runs
    // is dropped.
    struct Busy { bool &b; Busy(bool &x) : b(x) { b = true; } ~Busy() { b = false; } } busy(m_inCommand);
    CommandRegistry::instance().run(name);
}

CreateNew::Context frmMain::createNewContext()
{
    CreateNew::Context context;
    context.isVisible = [this](const QString &n) { return isCommandVisible(n); };
    context.currentKind = [this] { return PrevTabNumber; };
    context.refresh = [this](int kind) { refreshPanel(kind); };
    context.owner = this;
    return context;
}

// The command table of the window's buttons and menu items. Items that lead
// to another subsystem's window are available once that window registered
// itself; an item bound to nothing here runs the registered command of its
// own name (the database, import and login commands).
void frmMain::bindCommands()
{
    CommandRegistry &reg = CommandRegistry::instance();
    auto bind = [this, &reg](const QString &name, std::function<void()> run, std::function<bool()> available = {}) {
        reg.bind(name, std::move(run), std::move(available), this);
    };
    // The registry is asked each time the test runs, not when it is made, so a subsystem may
    // register its window after the main window was built.
    auto provided = [](const QString &provider) {
        return [provider] { return CommandRegistry::instance().hasCommand(provider); };
    };
    auto runProvider = [](const QString &provider) {
        if (const auto c = CommandRegistry::instance().command(provider))
            c();
    };

    // Create New buttons and the "&New" menu.
    for (const CreateNew::Command &c : CreateNew::commands())
        for (const QString &n : c.names)
            bind(n, [this, n] { CreateNew::run(n, createNewContext()); },
                 c.command.isEmpty() ? std::function<bool()>([editor = c.editor] { return CommandRegistry::instance().hasEditor(editor); })
                                     : std::function<bool()>(provided(c.command)));

    // "&Actions" and "&Lists": select the list's entry.
    for (int list = 0; list < 2; ++list)
        for (const CommandRegistry::ListKindInfo *k : menuKinds(list))
            bind(k->menuItem, [this, list, kind = k->kind] { selectListByKind(list, kind); },
                 [kind = k->kind] { return panelAvailable(kind); });
    // Availability looks only at registration. The connection is tried when the item is chosen, so
    // a closed database does not grey it.
    bind(QStringLiteral("mnuTemplates"),
         [runProvider] {
             if (AppContext::current().database.OpenConnection())
                 runProvider(QStringLiteral("frmTemplateList"));
         },
         provided(QStringLiteral("frmTemplateList")));

    // The per-list menu acts on the panel shown: an item is available when
    // the panel has the routine it runs for the kind shown and, where the
    // panel says so, the routine can run now.
    for (const QString &n : MenuState::governedItems())
        bind(n, [this, n] { runPanelCommand(n); }, [this, n] { return panelCommandAvailable(n); });
    // Bulk assemblies: the item subsystem's command, then the item list is
    // brought up to date.
    bind(QStringLiteral("mnuBulkAssemblies"),
         [this, runProvider] {
             runProvider(QStringLiteral("BulkAssemblies"));
             refreshPanel(ListKind::Items);
         },
         provided(QStringLiteral("BulkAssemblies")));
    bind(QStringLiteral("mnuRangeEntry"),
         [this, runProvider] {
             runProvider(QStringLiteral("frmRangeEntry"));
             refreshPanel(ListKind::Items);
         },
         provided(QStringLiteral("frmRangeEntry")));
    for (const char *n : {"mnuImportOsCommerce", "mnuExportUPS"})
        bind(QString::fromUtf8(n), [] {
            const QString program = ProgramFolder::file(QStringLiteral("TarvikShop"));
            if (QFileInfo(program).isExecutable())
                QProcess::startDetached(program, {});
            else
                Dialogs::MsgBox(QStringLiteral("To use this function you have to get and install the e-commerce "
                                               "extension of the program."));
        });
    // Printer setup: a cancelled dialog returns quietly; a printer that cannot
    // be set up is reported.
    auto pageSetup = [] {
        // The exception is caught here because it would otherwise leave through the signal that
        // started the command, which Qt does not support.
        try {
            if (const auto c = CommandRegistry::instance().command(QStringLiteral("mnuPageSetup")))
                c();
        } catch (const std::exception &e) {
            Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Exclamation);
        }
    };
    bind(QStringLiteral("mnuPrintSetup"), pageSetup, provided(QStringLiteral("mnuPageSetup")));
    bind(QStringLiteral("mnuPageSetup"), pageSetup, provided(QStringLiteral("mnuPageSetup")));

    // The report wizard's menus.
    static const QList<QPair<const char *, const char *>> reportCommands = {
        {"mnuSaveAs", "mnuSaveAs_Click"}, {"mnuRHeader", "mnuRHeader_Click"}, {"mnuComments", "mnuComments_Click"},
        {"mnuRHFont", "mnuRHFont_Click"}, {"mnuRFfont", "mnuRFfont_Click"}, {"mnuCHFont", "mnuCHFont_Click"},
        {"mnuGFont", "mnuGFont_Click"}, {"mnuDFont", "mnuDFont_Click"}, {"mnuTOFont", "mnuTOFont_Click"},
    };
    // The first name is the menu item, the second the routine of the report panel. The panel is
    // looked up at each call, so the items can work once the Reports list has been opened and
    // count as unavailable before that.
    for (const auto &r : reportCommands)
        bind(QString::fromUtf8(r.first), [this, routine = QString::fromUtf8(r.second)] {
            callPanel(m_panels.value(ListKind::Reports), routine);
        }, [this, routine = QString::fromUtf8(r.second)] {
            // Only what the report window offers: a command it does not have is disabled.
            const QWidget *panel = m_panels.value(ListKind::Reports);
            return panel && panel->metaObject()->indexOfMethod((routine + QStringLiteral("()")).toUtf8()) >= 0;
        });
    bind(QStringLiteral("mnuSortingAsc"), [this] {
        QAction *a = m_actions.value(QStringLiteral("mnuSortingAsc"));
        a->setChecked(!a->isChecked());
        // Kinds outside this range get no call. The comparison relies on the order of the ListKind
        // values, so a kind placed between Vendors and Items is included.
        if (PrevTabNumber >= ListKind::Vendors && PrevTabNumber <= ListKind::Items)
            callPanel(m_panels.value(PrevTabNumber), QStringLiteral("mnuSorting_Click"));
    });

    // Settings windows of other subsystems.
    auto checked = [provided](const QString &provider, const QString &title) {
        return [provider, title] {
            // The provider is looked up before the connection is tested, so a settings window that
            // is not registered does not cause a connection attempt.
            const auto c = CommandRegistry::instance().command(provider);
            if (!c)
                return;
            if (!Module1::ConnectionAlive(title, AppContext::current().database.CheckmConn))
                return;
            c();
        };
    };
    bind(QStringLiteral("mnuCompanyOptions"), checked(QStringLiteral("Company"), QStringLiteral("CompanyOptions")),
         provided(QStringLiteral("Company")));
    bind(QStringLiteral("mnuPOSOptions"), checked(QStringLiteral("frmPOSOption"), QStringLiteral("POSoptions")),
         provided(QStringLiteral("frmPOSOption")));
    bind(QStringLiteral("mnuOurCompany"), [runProvider] { runProvider(QStringLiteral("Company")); },
         provided(QStringLiteral("Company")));
    bind(QStringLiteral("mnuMainOptions"), [runProvider] { runProvider(QStringLiteral("frmMainOptions")); },
         provided(QStringLiteral("frmMainOptions")));

    // The window's own commands.
    bind(QStringLiteral("mnuExit"), [this] { cmdExit_Click(); });
    bind(QStringLiteral("mnuAbout"), [this] {
        frmAbout about(this);
        about.exec();
    });
    bind(QStringLiteral("mnuSend"), [this] {
        // The address is read from Label2 when the command runs, so one that ApplyBranding put
        // there is used. Without a mail function in the shell nothing happens.
        if (AppContext::current().shell.OpenMailtoLink)
            AppContext::current().shell.OpenMailtoLink(Label2->text(), QStringLiteral("From ") + Navigation::appTitle()
                                                        + frmAbout::versionLabel(), {});
    });
    bind(QStringLiteral("mnuNotepad"), [] {
        startFirstOf({"gnome-text-editor", "gedit", "kate", "mousepad", "xed", "pluma", "kwrite", "leafpad"},
                     QStringLiteral("No text editor was found. Install one, for example gedit, kate or mousepad."),
                     QStringLiteral("Notepad"));
    });
    bind(QStringLiteral("mnuCalculator"), [] {
        startFirstOf({"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"},
                     QStringLiteral("No calculator was found. Install one, for example gnome-calculator or kcalc."),
                     QStringLiteral("Calculator"));
    });
    bind(QStringLiteral("mnuContents"), [this] { Module1::ShowHelpFile(windowTitle()); });
}

// The four methods from here on only name a command; going through runCommand keeps the rights
// check and the one-command rule in force.
void frmMain::cmdSaleReceipt_Click() { runCommand(QStringLiteral("cmdSaleReceipt")); }
void frmMain::cmdNewManufacture_Click() { runCommand(QStringLiteral("cmdNewManufacture")); }
void frmMain::cmdNewPayment_Click() { runCommand(QStringLiteral("cmdNewPayment")); }
void frmMain::cmdPOS_Click() { runCommand(QStringLiteral("cmdPOS")); }

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Picture2 && event->type() == QEvent::Resize) {
        // The panel shown follows the client area when its kind says so.
        const CommandRegistry::ListKindInfo *shown = CommandRegistry::instance().listKind(PrevTabNumber);
        // The size follows the same rule as in ChangeTab, client height less px(30), so the two
        // must change together. Panels of other kinds are not resized here.
        if (shown && shown->followsClientArea)
            if (QWidget *p = m_panels.value(PrevTabNumber))
                p->setGeometry(0, 0, Picture2->width(), Picture2->height() - px(30));
        placeOverlays();
    } else if (watched == centralWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show
                                              || event->type() == QEvent::LayoutRequest)) {
        // The filter sees the event before the central widget handles it, so the layout is run by
        // hand first; otherwise placeOverlays could use Picture2's old geometry.
        if (QLayout *l = centralWidget()->layout())
            l->activate();
        placeOverlays();
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (watched == Picture5) {
            setStatusText(QStringLiteral("X: %1 Y:%2").arg(int(me->position().x()) * MainState::TwipsPerPixel)
                              .arg(int(me->position().y()) * MainState::TwipsPerPixel));
        } else if (watched == Label2) {
            runCommand(QStringLiteral("mnuSend"));
            return true;
        } else if (auto *w = qobject_cast<QWidget *>(watched); w && w->property("homeCommand").isValid()) {
            homeArea(w->property("homeCommand").toString());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeOverlays();
}

void frmMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        DrawTabStrip(m_visibleList);
    QMainWindow::changeEvent(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A further close request, which may arrive while the exit steps run, is accepted without
    // running those steps again.
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    Picture2->hide();
    MainState::ExitWindow w;
    w.minimized = isMinimized();
    // A window minimized from maximized is minimized, not maximized.
    w.maximized = isMaximized() && !isMinimized();
    w.twips = MainState::toTwips(geometry());
    w.setCaption = [this](const QString &caption) { setWindowTitle(caption); };
    MainState::runExit(w, QDate::currentDate());
    event->accept();
    // The program is ended only after runExit has returned and the close was accepted; without an
    // endProgram function the window just closes.
    if (AppContext::current().shell.endProgram)
        AppContext::current().shell.endProgram();
}

void frmMain::ApplyBranding()
{
    const Module1::BrandingInfo &brand = Module1::Branding;
    // An unbranded program keeps the default address and web link. For a branded one flag(6) hides
    // the link here as it does in the About box.
    if (!brand.branded)
        return;
    if (brand.flag(6))
        Label10->setVisible(false);
    // An empty part keeps the default support address. mnuSend reads this label, so a new text
    // also changes where mail goes.
    if (!brand.part(2).isEmpty())
        Label2->setText(brand.part(2));
    if (brand.flag(7))
        Label2->setVisible(false);
    const QString logo = brand.part(3).trimmed();
    if (!logo.isEmpty()) {
        const QString path = ProgramFolder::path() + QLatin1Char('/') + logo;
        QPixmap picture;
        if (QFileInfo::exists(path) && picture.load(path)) {
            imgLogo->setPixmap(picture);
            imgLogo->show();
            // The box has size 0 until placeOverlays gives it the picture's size and moves Home's
            // tiles below it.
            placeOverlays();
        }
    }
}

frmMain *mainWindowOf(AppContext &context)
{
    // Gives nullptr when the context has no main window or the window is of another class, so the
    // caller has to test it.
    return qobject_cast<frmMain *>(context.shell.mainWindow.data());
}

#include "moc_frmMain.cpp"
