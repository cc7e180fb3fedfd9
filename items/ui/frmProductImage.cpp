/*
 * Shows one pixmap in a scroll area, at its own size or stretched to the visible area. setPicture,
 * the check box, showing and resizing all end in redraw, which rebuilds the label from the
 * unscaled m_picture. The window's place is read from the user settings on show and written back
 * in done, which the closing paths here reach through reject.
 */
#include "items/ui/frmProductImage.h"

#include "core/Twips.h"
#include "platform/UserStore.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Text that is not a whole number, such as "abc", fails toInt and gives def instead of the 0 that
// toInt returns.
int stored(const char *key, int def)
{
    bool ok = false;
    const int v = UserStore::GetSetting(UserStore::SettingsSection, QString::fromLatin1(key), QString::number(def)).toInt(&ok);
    return ok ? v : def;
}
}

frmProductImage::frmProductImage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProductImage"));
    setWindowTitle(QString());
    chkStretch = new QCheckBox(QStringLiteral("&Stretch"), this);
    chkStretch->setObjectName(QStringLiteral("chkStretch"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->installEventFilter(this);
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::Box);
    m_area->setWidget(Image1);
    // The scroll area must not size the label itself: redraw does that, and a label larger than
    // the viewport is what brings up the scroll bars.
    m_area->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Twips::toPixels(40), Twips::toPixels(40), Twips::toPixels(40), Twips::toPixels(40));
    layout->addWidget(chkStretch);
    layout->addWidget(m_area, 1);
    connect(chkStretch, &QCheckBox::toggled, this, [this] { redraw(); });
}

void frmProductImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    redraw();
}

void frmProductImage::showEvent(QShowEvent *event)
{
    setGeometry(Twips::toPixels(stored("ProductImageLeft", 2000)), Twips::toPixels(stored("ProductImageTop", 2000)),
                Twips::toPixels(stored("ProductImageWidth", 6500)), Twips::toPixels(stored("ProductImageHeight", 5500)));
    QDialog::showEvent(event);
    redraw();
}

void frmProductImage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    redraw();
}

void frmProductImage::redraw()
{
    const bool stretch = chkStretch->isChecked();
    // Set before the viewport is measured below: hiding the bars can enlarge the viewport, and the
    // stretched picture has to fill that size.
    m_area->setHorizontalScrollBarPolicy(stretch ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(stretch ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (m_picture.isNull()) {
        Image1->clear();
        Image1->resize(m_area->viewport()->size());
        return;
    }
    if (stretch) {
        const QSize target = m_area->viewport()->size();
        // Both sides follow the viewport, so a 400x200 picture in a 300x300 viewport is distorted
        // to 300x300.
        Image1->setPixmap(m_picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        Image1->resize(target);
    } else {
        Image1->setPixmap(m_picture);
        Image1->resize(m_picture.size());
    }
}

// Keys the focused check box uses itself, such as Space, do not arrive here and toggle the stretch
// instead.
void frmProductImage::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event);
    reject();
}

bool frmProductImage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmProductImage::done(int result)
{
    // A minimized window leaves the placement saved earlier as it is. geometry() excludes the
    // frame, as setGeometry in showEvent does, so the two match.
    if (!isMinimized()) {
        const QRect g = geometry();
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductImageLeft"), QString::number(Twips::fromPixels(g.left())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductImageTop"), QString::number(Twips::fromPixels(g.top())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductImageWidth"), QString::number(Twips::fromPixels(g.width())));
        UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("ProductImageHeight"), QString::number(Twips::fromPixels(g.height())));
    }
    QDialog::done(result);
}

#include "moc_frmProductImage.cpp"
