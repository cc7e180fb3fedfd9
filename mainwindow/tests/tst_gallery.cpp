// The gallery: every window a user reaches from the main window, opened
// offscreen on a 1024×768 and a 1920×1080 screen in its main states (the main
// window at Home as start-up opens it, every list empty and full, every
// list's editor for a new and a stored record, every window a main-window
// command, a list's button or an editor's button opens, with the login
// installed), each checked for what a user would see as unfinished:
//  - a visible control overlapping a visible sibling;
//  - a control lying outside the window (or outside the box holding it);
//  - the text of a button, label or column head cut short, a number, a date
//    or the text of a box that cannot be typed into cut short in its box,
//    or a grid cell read whole (a line's location) cut short;
//  - a window larger than the screen, or lying off it, or a button or status
//    line lying off the screen;
//  - an enabled button or a total that the window must be scrolled sideways
//    to reach;
//  - a column head showing a field's name ("On_Hand") instead of a caption.
// Each picture is saved under <build>/gallery/<pass>/ for a person to look at.
//
// A screen's size is fixed when the application starts, so each screen and
// group of windows runs in a worker process of this program started with its
// own offscreen screen. The 1024×768 pass runs once more on an X server with
// a window manager (tst_galleryonx.cpp starts them), where the title bar and
// the frame the window manager adds count: there every window's frame, its
// buttons and its status line must lie on the screen, and the pictures are
// of the screen, frames included.
#include "core/AppContext.h"
#include "core/CommandRegistry.h"
#include "core/ListKind.h"
#include "core/Module1.h"
#include "platform/ProgramFolder.h"
#include "core/Session.h"
#include "database/schema/DatabaseFile.h"
#include "mainwindow/ui/frmMain.h"
#include "mainwindow/tests/GalleryPasses.h"
#include "core/ui/StatusLine.h"
#include "sales/ui/SalesLineModel.h"
#include "database/ui/frmLogin.h"
#include "platform/UserStore.h"
#include "platform/ado/Connection.h"
#include "testsupport/RoadSteps.h"
#include "testsupport/ProgramStart.h"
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
#include <QElapsedTimer>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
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
#include <tuple>
#include <utility>

namespace {

using GalleryPasses::screenVariable;

// The worker runs on an X server with a window manager, where frames count.
bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Whether the window manager frames a window of this kind.
bool takesFrame(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && !(window->windowFlags() & Qt::FramelessWindowHint);
}

// A window's frame, as the window system has it now (what a widget keeps of
// it may be from before the window was framed).
QRect frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle ? window->geometry().marginsAdded(handle->frameMargins()) : window->frameGeometry();
}

// Whether a window is shown as a user sees it: on X, once the window
// manager has framed it and the program has fitted it again with its frame.
bool settled(const QWidget *window)
{
    return !onX() || !takesFrame(window)
        || (frameOf(window) != window->geometry()
            && !window->findChild<QObject *>(QStringLiteral("screenFitFrameWatch"), Qt::FindDirectChildrenOnly));
}

// As long as the program watches for a window's frame (a window manager on
// a busy machine can take some seconds to frame it).
constexpr qint64 frameWaitLimit = 60000;

// Waits until a window is settled, at most as long as the program watches
// for its frame (a window left without a frame is a problem the look reports).
void waitForFrame(QWidget *window)
{
    QElapsedTimer waited;
    waited.start();
    while (!settled(window) && waited.elapsed() < frameWaitLimit && window->isVisible())
        QTest::qWait(10);
}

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

// A number or a date cut short in its box, or the text of a box that cannot
// be typed into (a name the window shows): the width its text needs beyond
// what the box shows; 0 when it fits. Free text typed may run on past a
// box's edge; an amount, a quantity, a date or a name shown must be read
// whole.
int boxShortfall(const QLineEdit *box)
{
    static const QRegularExpression number(QStringLiteral("^[-+(]?[0-9][0-9.,:/' )%-]*$"));
    const QString text = box->displayText().trimmed();
    if (box->echoMode() != QLineEdit::Normal || (!number.match(text).hasMatch() && !box->isReadOnly()))
        return 0;
    QStyleOptionFrame opt;
    opt.initFrom(box);
    opt.rect = box->rect();
    opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QMargins margins = box->textMargins();
    // The box keeps 2 pixels of room beside its text on either side.
    const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).width() - margins.left()
        - margins.right() - 4;
    return std::max(0, box->fontMetrics().horizontalAdvance(text) - room - 1);
}

// The totals of the document editors, by window: the amounts a user reads
// before saving, which must always be in sight.
QList<QWidget *> totalsIn(QWidget *window)
{
    static const QHash<QString, QStringList> names = {
        {QStringLiteral("Invoice"), {}}, {QStringLiteral("POrder"), {}}, {QStringLiteral("Receiver"), {}},
        {QStringLiteral("InvoiceO"), {}},
        {QStringLiteral("Payment"), {QStringLiteral("txtFields(6)"), QStringLiteral("txtFields(7)"), QStringLiteral("txtFields(8)")}},
        {QStringLiteral("frmPOS"), {QStringLiteral("lblDiscount"), QStringLiteral("lblTax"), QStringLiteral("lblTotal")}},
    };
    // The sales, purchasing and work-order editors number their boxes alike.
    static const QStringList documentTotals = {
        QStringLiteral("txtFields(12)"), QStringLiteral("txtFields(13)"), QStringLiteral("txtFields(14)"),
        QStringLiteral("txtFields(16)"), QStringLiteral("txtFields(17)"), QStringLiteral("txtFields(18)"),
        QStringLiteral("txtFields(19)"), QStringLiteral("txtFields(23)"), QStringLiteral("txtFields(34)"),
        QStringLiteral("txtPaid"),       QStringLiteral("txtTotal")};
    QList<QWidget *> found;
    const auto it = names.constFind(window->objectName());
    if (it == names.cend())
        return found;
    for (const QString &name : it->isEmpty() ? documentTotals : *it)
        if (QWidget *w = window->findChild<QWidget *>(name); w && w->window() == window)
            found << w;
    return found;
}

// Grid columns a user reads without scrolling the grid sideways, by window
// and grid: the prices of the point of sale's item list, every column of a
// ticket's returned items (an empty list: every column).
QStringList columnsOutOfSight(QWidget *window)
{
    static const QList<std::tuple<QString, QString, QStringList>> grids = {
        {QStringLiteral("frmPOS"), QStringLiteral("DataGrid1"), {QStringLiteral("Price")}},
        {QStringLiteral("CustomerRMA"), QStringLiteral("grdReturned"), {}},
    };
    QStringList out;
    for (const auto &[windowName, gridName, captions] : grids) {
        if (window->objectName() != windowName)
            continue;
        auto *grid = window->findChild<QTableView *>(gridName);
        if (!grid || !grid->isVisibleTo(window) || !grid->model())
            continue;
        const QHeaderView *head = grid->horizontalHeader();
        for (int c = 0; c < head->count(); ++c) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            if (head->isSectionHidden(c) || (!captions.isEmpty() && !captions.contains(caption.trimmed())))
                continue;
            // Where the column lies with the grid scrolled to its left edge.
            const int right = head->sectionPosition(c) + head->sectionSize(c);
            if (right > grid->viewport()->width() + 1)
                out << QStringLiteral("%1: the column \"%2\" needs a sideways scroll to be seen").arg(gridName, caption);
        }
    }
    return out;
}

// Grid cells a user reads whole, by window, grid and column caption: the
// name of a work order's or transfer's line location and its tax flag,
// beside their cell buttons. Each such cell whose text needs more than its
// column gives: the column's own width, as it shows where the grid has no
// room to spare (a last column stretched into the free room shrinks back to
// it).
QStringList cellsCutShort(QWidget *window)
{
    static const QList<std::tuple<QString, QString, QString>> columns = {
        {QStringLiteral("InvoiceO"), QStringLiteral("grdDataGrid"), QStringLiteral("Location")},
        {QStringLiteral("InvoiceO"), QStringLiteral("grdDataGrid"), QStringLiteral("Tax")},
    };
    QStringList out;
    for (const auto &[windowName, gridName, caption] : columns) {
        if (window->objectName() != windowName)
            continue;
        auto *grid = window->findChild<QTableView *>(gridName);
        if (!grid || !grid->isVisibleTo(window) || !grid->model())
            continue;
        const QAbstractItemModel *model = grid->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || model->headerData(c, Qt::Horizontal).toString() != caption)
                continue;
            QHeaderView *head = grid->horizontalHeader();
            const bool stretched = head->stretchLastSection();
            head->setStretchLastSection(false);
            const int width = grid->columnWidth(c);
            head->setStretchLastSection(stretched);
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            const int button = qobject_cast<SalesLineDelegate *>(grid->itemDelegate())
                ? SalesLineDelegate::buttonRect(QRect(0, 0, 100, grid->verticalHeader()->defaultSectionSize())).width()
                : 0;
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString text = model->index(r, c).data().toString();
                const int need = QFontMetrics(grid->font()).horizontalAdvance(text) + margins + button;
                if (need > width)
                    out << QStringLiteral("%1: the column \"%2\" cuts \"%3\" short (%4 of %5 px)")
                               .arg(gridName, caption, text).arg(width).arg(need);
            }
        }
    }
    return out;
}

// Where an enabled button or a total lies beyond what the window shows
// without scrolling sideways (a scrolled area may hide it up or down, not
// left or right); empty when it is in sight.
QString outOfSight(const QWidget *w, const QWidget *window)
{
    QRect r = w->rect();
    const QWidget *child = w;
    for (const QWidget *p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        r.translate(child->pos());
        if (isScrollViewport(p) && (r.left() < -1 || r.right() > p->width() + 1))
            return QStringLiteral("needs a sideways scroll to be seen");
        if (p == window) {
            if (r.left() < -1 || r.right() > window->width() + 1 || r.top() < -1 || r.bottom() > window->height() + 1)
                return QStringLiteral("lies outside the window");
            break;
        }
    }
    return {};
}

// Buttons and status lines lying, whole or in part, off the available part
// of the window's screen (a button in a scrolled area may lie out of view).
QStringList offScreen(QWidget *window)
{
    QStringList out;
    const QScreen *on = window->screen();
    if (!on)
        return out;
    const QRect avail = on->availableGeometry();
    const QPoint origin = window->geometry().topLeft();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const bool button = qobject_cast<QAbstractButton *>(w) && !insideComposite(w, window);
        const bool statusLine = qobject_cast<StatusLine *>(w) || qobject_cast<QStatusBar *>(w);
        if ((!button && !statusLine) || w->window() != window || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        bool scrolled = false;
        for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || isScrollViewport(p);
        if (scrolled)
            continue;
        const QRect at(origin + w->mapTo(window, QPoint(0, 0)), w->size());
        if (!avail.contains(at))
            out << QStringLiteral("the %1 %2 (%3×%4 at %5,%6) lies off the screen")
                       .arg(statusLine ? QStringLiteral("status line") : QStringLiteral("button"), nameOf(w))
                       .arg(at.width()).arg(at.height()).arg(at.x()).arg(at.y());
    }
    return out;
}

// Everything wrong with a window as it is shown now.
QStringList problemsOf(QWidget *window, const QSize &screen)
{
    QStringList problems;
    const QRect frame = frameOf(window);
    if (frame.width() > screen.width() || frame.height() > screen.height())
        problems << QStringLiteral("the window (%1×%2) is larger than the screen").arg(frame.width()).arg(frame.height());
    else if (const QScreen *on = window->screen(); on && !on->availableGeometry().contains(frame))
        problems << QStringLiteral("the window (%1×%2 at %3,%4) lies off the screen")
                        .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
    if (onX() && takesFrame(window) && frame == window->geometry())
        problems << QStringLiteral("the window manager put no frame around the window");
    problems << offScreen(window);
    problems << columnsOutOfSight(window);
    problems << cellsCutShort(window);
    const QList<QWidget *> totals = totalsIn(window);
    for (QWidget *t : totals)
        if (t->isVisibleTo(window))
            if (const QString where = outOfSight(t, window); !where.isEmpty())
                problems << QStringLiteral("the total %1 %2").arg(nameOf(t), where);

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
        if (const auto *box = qobject_cast<const QLineEdit *>(w))
            if (const int short_ = boxShortfall(box))
                problems << QStringLiteral("%1 shows \"%2\" cut short by %3 px").arg(nameOf(w), box->displayText()).arg(short_);
        if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isEnabled())
            if (const QString where = outOfSight(button, window); !where.isEmpty())
                problems << QStringLiteral("the button %1 \"%2\" %3").arg(nameOf(w), plainCaption(button->text()), where);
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
    Gallery(const QString &pass, const QString &group, const QSize &screen) : m_screen(screen)
    {
        m_folder = QStringLiteral(TRO_BINARY_DIR "/gallery/%1/%2").arg(QString(pass).replace(QLatin1Char(' '), QLatin1Char('-')), group);
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        m_timer.setInterval(15);
        connect(&m_timer, &QTimer::timeout, this, [this] { catchNew(); });
        m_timer.start();
    }

    void setMain(QWidget *main) { m_main = main; }
    // A step a user takes in a window of that name once it has been looked
    // at, after which the window is looked at again; the step says what it
    // did (nothing: it was not taken).
    void lookAgainAfter(const QString &name, std::function<QString(QWidget *)> step) { m_steps.insert(name, std::move(step)); }
    void setState(const QString &state) { m_state = state; }
    // The state of the windows a walk opens.
    void setWalkState(const QString &state) { m_walkState = state; }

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
        savePicture(window, file);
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
                m_known.insert(w, w);
        opened.clear();
    }

    // The next window that opens has its buttons clicked, one by one, before
    // it is closed: what they open is looked at too.
    void walkNext() { m_walkArmed = true; }

    // After a click has returned: what it left open is shown whole.
    void settle()
    {
        catchNew();
        catchNew();
    }

    void catchNew()
    {
        // A menu or a list popped up by a click would wait for a user.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // The modal window on top first: a window under it waits for it.
        QList<QWidget *> fresh;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == m_main || known(w) || qobject_cast<QMenu *>(w)
                || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                continue;
            fresh << w;
        }
        if (QWidget *modal = QApplication::activeModalWidget(); modal && fresh.contains(modal)) {
            fresh.removeAll(modal);
            fresh.prepend(modal);
        }
        // A window is taken at its second sighting: one seen first may still
        // be in the middle of showing (a nested event loop of its own), and
        // a dialog closed before its wait begins would wait for ever.
        QHash<QWidget *, QPointer<QWidget>> seen;
        for (QWidget *w : std::as_const(fresh))
            seen.insert(w, w);
        std::swap(seen, m_seen);
        for (QWidget *w : std::as_const(fresh)) {
            if (!w->isVisible() || known(w) || !seen.value(w))
                continue;
            // On X a window is taken once its frame is there and it has
            // been fitted with it (or after a minute without a frame);
            // till then it is seen again at each round.
            if (!settled(w) && waitedFor(w) < frameWaitLimit)
                continue;
            m_since.remove(w);
            const QString name = nameOf(w);
            opened << name;
            m_known.insert(w, w);
            look(w, name);
            if (const auto step = m_steps.value(name)) {
                if (const QString done = step(w); !done.isEmpty()) {
                    const QString was = m_state;
                    setState(m_state + QLatin1Char(' ') + done);
                    look(w, name);
                    setState(was);
                }
            }
            if (m_walkArmed) {
                // Walked from a timer of its own: this one keeps looking
                // while a click waits for the window it opened.
                m_walkArmed = false;
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] { walk(window); });
                continue;
            }
            closeWindow(w);
        }
    }

    QStringList problems;
    QStringList looked;
    QStringList opened;

    // Buttons that end the window, store or delete what it shows, or reach
    // outside the test (mail, web shops, a printer) are not clicked.
    static bool clickable(const QAbstractButton *b)
    {
        static const QRegularExpression leave(QStringLiteral(
            "^(cmdDelete.*|cmdRemove.*|cmdUpdate|cmdClose|cmdOK|cmdOk|cmdCancel|cmdSave.*|cmd.*[Ee]mail.*|cmdLogout|cmdExit"
            "|cmdEcommerce|cmdBatchPrint|cmdReceipt|cmdPrint|cmdPrint2)$"));
        return (qobject_cast<const QPushButton *>(b) || qobject_cast<const QToolButton *>(b)) && !b->isCheckable()
            && !b->objectName().isEmpty() && !leave.match(b->objectName()).hasMatch();
    }

private:
    // A picture of the window (on X, of the whole screen, where its frame
    // shows). The walks show many windows again as they were: a picture
    // like one saved before is a copy of that file rather than encoded
    // anew, and pictures are compressed lightly, which takes a fraction of
    // the time.
    void savePicture(QWidget *window, const QString &file)
    {
        QImage picture;
        if (onX() && window->screen()) {
            window->repaint();
            picture = window->screen()->grabWindow(0).toImage();
        } else {
            picture = window->grab().toImage();
        }
        const QByteArrayView bits(picture.constBits(), picture.sizeInBytes());
        const QString key = QStringLiteral("%1x%2 %3 %4 %5")
                                .arg(picture.width()).arg(picture.height()).arg(int(picture.format()))
                                .arg(qHash(bits, 1)).arg(qHash(bits, 2));
        if (const QString same = m_pictures.value(key); !same.isEmpty() && QFile::copy(same, file))
            return;
        if (picture.save(file, "PNG", 85))
            m_pictures.insert(key, file);
    }

    void walk(const QPointer<QWidget> &window)
    {
        if (!window)
            return;
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (clickable(b) && !insideComposite(b, window))
                buttons << b;
        for (const QPointer<QAbstractButton> &b : std::as_const(buttons)) {
            if (!window || !window->isVisible())
                return;
            if (!b || !b->isVisibleTo(window) || !b->isEnabled())
                continue;
            setState(m_walkState + QLatin1Char(' ') + b->objectName());
            b->click();
            QCoreApplication::processEvents();
            settle();
        }
        setState(m_walkState);
        if (window)
            closeWindow(window);
    }

    // Closes a window as a user does; one that stays (a question answered
    // No) is hidden, which ends its wait.
    void closeWindow(QWidget *w)
    {
        w->close();
        if (w->isVisible())
            w->hide();
    }

    QSize m_screen;
    QString m_folder;
    QString m_state;
    QString m_walkState;
    QWidget *m_main = nullptr;
    // Windows already looked at; a window deleted since leaves its address
    // to the next one, which is not known.
    QHash<QWidget *, QPointer<QWidget>> m_known;
    bool known(QWidget *w) const { return m_known.value(w) != nullptr; }
    QHash<QWidget *, QPointer<QWidget>> m_seen;
    QHash<QString, std::function<QString(QWidget *)>> m_steps;
    // The pictures saved, by their pixels.
    QHash<QString, QString> m_pictures;
    // When each window not yet taken was first seen, by the clock (a window
    // deleted since leaves its address to the next one).
    QHash<QWidget *, std::pair<QPointer<QWidget>, qint64>> m_since;
    QElapsedTimer m_clock;
    // How long a window has been waited for.
    qint64 waitedFor(QWidget *w)
    {
        if (!m_clock.isValid())
            m_clock.start();
        auto it = m_since.find(w);
        if (it == m_since.end() || !it->first)
            it = m_since.insert(w, {w, m_clock.elapsed()});
        return m_clock.elapsed() - it->second;
    }
    QTimer m_timer;
    int m_count = 0;
    bool m_walkArmed = false;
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

using GalleryPasses::groups;

// Window positions and sizes as a 1920×1080 screen left them (twips): the
// main window's and those of the editors the New menu opens.
void storeLargeScreenPositions()
{
    const auto store = [](const QString &key, int twips) {
        UserStore::SaveSetting(UserStore::SettingsSection, key, QString::number(twips));
    };
    UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("Maximized"), QStringLiteral("0"));
    store(QStringLiteral("MainLeft"), 4500);
    store(QStringLiteral("MainTop"), 3000);
    store(QStringLiteral("MainWidth"), 24000);
    store(QStringLiteral("MainHeight"), 13500);
    for (const char *kind : {"Invoice", "Order", "Estimate", "SaleReceipt", "POrder", "Receiver", "Payment", "PaymentVen",
                             "CustomerRMA", "WorkOrder", "Transfer"}) {
        const QString k = QString::fromLatin1(kind);
        store(k + QStringLiteral("Left"), 13500);
        store(k + QStringLiteral("Top"), 6000);
        store(k + QStringLiteral("Width"), 21000);
        store(k + QStringLiteral("Height"), 13500);
    }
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

// Each offscreen screen and group of windows in a worker with its own
// screen (the pass on X is tst_galleryonx's).
void TestGallery::gallery_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("group");
    for (const QString &pass : GalleryPasses::passes())
        if (pass != GalleryPasses::onX())
            for (const QString &group : groups())
                QTest::newRow(qPrintable(GalleryPasses::rowOf(pass, group))) << pass << group;
}

void TestGallery::gallery()
{
    QFETCH(QString, pass);
    QFETCH(QString, group);
    QProcess worker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(screenVariable), GalleryPasses::screenOf(pass));
    worker.setProcessEnvironment(env);
    worker.setProcessChannelMode(QProcess::MergedChannels);
    worker.start(QCoreApplication::applicationFilePath(),
                 TestSupport::testSelector() << QStringLiteral("shots:") + GalleryPasses::rowOf(pass, group));
    QVERIFY(worker.waitForStarted(10000));
    QVERIFY(worker.waitForFinished(120000));
    const QByteArray said = worker.readAll();
    QVERIFY2(worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0, said.constData());
    QVERIFY2(said.contains("PASS   : TestGallery::shots"), said.constData());
}

// A worker's pass and group: each its own row, so that each worker's time
// is counted alone.
void TestGallery::shots_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("group");
    for (const QString &pass : GalleryPasses::passes())
        for (const QString &group : groups())
            QTest::newRow(qPrintable(GalleryPasses::rowOf(pass, group))) << pass << group;
}

void TestGallery::shots()
{
    if (qEnvironmentVariableIsEmpty(screenVariable))
        QSKIP("runs in a worker with a screen of its own");
    QFETCH(QString, pass);
    QFETCH(QString, group);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), GalleryPasses::screenOf(pass));
    QCOMPARE(onX(), pass == GalleryPasses::onX());

    TestSupport::ProgramDir dir;
    // Closing a window whose work was changed by a click asks first; the
    // walk leaves it. Every other question gets its default answer.
    RoadSteps::Answers answers;
    answers.byText.insert(QStringLiteral("close the form without saving"), Dialogs::Yes);
    TestSupport::ProgramStart start;
    AppContext &context = start.context;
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
    const auto endProgram = frmLogin::endProgram;
    frmLogin::endProgram = [] {};
    // Positions kept from a run on a larger screen.
    if (group == QLatin1String("home") || group == QLatin1String("commands"))
        storeLargeScreenPositions();
    {
        frmMain w;
        start.install(w);
        if (group == QLatin1String("home")) {
            // As start-up shows it: where and as large as it was last.
            w.show();
        } else {
            w.showMaximized();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&w, int(frameWaitLimit)));
        // On X, the window manager frames every window.
        waitForFrame(&w);
        QVERIFY2(!onX() || frameOf(&w) != w.geometry(), "no window manager framed the main window");
        if (group != QLatin1String("home") && !onX()) {
            // Maximized: the frame the window system adds fills the rest of the screen.
            const QRect frame = frameOf(&w), inner = w.geometry();
            w.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(
                inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
                inner.bottom() - frame.bottom()));
        }
        QTest::qWait(20);
        Gallery g(pass, group, screen);
        g.setMain(&w);
        g.remember();
        // The list kinds of this group's part, for the walks.
        QList<ListKind::Kind> kinds = listKinds();
        if (const auto [part, parts] = GalleryPasses::partOf(group); parts > 1) {
            QList<ListKind::Kind> share;
            for (int i = 0; i < kinds.size(); ++i)
                if (i % parts == part - 1)
                    share << kinds.at(i);
            kinds = share;
        }

        // Shows the list of a kind with its first row chosen: its panel (none
        // for a kind without one) and whether it has rows.
        const auto showList = [&w](ListKind::Kind kind) -> std::pair<QWidget *, bool> {
            w.ChangeTab(kind);
            QTest::qWait(10);
            QWidget *panel = w.panel(int(kind));
            auto *grid = panel ? panel->findChild<QAbstractItemView *>(QStringLiteral("DataGrid1")) : nullptr;
            const bool hasRows = grid && grid->model() && grid->model()->rowCount() > 0;
            if (hasRows)
                grid->setCurrentIndex(grid->model()->index(0, 0));
            return {panel, hasRows};
        };

        if (group == QLatin1String("home")) {
            g.setState(QStringLiteral("start"));
            g.look(&w, QStringLiteral("frmMain Home"));
            // Home's areas show from the start.
            QWidget *home = w.findChild<QWidget *>(QStringLiteral("Picture5"));
            QVERIFY(home && home->isVisible());
            QVERIFY2(home->width() > 200 && home->height() > 200, "Home has no room on start");
            // Where a user left it on this screen: 88 pixels down, its
            // client area 700 pixels high, which fits only when the window
            // is moved up far enough for its title bar too.
            w.hide();
            const auto store = [](const char *key, int twips) {
                UserStore::SaveSetting(UserStore::SettingsSection, QLatin1String(key), QString::number(twips));
            };
            store("MainLeft", 0);
            store("MainTop", 88 * 15);
            store("MainWidth", 1000 * 15);
            store("MainHeight", 700 * 15);
            frmMain again;
            g.setMain(&again);
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again, int(frameWaitLimit)));
            waitForFrame(&again);
            g.setState(QStringLiteral("left 88 pixels down"));
            g.look(&again, QStringLiteral("frmMain Home"));
            QCOMPARE(again.height(), 700);
        } else if (group.startsWith(QLatin1String("lists"))) {
            g.setState(empty ? QStringLiteral("empty") : QStringLiteral("full"));
            for (ListKind::Kind kind : kinds) {
                g.remember();
                w.ChangeTab(kind);
                QTest::qWait(10);
                g.settle();
                g.look(&w, kindName(kind));
            }
        } else if (group.startsWith(QLatin1String("list buttons"))) {
            // Every button of every list but those that open its editors
            // (the editor groups open them) or delete.
            g.setState(QStringLiteral("list button"));
            const QSet<QString> leave = {QStringLiteral("cmdNew"), QStringLiteral("cmdEdit")};
            for (ListKind::Kind kind : kinds) {
                QWidget *panel = showList(kind).first;
                if (!panel)
                    continue;
                for (QPushButton *button : panel->findChildren<QPushButton *>()) {
                    if (leave.contains(button->objectName()) || !Gallery::clickable(button)
                        || !button->isVisibleTo(panel) || !button->isEnabled() || insideComposite(button, panel))
                        continue;
                    g.setState(kindName(kind) + QLatin1Char(' ') + button->objectName());
                    g.remember();
                    button->click();
                    QTest::qWait(10);
                    g.settle();
                    w.ChangeTab(kind);
                }
            }
        } else if (group.startsWith(QLatin1String("editors")) || group.startsWith(QLatin1String("editor buttons"))) {
            // Each list's New opens its editor for a new record; on the demo
            // database its Edit opens the first row's stored one. The walks
            // click every button of the stored editor (of the new one where
            // the list has no rows).
            const bool walking = group.startsWith(QLatin1String("editor buttons"));
            const bool stored = group == QLatin1String("editors stored") || walking;
            g.setState(walking ? QStringLiteral("walk") : stored ? QStringLiteral("stored") : QStringLiteral("new"));
            // A stored work order or transfer with each line's serial number
            // and location shown.
            if (stored && !walking)
                g.lookAgainAfter(QStringLiteral("InvoiceO"), [](QWidget *window) {
                    auto *serial = window->findChild<QCheckBox *>(QStringLiteral("chkFields_2"));
                    auto *location = window->findChild<QCheckBox *>(QStringLiteral("chkFields_3"));
                    if (!serial || !location || !location->isVisible() || !location->isEnabled())
                        return QString();
                    for (QCheckBox *box : {serial, location})
                        if (!box->isChecked())
                            box->click();
                    QCoreApplication::processEvents();
                    return QStringLiteral("serial numbers and locations");
                });
            g.setWalkState(QStringLiteral("walk"));
            for (ListKind::Kind kind : kinds) {
                const auto [panel, hasRows] = showList(kind);
                if (!panel)
                    continue;
                const bool edit = stored && (hasRows || !walking);
                auto *button = panel->findChild<QPushButton *>(edit ? QStringLiteral("cmdEdit") : QStringLiteral("cmdNew"));
                if (!button || !button->isVisibleTo(panel) || !button->isEnabled() || (edit && !hasRows))
                    continue;
                g.remember();
                if (walking)
                    g.walkNext();
                button->click();
                QTest::qWait(10);
                g.settle();
                // A location's item list, with its quantities at the location.
                auto *items = panel->findChild<QPushButton *>(QStringLiteral("cmdProduct"));
                if (stored && !walking && items && items->isVisibleTo(panel) && items->isEnabled()) {
                    g.remember();
                    items->click();
                    QTest::qWait(10);
                    g.settle();
                }
            }
        } else if (group == QLatin1String("commands")) {
            // Every enabled menu item but those that end the run or change
            // the database; the editors of the New menu open where a larger
            // screen left them.
            const QSet<QString> leaves = {QStringLiteral("mnuExit"),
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
                g.settle();
                w.refreshEnabled();
            }
            // Logout shows once a user has logged in; it opens the login.
            w.setCommandVisible(QStringLiteral("mnuLogout"), true);
            w.refreshEnabled();
            g.remember();
            w.action(QStringLiteral("mnuLogout"))->trigger();
            QTest::qWait(10);
            g.settle();
            // With the login installed, the users window and the login itself
            // are among them.
            for (const char *name : {"Security", "frmLogin", "frmMainOptions"})
                QVERIFY2(g.looked.contains(QLatin1String(name)), name);
        }
        g.writeProblems();
        QVERIFY(!g.looked.isEmpty());
        qInfo("%d windows looked at", int(g.looked.size()));
        QVERIFY2(g.problems.isEmpty(), qPrintable(QLatin1Char('\n') + g.problems.join(QLatin1Char('\n'))));
    }
    frmLogin::endProgram = endProgram;
    closeDatabase();
}

namespace {

// The worker's offscreen screen has the size it is asked for (on X, the X
// server's screen has it).
int galleryMain(int argc, char **argv)
{
    const QByteArray screen = qgetenv(screenVariable);
    QString config;
    if (!screen.isEmpty() && qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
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
