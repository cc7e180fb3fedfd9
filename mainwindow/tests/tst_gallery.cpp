// The gallery: every window the program registers, opened offscreen on a
// 1024×768 and a 1920×1080 screen in its main states (the main window at
// Home, every list empty and full, every list's editor for a new and a stored
// record, every window a main-window command opens), each checked for what a
// user would see as unfinished:
//  - a visible control overlapping a visible sibling;
//  - a control lying outside the window (or outside the box holding it);
//  - the text of a button, label or column head cut short;
//  - a window larger than the screen;
//  - a column head showing a field's name ("On_Hand") instead of a caption.
// Each picture is saved under <build>/gallery/<screen>/ for a person to look at.
//
// A screen's size is fixed when the application starts, so each screen and
// group of windows runs in a worker process of this program started with its
// own offscreen screen.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/Module1.h"
#include "platform/ProgramFolder.h"
#include "core/Session.h"
#include "database/schema/DatabaseFile.h"
#include "mainwindow/ui/MainWiring.h"
#include "mainwindow/ui/frmMain.h"
#include "platform/ado/Connection.h"
#include "testsupport/TestMain.h"
#include "testsupport/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

const char *const screenVariable = "TRO_GALLERY_SCREEN";

// ---- what a window shows ---------------------------------------------------

bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w)
        || qobject_cast<const QSlider *>(w) || qobject_cast<const QProgressBar *>(w);
}

// The viewport of a scroll area: what lies in it may be scrolled out of view.
bool isScrollViewport(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w ? w->parentWidget() : nullptr);
    return area && area->viewport() == w;
}

// A part of a composite control (a spin box's edit, a combo box's list, a
// view's heads and cell widgets, a tab bar's arrows, a tool bar's items):
// the control draws its parts itself.
bool insideComposite(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTabBar *>(p)
            || qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QScrollBar *>(p)
            || qobject_cast<const QMenuBar *>(p) || qobject_cast<const QToolBar *>(p)
            || qobject_cast<const QTextEdit *>(p) || qobject_cast<const QPlainTextEdit *>(p)
            || (qobject_cast<const QAbstractScrollArea *>(p) && !isScrollViewport(w->parentWidget())
                && !qobject_cast<const QAbstractScrollArea *>(p)->viewport()->isAncestorOf(w)))
            return true;
    return false;
}

// Something a user sees: a control, or a box holding one.
bool showsSomething(const QWidget *w, const QWidget *window)
{
    if (isControl(w))
        return true;
    for (const QWidget *c : w->findChildren<QWidget *>())
        if (isControl(c) && c->isVisibleTo(window))
            return true;
    return false;
}

QString nameOf(const QWidget *w)
{
    const QString name = w->objectName();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QString plainCaption(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The width a control's text needs beyond what it has; 0 when it fits.
int textShortfall(const QWidget *w)
{
    const QFontMetrics fm(w->font());
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty())
            return 0;
        int need = widestLine(fm, plainCaption(b->text())) + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        if (b->menu())
            need += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, b);
        return std::max(0, need - b->width());
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const auto *b = static_cast<const QAbstractButton *>(w);
        if (b->text().isEmpty())
            return 0;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        const bool check = qobject_cast<const QCheckBox *>(w);
        const QRect contents = b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
        int need = widestLine(fm, plainCaption(b->text()));
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        return std::max(0, need - contents.width());
    }
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return 0;
        int indent = l->indent();
        if (indent < 0)
            indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const int room = l->contentsRect().width() - 2 * l->margin() - indent;
        int need = 0;
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            doc.setDocumentMargin(0);
            doc.setHtml(l->text());
            need = int(std::ceil(doc.idealWidth()));
        } else {
            QString text = l->text();
            if (l->buddy())
                text = plainCaption(text);
            need = widestLine(fm, text);
        }
        return std::max(0, need - room);
    }
    return 0;
}

// Column heads cut short: the sections a user sees of a table's head.
QStringList clippedHeads(const QHeaderView *head)
{
    QStringList cut;
    const QAbstractItemModel *model = head->model();
    if (!model || head->orientation() != Qt::Horizontal || !head->isVisible())
        return cut;
    const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    const int mark = head->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, head);
    for (int logical = 0; logical < head->count(); ++logical) {
        if (head->isSectionHidden(logical) || head->sectionSize(logical) <= 0)
            continue;
        const int at = head->sectionViewportPosition(logical);
        if (at < 0 || at + head->sectionSize(logical) > head->viewport()->width())
            continue;
        const QString text = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        // A field's own name ("On_Hand") where a caption belongs.
        if (text.contains(QLatin1Char('_')))
            cut << QStringLiteral("column head \"%1\" is a field name").arg(text);
        const QVariant fontData = model->headerData(logical, Qt::Horizontal, Qt::FontRole);
        const QFont font = fontData.canConvert<QFont>() ? fontData.value<QFont>() : head->font();
        int need = widestLine(QFontMetrics(font), text) + 2 * margin;
        if (head->isSortIndicatorShown() && head->sortIndicatorSection() == logical)
            need += mark + margin;
        if (need > head->sectionSize(logical))
            cut << QStringLiteral("column head \"%1\" (%2 of %3 px)").arg(text).arg(head->sectionSize(logical)).arg(need);
    }
    return cut;
}

// Everything wrong with a window as it is shown now.
QStringList problemsOf(QWidget *window, const QSize &screen)
{
    QStringList problems;
    const QRect frame = window->frameGeometry();
    if (frame.width() > screen.width() || frame.height() > screen.height())
        problems << QStringLiteral("the window (%1×%2) is larger than the screen").arg(frame.width()).arg(frame.height());

    QList<QWidget *> shown;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(window) || insideComposite(w, window))
            continue;
        shown << w;
    }
    QHash<QWidget *, QList<QWidget *>> byParent;
    for (QWidget *w : std::as_const(shown)) {
        if (w->width() <= 0 || w->height() <= 0)
            continue;
        byParent[w->parentWidget()] << w;
        if (!isControl(w))
            continue;
        // Outside the window, or outside a box holding it (a scrolled
        // area's content may lie out of view).
        QRect r = w->rect();
        const QWidget *child = w;
        for (QWidget *p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
            r.translate(child->pos());
            if (isScrollViewport(p))
                break;
            if (!p->rect().adjusted(-1, -1, 1, 1).contains(r)) {
                problems << QStringLiteral("%1 lies outside %2").arg(nameOf(w), p == window ? QStringLiteral("the window") : nameOf(p));
                break;
            }
            if (p == window)
                break;
        }
        if (const int short_ = textShortfall(w))
            problems << QStringLiteral("%1 \"%2\" is cut short by %3 px").arg(nameOf(w), plainCaption(w->property("text").toString())).arg(short_);
        if (const auto *view = qobject_cast<const QTableView *>(w))
            for (const QString &c : clippedHeads(view->horizontalHeader()))
                problems << nameOf(w) + QStringLiteral(": ") + c;
    }
    for (auto it = byParent.cbegin(); it != byParent.cend(); ++it) {
        const QList<QWidget *> &siblings = it.value();
        for (int i = 0; i < siblings.size(); ++i)
            for (int j = i + 1; j < siblings.size(); ++j) {
                QWidget *a = siblings.at(i);
                QWidget *b = siblings.at(j);
                const QRect both = a->geometry().intersected(b->geometry());
                if (both.width() <= 1 || both.height() <= 1)
                    continue;
                if (!showsSomething(a, window) || !showsSomething(b, window))
                    continue;
                problems << QStringLiteral("%1 overlaps %2").arg(nameOf(a), nameOf(b));
            }
    }
    problems.removeDuplicates();
    return problems;
}

// ---- the walk --------------------------------------------------------------

// Checks and pictures every window shown: the main window when asked, and
// every other top-level window as soon as it shows (modal ones included,
// which would otherwise wait for a user), which it then closes.
class Gallery : public QObject
{
public:
    Gallery(const QString &group, const QSize &screen) : m_screen(screen)
    {
        m_folder = QStringLiteral(TRO_BINARY_DIR "/gallery/%1x%2/%3").arg(screen.width()).arg(screen.height()).arg(group);
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, [this] { catchNew(); });
        m_timer.start();
    }

    void setMain(QWidget *main) { m_main = main; }
    void setState(const QString &state) { m_state = state; }

    // Checks and pictures a window under a name.
    void look(QWidget *window, const QString &name)
    {
        if (QLayout *l = window->layout())
            l->activate();
        const QStringList found = problemsOf(window, m_screen);
        for (const QString &p : found)
            problems << QStringLiteral("%1 (%2): %3").arg(name, m_state, p);
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(m_folder)
                                 .arg(++m_count, 3, 10, QLatin1Char('0'))
                                 .arg(QString(name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_")),
                                      QString(m_state).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_")));
        window->grab().save(file);
        looked << name;
    }

    // The problems found, beside the pictures.
    void writeProblems() const
    {
        QFile f(m_folder + QStringLiteral("/problems.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write(problems.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    // Windows shown now that were not before remember().
    void remember()
    {
        m_known.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_known.insert(w);
        opened.clear();
    }
    void catchNew()
    {
        if (m_busy)
            return;
        m_busy = true;
        // The modal window on top first: a window under it waits for it.
        QList<QWidget *> fresh;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == m_main || m_known.contains(w) || qobject_cast<QMenu *>(w)
                || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                continue;
            fresh << w;
        }
        if (QWidget *modal = QApplication::activeModalWidget(); modal && fresh.contains(modal)) {
            fresh.removeAll(modal);
            fresh.prepend(modal);
        }
        for (QWidget *w : std::as_const(fresh)) {
            if (!w->isVisible())
                continue;
            const QString name = nameOf(w);
            opened << name;
            look(w, name);
            m_known.insert(w);
            w->close();
        }
        m_busy = false;
    }

    QStringList problems;
    QStringList looked;
    QStringList opened;

private:
    QSize m_screen;
    QString m_folder;
    QString m_state;
    QWidget *m_main = nullptr;
    QSet<QWidget *> m_known;
    QTimer m_timer;
    int m_count = 0;
    bool m_busy = false;
};

// Opens a copy of a shipped database file (the template: empty; the demo:
// full) as the program's connection.
bool openCopy(const TestSupport::ProgramDir &dir, const QString &shipped)
{
    const QString source = ProgramFolder::shippedFile(shipped);
    if (source.isEmpty())
        return false;
    const QString path = dir.file(QStringLiteral("Gallery.idb"));
    QFile::remove(path);
    if (!DatabaseFile::copyFile(source, path))
        return false;
    Module1::ConnString = Module1::BuildConnectionString(QStringLiteral("1"), path, {}, {}, {});
    return Module1::OpenConnection();
}

void closeDatabase()
{
    if (Module1::mConn)
        Module1::mConn->Close();
    Module1::mConn.reset();
    Module1::ConfigConnString.clear();
}

// The list kinds a user opens from the navigation or a menu.
QList<ListKind::Kind> listKinds()
{
    QList<ListKind::Kind> kinds;
    for (const CommandRegistry::ListKindInfo *k : CommandRegistry::instance().listKinds())
        if (k->kind != ListKind::Home && k->kind > 0)
            kinds << k->kind;
    return kinds;
}

QString kindName(ListKind::Kind kind)
{
    const CommandRegistry::ListKindInfo *k = CommandRegistry::instance().listKind(kind);
    return k ? (k->caption.isEmpty() ? k->window + QLatin1Char(' ') + k->regim : k->caption) : QString::number(int(kind));
}

}

class TestGallery : public QObject
{
    Q_OBJECT
private slots:
    void gallery_data();
    void gallery();
    void shots_data();
    void shots();
};

// Each screen and group of windows in a worker with its own screen.
void TestGallery::gallery_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("group");
    for (const char *screen : {"1024x768", "1920x1080"})
        for (const char *group : {"home", "lists empty", "lists full", "editors new", "editors stored", "commands"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(screen), QLatin1String(group))))
                << QString::fromLatin1(screen) << QString::fromLatin1(group);
}

void TestGallery::gallery()
{
    QFETCH(QString, screen);
    QFETCH(QString, group);
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(screenVariable), screen);
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
                 TestSupport::testSelector() << QStringLiteral("shots:") + group);
    QVERIFY(worker.waitForStarted(10000));
    QVERIFY(worker.waitForFinished(120000));
    const QByteArray said = worker.readAll();
    QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0, said.constData());
    QVERIFY2(said.contains("PASS   : TestGallery::shots"), said.constData());
}

void TestGallery::shots_data()
{
    QTest::addColumn<QString>("group");
    for (const char *group : {"home", "lists empty", "lists full", "editors new", "editors stored", "commands"})
        QTest::newRow(group) << QString::fromLatin1(group);
}

void TestGallery::shots()
{
    if (qEnvironmentVariableIsEmpty(screenVariable))
        QSKIP("runs in a worker with a screen of its own");
    QFETCH(QString, group);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), qEnvironmentVariable(screenVariable));

    TestSupport::ProgramDir dir;
    TestSupport::DialogRecorder boxes;
    AppContext context;
    AppContext::install(&context);
    CommandRegistry &registry = CommandRegistry::instance();
    registry.clear();
    MainWiring::registerEverything(registry, context);
    Module1::CurrentSession.reset();
    Module1::IsAdmin = true;
    const bool empty = group == QLatin1String("lists empty") || group == QLatin1String("editors new");
    QVERIFY(openCopy(dir, empty ? QStringLiteral("Tinvent.ddb") : QStringLiteral("Dinvent.ddb")));
    // The copy is the database open; nothing reaches outside the test.
    context.database.OpenConnection = [] { return true; };
    context.database.CheckmConn = [] { return true; };
    context.database.connectionExists = [] { return true; };
    context.database.closeConnection = [] {};
    context.database.ConfigureConnection = [](const QString &) {};
    context.shell.endProgram = [] {};
    context.shell.openUrl = [](const QUrl &) { return true; };
    context.shell.startProgram = [](const QString &) { return true; };
    context.shell.OpenMailtoLink = [](const QString &, const QString &, const QString &) {};
    {
        frmMain w;
        w.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Maximized: the frame the window system adds fills the rest of the screen.
        const QRect frame = w.frameGeometry(), inner = w.geometry();
        w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(
            inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
            inner.bottom() - frame.bottom()));
        QTest::qWait(20);
        Gallery g(group, screen);
        g.setMain(&w);
        g.remember();

        if (group == QLatin1String("home")) {
            g.setState(QStringLiteral("start"));
            g.look(&w, QStringLiteral("frmMain Home"));
            // Home's areas show from the start.
            QWidget *home = w.findChild<QWidget *>(QStringLiteral("Picture5"));
            QVERIFY(home && home->isVisible());
            QVERIFY2(home->width() > 200 && home->height() > 200, "Home has no room on start");
        } else if (group.startsWith(QLatin1String("lists"))) {
            g.setState(empty ? QStringLiteral("empty") : QStringLiteral("full"));
            for (ListKind::Kind kind : listKinds()) {
                g.remember();
                w.ChangeTab(kind);
                QTest::qWait(10);
                g.catchNew();
                g.look(&w, kindName(kind));
            }
        } else if (group.startsWith(QLatin1String("editors"))) {
            // Each list's New opens its editor for a new record; on the demo
            // database its Edit opens the first row's stored one.
            const bool stored = group == QLatin1String("editors stored");
            g.setState(stored ? QStringLiteral("stored") : QStringLiteral("new"));
            for (ListKind::Kind kind : listKinds()) {
                w.ChangeTab(kind);
                QTest::qWait(10);
                QWidget *panel = w.panel(int(kind));
                if (!panel)
                    continue;
                auto *button = panel->findChild<QPushButton *>(stored ? QStringLiteral("cmdEdit") : QStringLiteral("cmdNew"));
                if (!button || !button->isVisibleTo(panel) || !button->isEnabled())
                    continue;
                if (stored) {
                    auto *grid = panel->findChild<QAbstractItemView *>(QStringLiteral("DataGrid1"));
                    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
                        continue;
                    grid->setCurrentIndex(grid->model()->index(0, 0));
                }
                g.remember();
                button->click();
                QTest::qWait(10);
                g.catchNew();
                // A location's item list, with its quantities at the location.
                auto *items = panel->findChild<QPushButton *>(QStringLiteral("cmdProduct"));
                if (stored && items && items->isVisibleTo(panel) && items->isEnabled()) {
                    g.remember();
                    items->click();
                    QTest::qWait(10);
                    g.catchNew();
                }
            }
        } else if (group == QLatin1String("commands")) {
            // Every enabled menu item but those that end the run or change
            // the database.
            const QSet<QString> leaves = {QStringLiteral("mnuExit"), QStringLiteral("mnuLogout"),
                                          QStringLiteral("mnuAccess7"), QStringLiteral("mnuSQL7"),
                                          QStringLiteral("mnuFileNew"), QStringLiteral("mnuNewSQL"),
                                          QStringLiteral("mnuRestoreFile"), QStringLiteral("mnuRestoreSQL")};
            g.setState(QStringLiteral("command"));
            for (QAction *a : w.findChildren<QAction *>()) {
                const QString name = a->objectName();
                if (name.isEmpty() || a->isSeparator() || a->menu() || !a->isEnabled() || leaves.contains(name))
                    continue;
                g.remember();
                a->trigger();
                QTest::qWait(10);
                g.catchNew();
                w.refreshEnabled();
            }
        }
        g.writeProblems();
        QVERIFY(!g.looked.isEmpty());
        qInfo("%d windows looked at", int(g.looked.size()));
        QVERIFY2(g.problems.isEmpty(), qPrintable(QLatin1Char('\n') + g.problems.join(QLatin1Char('\n'))));
    }
    closeDatabase();
    registry.clear();
    AppContext::install(nullptr);
}

namespace {

// The worker's offscreen screen has the size it is asked for.
int galleryMain(int argc, char **argv)
{
    const QByteArray screen = qgetenv(screenVariable);
    QString config;
    if (!screen.isEmpty()) {
        const QList<QByteArray> wh = screen.split('x');
        config = QDir::temp().filePath(QStringLiteral("tro-gallery-%1.json").arg(QCoreApplication::applicationPid()));
        QFile f(config);
        if (wh.size() != 2 || !f.open(QIODevice::WriteOnly))
            return 2;
        f.write("{ \"screens\": [ { \"name\": \"Gallery\", \"x\": 0, \"y\": 0, \"width\": " + wh.at(0) + ", \"height\": " + wh.at(1)
                + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestGallery t;
    const int code = QTest::qExec(&t, argc, argv);
    if (!config.isEmpty())
        QFile::remove(config);
    return code;
}

}

TRO_TEST_CUSTOM_MAIN(galleryMain)

#include "tst_gallery.moc"
