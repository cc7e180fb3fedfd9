/*
 * Walks the child controls of a window and puts the user font from the Module1 settings on them.
 * Both entry points share forEachControl, which descends only into widgets that isContainer
 * recognises, so a composite control such as a grid is visited as one piece and its header is
 * handled separately. ApplyFontSettings sets face, size and text style and restores horizontal
 * placement; ApplyFormFont changes nothing but the face.
 */
#include "core/ui/FontSettings.h"

#include "core/AppState.h"
#include "core/Twips.h"

#include <QAbstractSpinBox>
#include <QDockWidget>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBox>

#include <functional>

namespace {

// Widgets that only hold other controls; everything else is one control, whose
// inner parts (a grid's headers, a spin box's editor) follow its font.
bool isContainer(const QWidget *w)
{
    // Compared by exact class, because many single controls derive from QFrame too: a QLabel must
    // not count as a container. The casts further down accept subclasses as well.
    const QMetaObject *mo = w->metaObject();
    if (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject)
        return true;
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w)
        || qobject_cast<const QStackedWidget *>(w) || qobject_cast<const QScrollArea *>(w)
        || qobject_cast<const QSplitter *>(w) || qobject_cast<const QToolBox *>(w)
        || qobject_cast<const QDockWidget *>(w);
}

// Visits the controls of a window in creation order; containers are visited
// and then entered.
void forEachControl(QWidget *parent, const std::function<void(QWidget *)> &visit)
{
    // The loop runs over a copy of the list, so a visit that makes the parent gain a child does
    // not upset it.
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        // Child windows such as dialogs are skipped together with everything inside them.
        if (!w || w->isWindow())
            continue;
        visit(w);
        if (isContainer(w))
            forEachControl(w, visit);
    }
}

bool isTextBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w);
}

bool sizeApplies(float size)
{
    return size > 7 && size < 30;
}

void setFace(QFont &font)
{
    // An empty name keeps the face the control was designed with.
    if (!Module1::FontName.isEmpty())
        font.setFamilies({Module1::FontName});
}

void setTextColor(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, colorFromStored(Module1::FontForeColor));
    w->setPalette(pal);
}

}

namespace Module1 {

void ApplyFontSettings(QWidget *window)
{
    if (!window)
        return;
    // The window's own face is not touched: only its controls take the user font.
    if (FontSize > 30)
        FontSize = 8;

    forEachControl(window, [](QWidget *w) {
        // Noted before the font changes, since a control may resize itself to fit the new one.
        const int left = w->x();
        const int width = w->width();

        QFont font = w->font();
        setFace(font);
        if (sizeApplies(FontSize))
            font.setPointSizeF(FontSize);
        if (isTextBox(w)) {
            font.setBold(FontBold);
            font.setItalic(FontItalic);
            setTextColor(w);
        }
        w->setFont(font);

        if (auto *grid = qobject_cast<QTableView *>(w)) {
            setTextColor(grid);
            QHeaderView *header = grid->horizontalHeader();
            // Read after the grid got its font, so the header starts from what it inherited and
            // only then turns bold.
            QFont head = header->font();
            setFace(head);
            head.setBold(true);
            if (sizeApplies(FontSize))
                head.setPointSizeF(FontSize);
            header->setFont(head);
        }

        // Only x and width are put back; the y position and height keep whatever the new font led
        // to.
        if (w->x() != left || w->width() != width)
            w->setGeometry(left, w->y(), width, w->height());
    });
}

void ApplyFormFont(QWidget *window)
{
    if (!window)
        return;
    forEachControl(window, [](QWidget *w) {
        // Starting from the control's present font keeps its size, weight and slant, such as the
        // small button size set in Calendar.
        QFont font = w->font();
        setFace(font);
        w->setFont(font);
        if (auto *grid = qobject_cast<QTableView *>(w)) {
            QHeaderView *header = grid->horizontalHeader();
            QFont head = header->font();
            setFace(head);
            header->setFont(head);
        }
    });
}

}
