#include "testsupport/RoadSteps.h"

#include "core/Module1.h"
#include "core/Session.h"
#include "platform/Dialogs.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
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

namespace {

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Opens a menu of the menu bar by a click on it: the first one when `title`
// is empty. The open menu, or null.
QMenu *openMenu(QWidget *window, const QString &title)
{
    auto *bar = window->findChild<QMenuBar *>();
    if (!bar)
        return nullptr;
    QAction *entry = nullptr;
    for (QAction *a : bar->actions())
        if (a->isVisible() && (title.isEmpty() || withoutMnemonic(a->text()) == title)) {
            entry = a;
            break;
        }
    if (!entry)
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(entry).center());
    for (int i = 0; i < 100 && !qobject_cast<QMenu *>(QApplication::activePopupWidget()); ++i)
        QTest::qWait(1);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

bool chooseIn(QMenu *menu, const QString &item)
{
    for (QAction *a : menu->actions())
        if (a->isVisible() && withoutMnemonic(a->text()) == item) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            settle();
            return true;
        }
    return false;
}

}

void saveFromTheMenu(QWidget *window)
{
    QMenu *menu = openMenu(window, QString());
    QVERIFY(menu);
    QVERIFY(chooseIn(menu, QStringLiteral("Save")));
}

QStringList shownMenuItems(QWidget *window, const QString &menu)
{
    QMenu *open = openMenu(window, menu);
    if (!open)
        return {};
    QStringList items;
    for (QAction *a : open->actions())
        if (a->isVisible() && !a->isSeparator())
            items << withoutMnemonic(a->text());
    open->close();
    settle();
    return items;
}

bool chooseFromTheMenu(QWidget *window, const QString &menu, const QString &item)
{
    QMenu *open = openMenu(window, menu);
    if (!open)
        return false;
    if (chooseIn(open, item))
        return true;
    open->close();
    settle();
    return false;
}

void chooseInCombo(QComboBox *combo, const QString &text)
{
    const int at = combo->findText(text);
    QVERIFY2(at >= 0, qPrintable(combo->objectName() + QStringLiteral(" offers no ") + text));
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    // Down or up to the entry, then Enter, in the list that dropped down.
    const int from = list->currentIndex().isValid() ? list->currentIndex().row() : combo->currentIndex();
    for (int r = from; r != at; r += at > r ? 1 : -1)
        QTest::keyClick(list, at > r ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    QVERIFY(!list->isVisible());
    QCOMPARE(combo->currentIndex(), at);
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
