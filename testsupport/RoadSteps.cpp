#include "testsupport/RoadSteps.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>

namespace RoadSteps {

void logInAsAdmin()
{
    Module1::CurrentSession.reset();
    Module1::CurrentSession.loginAdmin(QStringLiteral("Admin"));
    Module1::IsAdmin = true;
}

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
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
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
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
        QTest::mouseDClick(under, Qt::LeftButton, {}, local);
    else
        QTest::mouseClick(under, Qt::LeftButton, {}, local);
}

void typeKeys(QWidget *fallback, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClicks(focused(fallback), QString(c));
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

void saveFromTheMenu(QWidget *window)
{
    auto *bar = window->findChild<QMenuBar *>();
    QVERIFY(bar && !bar->actions().isEmpty());
    QAction *file = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *save = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Save"))
            save = a;
    QVERIFY(save);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    settle();
}

namespace {
QString plainCaption(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}
}

QAction *openMenu(QWidget *window, const QString &menu, const QString &item)
{
    auto *bar = window->findChild<QMenuBar *>();
    if (!bar)
        return nullptr;
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
        if (plainCaption(a->text()) == menu)
            top = a;
    if (!top || !top->menu())
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    for (int i = 0; i < 50 && !top->menu()->isVisible(); ++i)
        QTest::qWait(5);
    for (QAction *a : top->menu()->actions())
        if (plainCaption(a->text()) == item)
            return a;
    return nullptr;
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

void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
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

QStringList shownColumns(const QTableView *v)
{
    QStringList out;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            out << v->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}
