// A list kind that only its own folder registers: the main window shows it
// in its navigation, its menu and its Create New strip, with its captions,
// per-list menu and right, and hosts its panel, without knowing it.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/Session.h"
#include "mainwindow/CreateNew.h"
#include "mainwindow/LoginEffects.h"
#include "mainwindow/Navigation.h"
#include "mainwindow/ui/frmMain.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
constexpr auto Parcels = ListKind::Kind(90);

class ParcelPanel : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList calls;
public slots:
    void cmdRefresh_Click() { calls << "cmdRefresh_Click"; }
    void cmdNew_Click() { calls << "cmdNew_Click"; }
    void cmdBatchPrint_Click() { calls << "cmdBatchPrint_Click"; }
};

QStringList entryCaptions(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
}

class tst_registeredkind : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hostedWithoutMainWindowEdit();
    void rightHidesIt();
    void keyRightAndAreaFromRegistration();
    void withdrawn();

private:
    void registerParcels();
    QPointer<ParcelPanel> m_panel;
    QString m_regim;
    int m_opened = 0;
    std::unique_ptr<TestSupport::ProgramDir> m_dir;
};

void tst_registeredkind::init()
{
    m_dir = std::make_unique<TestSupport::ProgramDir>();
    AppContext::current().reset();
    AppContext::current().shell.endProgram = [] {};
    AppContext::current().database.CheckmConn = [] { return true; };
    AppContext::current().database.OpenConnection = [] { return true; };
    CommandRegistry::instance().clear();
    Module1::CurrentSession.reset();
    m_opened = 0;
    registerParcels();
}

void tst_registeredkind::cleanup()
{
    CommandRegistry::instance().withdrawListKind(Parcels);
    CommandRegistry::instance().clear();
    AppContext::current().reset();
    m_dir.reset();
}

// What a folder writes to add its list: the kind, its panel and the command
// its Create New button runs.
void tst_registeredkind::registerParcels()
{
    CommandRegistry &registry = CommandRegistry::instance();
    CommandRegistry::ListKindInfo k;
    k.kind = Parcels;
    k.list = 1;
    k.position = 1000;
    k.caption = "Parcels";
    k.captionKey = "Parcels";
    k.fileCaption = "Parcels";
    k.menuItem = "mnuListParcels";
    k.menuCaption = "P&arcels";
    k.menuPosition = 1000;
    k.window = "ParcelList";
    k.regim = "Parcel";
    k.status = "Parcel List";
    k.titlePrefix = "Parcels - ";
    k.bar = QColor(10, 20, 30);
    k.right = Module1::Right::ProductList;
    k.menus = [](ListMenus &m) {
        m.listMenu("&Parcels");
        m.show("mnuCustomerData", false);
        m.caption("mnuPrintInvoice", "Print Parcels");
    };
    k.panelCommands = {{"mnuLNew", "cmdNew_Click"}, {"mnuPrintInvoice", "cmdBatchPrint_Click"}};
    CommandRegistry::CreateNewEntry e;
    e.names = {"cmdNewParcel"};
    e.button = "cmdNewParcel";
    e.caption = "&Parcel";
    e.position = 85;
    e.command = "ParcelNew";
    e.refreshKinds = {Parcels};
    // Its function key, and the right of each of its names ("mnuNewParcel" needs none).
    e.names << "mnuNewParcel";
    e.functionKey = Qt::Key_F7;
    e.rights = {{"cmdNewParcel", Module1::Right::ProductNew}};
    k.createNew = {e};
    // Another control of the main window that opens the list; its Home page
    // area; its panel follows the client area.
    k.controls = {"cmdParcels"};
    k.homeAreas = {{"lblParcels", "Parcels", 5, 0, 0x008000}};
    k.followsClientArea = true;
    registry.registerListKind(k);
    registry.registerPanel("ParcelList", [this](const CommandRegistry::PanelRequest &r) -> QWidget * {
        m_regim = r.regim;
        m_panel = new ParcelPanel(r.parent);
        return m_panel;
    });
    registry.registerCommand("ParcelNew", [this] { ++m_opened; });
}

void tst_registeredkind::hostedWithoutMainWindowEdit()
{
    frmMain w;
    w.applyLogin(Module1::UserRights{});

    // Navigation: the last entry of "Lists", under its caption and kind.
    QListWidget *lists = w.List1[1];
    QCOMPARE(entryCaptions(lists).last(), QString("Parcels"));
    QCOMPARE(lists->item(lists->count() - 1)->data(Qt::UserRole).toInt(), int(Parcels));
    QVERIFY(lists->item(lists->count() - 1)->flags() & Qt::ItemIsEnabled);
    // The entries the program's folders registered stay as they were.
    QCOMPARE(entryCaptions(lists).first(), QString(" Items"));
    QCOMPARE(entryCaptions(w.List1[0]).first(), QString("Home"));

    // The "&Lists" menu item and the Create New button, between the point of
    // sale and the item buttons as its position says.
    QAction *item = w.action("mnuListParcels");
    QVERIFY(item);
    QCOMPARE(item->text(), QString("P&arcels"));
    QVERIFY(item->isEnabled());
    auto *button = w.Picture1->findChild<QPushButton *>("cmdNewParcel");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("&Parcel"));
    QVERIFY(button->isEnabled());
    QList<QPushButton *> strip = w.Picture1->findChildren<QPushButton *>();
    const auto at = [&](const char *name) {
        for (int i = 0; i < strip.size(); ++i)
            if (strip.at(i)->objectName() == QLatin1String(name))
                return i;
        return -1;
    };
    QCOMPARE(at("cmdNewParcel"), at("cmdPOS") + 1);
    QCOMPARE(at("cmdNewProduct"), at("cmdNewParcel") + 1);

    // The list itself: its panel, status, caption and per-list menu.
    w.ChangeTab(Parcels);
    QVERIFY(m_panel);
    QCOMPARE(m_regim, QString("Parcel"));
    QCOMPARE(w.panel(Parcels), m_panel.data());
    QCOMPARE(w.statusText(), QString("Parcel List"));
    QVERIFY(w.windowTitle().startsWith("Parcels - "));
    QCOMPARE(Navigation::barColour(Parcels), QColor(10, 20, 30));
    QVERIFY(w.action("mnuListMenu")->isVisible());
    QCOMPARE(w.action("mnuListMenu")->text(), QString("&Parcels"));
    QCOMPARE(w.action("mnuPrintInvoice")->text(), QString("Print Parcels\tF3"));
    QVERIFY(!w.action("mnuCustomerData")->isVisible());
    // Its menu items run its panel's routines; one it did not name stays disabled.
    w.refreshEnabled();
    QVERIFY(w.action("mnuLNew")->isEnabled());
    QVERIFY(!w.action("mnuLEdit")->isEnabled());
    w.runCommand("mnuLNew");
    w.runCommand("mnuPrintInvoice");
    w.runCommand("mnuLEdit");
    QCOMPARE(m_panel->calls, (QStringList{"cmdNew_Click", "cmdBatchPrint_Click"}));

    // The Create New button runs the folder's command and refreshes the list shown.
    m_panel->calls.clear();
    button->click();
    QCOMPARE(m_opened, 1);
    QCOMPARE(m_panel->calls, QStringList{"cmdRefresh_Click"});
}

void tst_registeredkind::rightHidesIt()
{
    QVERIFY(CommandRegistry::kindPermitted(Parcels));
    Module1::UserRights user;
    user.isAdmin = false;
    const auto visible = [](const QString &) { return true; };
    auto kinds = [&](int list) {
        QList<int> out;
        for (const Navigation::Entry &e : LoginEffects::userEntries(list, user, visible, {}))
            out << e.kind;
        return out;
    };
    QVERIFY(kinds(1).contains(int(Parcels)));
    // A user's "Lists" entry follows its menu item when it names none; the
    // right still guards the switch to the list.
    Module1::CurrentSession.rights = user;
    QVERIFY(!CommandRegistry::kindPermitted(Parcels));
    user.granted[Module1::Right::index(Module1::Right::ProductList)] = true;
    Module1::CurrentSession.rights = user;
    QVERIFY(CommandRegistry::kindPermitted(Parcels));
}

// The function key, the rights and the Home page area of a Create New
// command and a list kind come from their registration alone.
void tst_registeredkind::keyRightAndAreaFromRegistration()
{
    namespace R = Module1::Right;
    QCOMPARE(CommandRegistry::rightOf("cmdNewParcel"), std::optional<R::Id>(R::ProductNew));
    QVERIFY(!CommandRegistry::rightOf("mnuNewParcel"));
    QCOMPARE(CommandRegistry::rightOf("mnuListParcels"), std::optional<R::Id>(R::ProductList));
    QCOMPARE(CommandRegistry::rightOf("cmdParcels"), std::optional<R::Id>(R::ProductList));
    // The program's own Create New names keep their rights: the vendor
    // button and its menu item need the right to add vendors.
    QCOMPARE(CommandRegistry::rightOf("cmdNewVendor"), std::optional<R::Id>(R::VendorNew));
    QCOMPARE(CommandRegistry::rightOf("mnuNewVendor"), std::optional<R::Id>(R::VendorNew));
    QCOMPARE(CreateNew::keyTexts().value("mnuNewParcel"), QString("F7"));
    QCOMPARE(CreateNew::keyTexts().value("mnuNewInvoice"), QString("F12"));

    frmMain w;
    w.applyLogin(Module1::UserRights{});
    w.resize(900, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The Home page shows its area, which opens the list.
    QLabel *area = w.findChild<QLabel *>("lblParcels");
    QVERIFY(area);
    QCOMPARE(area->text(), QString("Parcels"));
    QCOMPARE(area->property("homeCommand").toString(), QString("mnuListParcels"));

    // Its function key runs its button, as the window's own keys do.
    QCOMPARE(CreateNew::functionKeyCommand(Qt::Key_F7, {}), QString("cmdNewParcel"));
    QVERIFY(CreateNew::functionKeys().contains(Qt::Key_F7));
    w.functionKey(Qt::Key_F7);
    QCOMPARE(m_opened, 1);
    // A user without the button's right: the key runs nothing.
    Module1::UserRights user;
    user.isAdmin = false;
    user.granted[R::index(R::ProductList)] = true;
    Module1::CurrentSession.rights = user;
    w.functionKey(Qt::Key_F7);
    QCOMPARE(m_opened, 1);
    Module1::CurrentSession.rights = Module1::UserRights{};

    // Its panel follows the client area.
    w.ChangeTab(Parcels);
    QVERIFY(m_panel);
    w.resize(1000, 760);
    QTRY_COMPARE(m_panel->width(), w.Picture2->width());
}

void tst_registeredkind::withdrawn()
{
    CommandRegistry::instance().withdrawListKind(Parcels);
    for (const Navigation::Entry &e : Navigation::entries(1, {}))
        QVERIFY(e.kind != int(Parcels));
    for (const CommandRegistry::CreateNewEntry &e : CommandRegistry::instance().createNewEntries())
        QVERIFY(!e.names.contains("cmdNewParcel"));
    QVERIFY(!CommandRegistry::rightOfKind(Parcels));
    frmMain w;
    QVERIFY(!w.action("mnuListParcels"));
    QVERIFY(!w.Picture1->findChild<QPushButton *>("cmdNewParcel"));
}

TRO_TEST_MAIN(tst_registeredkind)
#include "tst_registeredkind.moc"
