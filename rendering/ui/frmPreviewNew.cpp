/*
 * Shows laid-out pages in a window and sends the same pages to the printer, a PDF, a JPEG, an HTML
 * page or e-mail. A caller sets the members and then calls StartUp, which lays the pages out and
 * places the window; the first show event sizes and paints the page. The window is itself the page
 * lists and page state, so painting, printing and exports read what the last layOut left. A label
 * sheet is the exception: it is drawn afresh from its source. Lengths are in twips, 1440 to the
 * inch, and become pixels only at the widgets.
 */
#include "rendering/ui/frmPreviewNew.h"

#include "core/AppState.h"
#include "core/FileRoutines.h"
#include "core/TextRoutines.h"
#include "core/Twips.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/UserStore.h"
#include "rendering/PagePainting.h"
#include "rendering/PdfExport.h"
#include "rendering/PreviewNavigation.h"
#include "rendering/ui/PreviewCommands.h"
#include "rendering/ui/frmLabelPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QHash>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Rendering {

namespace {

// The kind of the pages as the user calls it, for the window's caption.
QString kindCaption(const QString &kind)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("Order"), QStringLiteral("Sales Order")},
        {QStringLiteral("SaleReceipt"), QStringLiteral("Sales Receipt")},
        {QStringLiteral("POrder"), QStringLiteral("Purchase Order")},
        {QStringLiteral("Receiver"), QStringLiteral("Item Receipt")},
        {QStringLiteral("Payment"), QStringLiteral("Customer Payment")},
        {QStringLiteral("PaymentVen"), QStringLiteral("Vendor Payment")},
        {QStringLiteral("WorkOrder"), QStringLiteral("Work Order")},
        {QStringLiteral("CustomerRMA"), QStringLiteral("RMA")},
        {QStringLiteral("VendorRMA"), QStringLiteral("Vendor RMA")},
        {QStringLiteral("Customer"), QStringLiteral("Customer Statement")},
        {QStringLiteral("Vendor"), QStringLiteral("Vendor Statement")},
        {QStringLiteral("Product"), QStringLiteral("Item Labels")},
        {QStringLiteral("CustomerLabel"), QStringLiteral("Customer Labels")},
        {QStringLiteral("VendorLabel"), QStringLiteral("Vendor Labels")},
        {QStringLiteral("Label"), QStringLiteral("Labels")},
    };
    // A kind missing from the table is shown under its own name, so a new kind works without an
    // entry.
    return captions.value(kind, kind);
}


QString kestrovaIni()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

// Busy pointer for the length of a command.
struct BusyCursor
{
    // Qt keeps override pointers on a stack; the destructor pops the one pushed here, also when an
    // exception leaves the block.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4,
// unlike std::lround.
int cint(double v)
{
    return int(std::nearbyint(v));
}

}

// A null image is allowed and leaves a white surface; closeEvent uses that to let the page image
// go.
void PreviewSurface::setImage(QImage image)
{
    m_image = std::move(image);
    update();
}

// Draws the image unscaled from the top left corner. Zooming therefore means rendering a new image
// and resizing this widget, which RefreshPage does together.
void PreviewSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

// One hook for the whole program, shared by the windows. While it is empty the e-mail button stays
// disabled.
std::function<void(const QString &, const QList<qint32> &, const QString &, const QString &)> &frmPreviewNew::emailDocument()
{
    static std::function<void(const QString &, const QList<qint32> &, const QString &, const QString &)> hook;
    return hook;
}

// Tells for a kind whether it can be e-mailed. StartUp takes an empty hook as yes for whatever
// kind is shown.
std::function<bool(const QString &)> &frmPreviewNew::emailServes()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

frmPreviewNew::HtmlExporter &frmPreviewNew::htmlExporter()
{
    static HtmlExporter exporter;
    return exporter;
}

frmPreviewNew::frmPreviewNew(QWidget *parent)
    : QDialog(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("frmPreviewNew"));
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // The value 2 means landscape and any other value portrait, the same code that
    // printerOrientation returns.
    m_printer->setPageOrientation(defaultPrinterSettings().orientation == 2 ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    m_printer->setDuplex(defaultPrinterSettings().duplex == 1 ? QPrinter::DuplexNone : QPrinter::DuplexAuto);
    // Gives the printable area in twips for an orientation: 8 by 10.5 inches becomes 11520 by
    // 15120. It also turns the printer to that orientation, which is why printNow sets the
    // orientation again after a layout.
    printerPage = [this](int orientation) {
        m_printer->setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
        const QRectF r = m_printer->pageLayout().paintRect(QPageLayout::Inch);
        return QSizeF(r.width() * 1440, r.height() * 1440);
    };
    // Item labels ask for the label print options once per window: a later
    // layout (another printer page) keeps the answers.
    labelPrintOptions = [this, answer = std::make_shared<std::optional<bool>>()] {
        if (!answer->has_value())
            *answer = frmLabelPrint::ask(parentWidget());
        return answer->value();
    };
    buildWindow();
    resize(Twips::toPixels(defaultWidthTwips), Twips::toPixels(defaultHeightTwips));
}

frmPreviewNew::~frmPreviewNew() = default;

void frmPreviewNew::buildWindow()
{
    // QDialog would otherwise make these buttons react to Enter. Enter belongs to the page and
    // zoom boxes, which eventFilter serves.
    auto button = [this](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    picControl = new QWidget(this);
    picControl->setObjectName(QStringLiteral("picControl"));
    auto *strip = new QHBoxLayout(picControl);
    strip->setContentsMargins(6, 4, 6, 4);
    cmdPrint = button(picControl, QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    cmdPrintOptions = button(picControl, QStringLiteral("cmdPrintOptions"), QStringLiteral("Print &Options"));
    cmdPdf = button(picControl, QStringLiteral("cmdPdf"), QStringLiteral("pdf"));
    cmdExport = button(picControl, QStringLiteral("cmdExport"), QStringLiteral("&Save As jpg"));
    cmdEmail = button(picControl, QStringLiteral("cmdEmail"), QStringLiteral("&E-mail"));
    cmdClose = button(picControl, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    txtPage = new QLineEdit(picControl);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setFixedWidth(80);
    txtPage->setAlignment(Qt::AlignCenter);
    const char *arrows[4] = {"<<", "<", ">", ">>"};
    // The index is the command: cmdNavigate_Click reads 0 as first, 1 as previous, 2 as next and 3
    // as last page.
    for (int i = 0; i < 4; ++i) {
        cmdNavigate[i] = button(picControl, QStringLiteral("cmdNavigate%1").arg(i), QString::fromLatin1(arrows[i]));
        cmdNavigate[i]->setFixedWidth(36);
        connect(cmdNavigate[i], &QPushButton::clicked, this, [this, i] { cmdNavigate_Click(i); });
    }
    auto *zoomLabel = new QLabel(QStringLiteral("&Zoom"), picControl);
    cboZoom = new QComboBox(picControl);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->setEditable(true);
    // A typed zoom is used but not added to the list.
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    cboZoom->addItems({QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("125"), QStringLiteral("100"),
                       QStringLiteral("75"), QStringLiteral("50"), QStringLiteral("25"), QStringLiteral("Fit Width"),
                       QStringLiteral("Fit Height"), QStringLiteral("Fit Page")});
    // Index 3 is the entry 100; reordering the list above would change the starting choice.
    cboZoom->setCurrentIndex(3);
    cboZoom->setMinimumContentsLength(9);
    zoomLabel->setBuddy(cboZoom);
    strip->addWidget(cmdPrint);
    strip->addWidget(cmdPrintOptions);
    strip->addWidget(cmdPdf);
    strip->addWidget(cmdExport);
    strip->addWidget(cmdEmail);
    strip->addSpacing(12);
    strip->addWidget(cmdNavigate[0]);
    strip->addWidget(cmdNavigate[1]);
    strip->addWidget(txtPage);
    strip->addWidget(cmdNavigate[2]);
    strip->addWidget(cmdNavigate[3]);
    strip->addSpacing(12);
    strip->addWidget(zoomLabel);
    strip->addWidget(cboZoom);
    strip->addStretch(1);
    strip->addWidget(cmdClose);

    picCont = new QWidget(this);
    picCont->setObjectName(QStringLiteral("picCont"));
    picCont->setAutoFillBackground(true);
    QPalette pal = picCont->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    picCont->setPalette(pal);
    // A child of picCont, so the page is clipped to it, and scrolling is just moving this widget
    // inside its parent.
    picDoc = new PreviewSurface(picCont);
    picDoc->setObjectName(QStringLiteral("picDoc"));
    vs = new QScrollBar(Qt::Vertical, picCont);
    vs->setObjectName(QStringLiteral("vs"));
    hs = new QScrollBar(Qt::Horizontal, picCont);
    hs->setObjectName(QStringLiteral("hs"));
    cmdDummy = button(picCont, QStringLiteral("cmdDummy"), QStringLiteral("//"));
    cmdDummy->setFocusPolicy(Qt::NoFocus);
    // The corner where the scroll bars meet: it runs nothing.
    cmdDummy->setEnabled(false);
    picCmd = new QWidget(picCont);
    picCmd->setObjectName(QStringLiteral("picCmd"));
    picCmd->setAutoFillBackground(true);
    auto *status = new QHBoxLayout(picCmd);
    status->setContentsMargins(4, 0, 4, 0);
    lblRecord = new QLabel(QStringLiteral("Record:"), picCmd);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    lblPageSize = new QLabel(picCmd);
    lblPageSize->setObjectName(QStringLiteral("lblPageSize"));
    status->addWidget(lblRecord);
    status->addWidget(lblPageSize, 1);

    // The print options panel, over the page.
    frmPrintOptions = new QFrame(picCont);
    frmPrintOptions->setObjectName(QStringLiteral("frmPrintOptions"));
    frmPrintOptions->setFrameShape(QFrame::StyledPanel);
    frmPrintOptions->setAutoFillBackground(true);
    auto *grid = new QGridLayout(frmPrintOptions);
    auto *title = new QLabel(QStringLiteral("<b>Print Options</b>"), frmPrintOptions);
    grid->addWidget(title, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Orientation"), frmPrintOptions), 1, 0);
    Option1[0] = new QRadioButton(QStringLiteral("P&ortrait"), frmPrintOptions);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1] = new QRadioButton(QStringLiteral("&Landscape"), frmPrintOptions);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    grid->addWidget(Option1[0], 1, 1, 1, 2);
    grid->addWidget(Option1[1], 2, 1, 1, 2);
    // Adds one row of label, edit and unit, and returns the edit. The buddy link lets the letter
    // marked with & in the caption move the focus to the edit.
    auto marginRow = [&](int row, const QString &caption, const QString &name) {
        auto *edit = new QLineEdit(frmPrintOptions);
        edit->setObjectName(name);
        edit->setFixedWidth(60);
        auto *label = new QLabel(caption, frmPrintOptions);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("mm"), frmPrintOptions), row, 2);
        return edit;
    };
    txtTop = marginRow(3, QStringLiteral("&Top margin"), QStringLiteral("txtTop"));
    txtLeft = marginRow(4, QStringLiteral("L&eft margin"), QStringLiteral("txtLeft"));
    txtBottom = marginRow(5, QStringLiteral("&Bottom margin"), QStringLiteral("txtBottom"));
    txtRight = marginRow(6, QStringLiteral("&Right margin"), QStringLiteral("txtRight"));
    chkWholeDoc = new QCheckBox(QStringLiteral("&Fill whole page"), frmPrintOptions);
    chkWholeDoc->setObjectName(QStringLiteral("chkWholeDoc"));
    grid->addWidget(chkWholeDoc, 7, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    OKButton = button(frmPrintOptions, QStringLiteral("OKButton"), QStringLiteral("OK"));
    CancelButton = button(frmPrintOptions, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 8, 0, 1, 3);
    frmPrintOptions->hide();

    connect(cmdPrint, &QPushButton::clicked, this, &frmPreviewNew::cmdPrint_Click);
    connect(cmdPrintOptions, &QPushButton::clicked, this, &frmPreviewNew::cmdPrintOptions_Click);
    connect(cmdPdf, &QPushButton::clicked, this, &frmPreviewNew::cmdPdf_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmPreviewNew::cmdExport_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &frmPreviewNew::cmdEmail_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(OKButton, &QPushButton::clicked, this, &frmPreviewNew::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmPreviewNew::CancelButton_Click);
    // The activated signal comes from a choice by the user, including picking the same entry
    // again. Setting the text from code, as cboZoom_Enter does, does not start another zoom.
    connect(cboZoom, &QComboBox::activated, this, [this] { cboZoom_Click(); });
    connect(hs, &QScrollBar::valueChanged, this, &frmPreviewNew::hs_Change);
    connect(vs, &QScrollBar::valueChanged, this, &frmPreviewNew::vs_Change);
    // The filter sees Enter in the two text boxes, the resizing of picCont and the wheel over the
    // page area; eventFilter tells them apart by the watched object.
    cboZoom->lineEdit()->installEventFilter(this);
    txtPage->installEventFilter(this);
    picCont->installEventFilter(this);
    picDoc->installEventFilter(this);

    setTabOrder(cmdPrint, cmdPrintOptions);
    setTabOrder(cmdPrintOptions, cmdPdf);
    setTabOrder(cmdPdf, cmdExport);
    setTabOrder(cmdExport, cmdEmail);
    setTabOrder(cmdEmail, cmdNavigate[0]);
    setTabOrder(cmdNavigate[0], cmdNavigate[1]);
    setTabOrder(cmdNavigate[1], txtPage);
    setTabOrder(txtPage, cmdNavigate[2]);
    setTabOrder(cmdNavigate[2], cmdNavigate[3]);
    setTabOrder(cmdNavigate[3], cboZoom);
    setTabOrder(cboZoom, cmdClose);

    // A first state from the hook alone; StartUp decides again once the kind and EmailVisible are
    // known.
    cmdEmail->setEnabled(bool(emailDocument()));
    cmdEmail->setToolTip(QStringLiteral("Send the document by e-mail"));
}

bool frmPreviewNew::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true for a handled Enter keeps the key from travelling on to the dialog. Enter in
    // other watched widgets passes through.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == txtPage) {
                txtPage_Enter();
                return true;
            }
            if (cboZoom && watched == cboZoom->lineEdit()) {
                cboZoom_Enter();
                return true;
            }
        }
    }
    // Does not return, so picCont also gets its resize event in the normal way.
    if (watched == picCont && event->type() == QEvent::Resize)
        Form_Resize();
    // The wheel scrolls the page as its scroll bars do: up and down, or
    // sideways with Shift or a sideways wheel.
    if ((watched == picCont || watched == picDoc) && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A wheel that reports movement only on the x axis counts as sideways even without Shift.
        const bool sideways = (wheel->modifiers() & Qt::ShiftModifier)
            || (wheel->angleDelta().y() == 0 && wheel->angleDelta().x() != 0);
        QScrollBar *bar = sideways ? hs : vs;
        if (bar->isEnabled()) {
            // Some systems report a wheel turned with Shift on the x axis, so the axis that holds
            // a value is taken.
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            // One notch is 120 units: with a single step of 10 the bar moves 120 * 3 * 10 / 120 =
            // 30, which is 300 twips of page. Turning down gives a negative delta and so a larger
            // bar value.
            bar->setValue(bar->value() - delta * 3 * bar->singleStep() / 120);
        }
        // Taken even when the bar is disabled, so the wheel does nothing else over a page that
        // fits.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The one entry to a layout, used by StartUp and relayout. An override replaces Form_Load
// completely and must fill the page lists, sizes and count itself.
void frmPreviewNew::layOut()
{
    if (layoutOverride)
        layoutOverride(*this);
    else
        Form_Load();
}

// To be called once the members are set and before the window is shown. The layout runs first
// because the steps after it read the page size, page count and visibility flags that it may set.
void frmPreviewNew::StartUp()
{
    layOut();
    const QString kind = pbRegim;
    // Reads one stored number, for kind Order and key Top from PreviewOrderTop. A missing or
    // non-numeric value gives nullopt, which is distinct from a stored 0.
    auto stored = [&](const QString &key) {
        bool ok = false;
        const int v = UserStore::GetSetting(UserStore::SettingsSection, QStringLiteral("Preview%1%2").arg(kind, key))
                          .toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto top = stored(QStringLiteral("Top")), left = stored(QStringLiteral("Left"));
    const auto width = stored(QStringLiteral("Width")), height = stored(QStringLiteral("Height"));
    // Both sizes must be present and positive for the stored place to count; a missing left or top
    // is then taken as 0.
    if (width && height && *width > 0 && *height > 0) {
        QRect r(Twips::toPixels(left.value_or(0)), Twips::toPixels(top.value_or(0)), Twips::toPixels(*width),
                Twips::toPixels(*height));
        // Kept on a screen that is there now.
        const QScreen *screen = QGuiApplication::screenAt(r.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect avail = screen->availableGeometry();
            // Shrinks the window to the screen first, then centres it if its middle lies outside
            // the free area. A window that only hangs over an edge keeps its place.
            r.setSize(r.size().boundedTo(avail.size()));
            if (!avail.contains(r.center()))
                r.moveCenter(avail.center());
        }
        setGeometry(r);
    } else {
        placeByDefault();
    }
    // One button serves both exports; cmdExport_Click tests the same htmlExport flag.
    if (htmlExport) {
        cmdExport->setText(QStringLiteral("&Export to html"));
        cmdExport->setToolTip(QStringLiteral("Save the document as an HTML page"));
        cmdExport->setVisible(HtmlExportVisible);
        cmdExport->setEnabled(bool(htmlExporter()));
    } else {
        cmdExport->setVisible(JpegExportVisible);
    }
    // A preview whose pages have no document to send (a report, labels)
    // offers no e-mail, whatever its export.
    cmdEmail->setVisible(EmailVisible);
    // Needs a document to send, an installed sender and, when the kind test is installed, its
    // consent for this kind.
    cmdEmail->setEnabled(EmailVisible && bool(emailDocument()) && (!emailServes() || emailServes()(pbRegim)));
    // Wide enough for every button of the tool strip at its full caption.
    picControl->layout()->activate();
    if (const int need = picControl->sizeHint().width(); this->width() < need)
        resize(need, this->height());
    setWindowTitle(QStringLiteral("Preview - %1").arg(kindCaption(kind)));
    // Arms the first show event, which does the sizing and painting. Paths that print without
    // showing clear it again.
    FirstActivation = true;
    UpdateNavigationButtons();
    ShowPageSize();
    ShowPageCounter();
    // Last, because printing needs the finished layout.
    if (pbPrint && pbFastPrint)
        fastPrintOnce();
}

void frmPreviewNew::fastPrintOnce()
{
    // Every page on the current printer, never shown; a later layout of the
    // same window (new print options) prints nothing again.
    FirstActivation = false;
    if (povt != 5)
        printNow(false);
    // Marks the run as done whether or not printNow succeeded, so a failed print is not tried
    // again here. Clearing the pages afterwards leaves pbPrinted for the caller to read.
    povt = 5;
    Form_Unload();
}

// Looks for a visible top-level window named frmMain, then falls back to the window of the parent.
// The result is null when there is neither, and callers must allow for that.
QWidget *frmPreviewNew::mainWindow() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
            return w;
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void frmPreviewNew::placeByDefault()
{
    // 10,000 x 8,000 twips at the main window's top, 500 twips right of its
    // left edge; wider when the tool strip needs it; kept on the screen.
    QRect r(0, 0, Twips::toPixels(defaultWidthTwips), Twips::toPixels(defaultHeightTwips));
    const QWidget *main = mainWindow();
    const QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    // Without a main window or parent the preview is centred on the primary screen.
    if (main)
        r.moveTopLeft(main->frameGeometry().topLeft() + QPoint(Twips::toPixels(500), 0));
    else if (screen)
        r.moveCenter(screen->availableGeometry().center());
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // The size is limited before the position: only a rectangle no larger than the free area
        // can be moved fully inside it.
        r.setSize(r.size().boundedTo(avail.size()));
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.bottom() > avail.bottom())
            r.moveBottom(avail.bottom());
        // The left and top edges are corrected last, so they win and the title bar stays within
        // reach.
        r.moveTopLeft(QPoint(std::max(r.left(), avail.left()), std::max(r.top(), avail.top())));
    }
    setGeometry(r);
}

// ---- arrangement -------------------------------------------------------------

void frmPreviewNew::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A minimized window keeps its last arrangement instead of being laid out for a size nobody
    // sees.
    if (isMinimized())
        return;
    const int strip = picControl->sizeHint().height();
    picControl->setGeometry(0, 0, width(), strip);
    // Resizing picCont sends it a resize event, and through eventFilter that runs Form_Resize for
    // what lies inside it.
    picCont->setGeometry(0, strip, width(), height() - strip);
}

void frmPreviewNew::Form_Resize()
{
    if (isMinimized())
        return;
    const int cw = picCont->width(), ch = picCont->height();
    const int bw = vs->sizeHint().width(), bh = hs->sizeHint().height();
    // A third of the width, at most 260 pixels: 600 pixels give 200, 900 pixels give 260. The
    // horizontal bar takes what remains up to the corner.
    const int statusWidth = std::min(260, std::max(0, cw / 3));
    vs->setGeometry(cw - bw, 0, bw, ch - bh);
    hs->setGeometry(statusWidth, ch - bh, std::max(0, cw - bw - statusWidth), bh);
    cmdDummy->setGeometry(cw - bw, ch - bh, bw, bh);
    picCmd->setGeometry(0, ch - bh, statusWidth, bh);
    // Follows the placing of the bars because it measures their width and height.
    ArrangeScrollBars();
}

// Decides for each direction whether the page scrolls or is centred, and returns the view to the
// start of the page. The bars count in tens of twips, so a value of 100 stands for 1000 twips.
void frmPreviewNew::ArrangeScrollBars()
{
    const double cw = Twips::fromPixels(picCont->width()), ch = Twips::fromPixels(picCont->height());
    const double bw = Twips::fromPixels(vs->width()), bh = Twips::fromPixels(hs->height());
    const double sw = PageWidth * ZoomFactor, sh = PageHeight * ZoomFactor;
    // Changing a range or value would otherwise call hs_Change and vs_Change, which would
    // overwrite the positions worked out here; a centred page would jump to its margin.
    const QSignalBlocker hb(hs), vb(vs);
    if (sw > cw - bw) {
        m_surfaceLeft = LeftMargin;
        hs->setEnabled(true);
        // A page 12240 twips wide in a view of 9000 gives (12240 - 9000) / 10 = 324 steps. The
        // lower bound of 0 covers a page that is narrower than the view but reaches under the
        // vertical bar.
        hs->setRange(0, std::max(0, cint((sw - cw) / 10)));
        hs->setSingleStep(10);
        hs->setPageStep(std::max(1, cint(cw / 10)));
    } else {
        // Centred in the space left of the vertical bar, which keeps its room even when it is
        // disabled.
        m_surfaceLeft = (cw - sw - bw) / 2;
        hs->setEnabled(false);
        hs->setRange(0, 0);
    }
    if (sh > ch) {
        m_surfaceTop = TopMargin;
        vs->setEnabled(true);
        vs->setRange(0, std::max(0, cint((sh - ch) / 10)));
        vs->setSingleStep(10);
        vs->setPageStep(std::max(1, cint(ch / 10)));
    } else {
        m_surfaceTop = (ch - sh - bh) / 2;
        vs->setEnabled(false);
        vs->setRange(0, 0);
    }
    hs->setValue(0);
    vs->setValue(0);
    placeSurface();
}

void frmPreviewNew::placeSurface()
{
    picDoc->move(Twips::toPixels(m_surfaceLeft), Twips::toPixels(m_surfaceTop));
    // Keeps the page below its siblings, so that the scroll bars and the print options panel stay
    // on top of it.
    picDoc->lower();
}

// The two ends get an extra strip of background beside the page. With a page of 12240, a view of
// 9000, a margin of 700 and a bar of 255 twips, the maximum 324 gives -3240 - 700 - 255 = -4195.
// The right edge of the page then lies at 8045, which is 700 short of the bar at 8745.
void frmPreviewNew::hs_Change(int value)
{
    if (value == 0)
        m_surfaceLeft = LeftMargin;
    else if (value == hs->maximum())
        m_surfaceLeft = -10.0 * value - LeftMargin - Twips::fromPixels(vs->width());
    else
        m_surfaceLeft = -10.0 * value;
    placeSurface();
}

// Works as hs_Change does, with the top margin and the height of the horizontal bar. Testing 0
// first matters when the range is empty and 0 is also the maximum.
void frmPreviewNew::vs_Change(int value)
{
    if (value == 0)
        m_surfaceTop = TopMargin;
    else if (value == vs->maximum())
        m_surfaceTop = -10.0 * value - TopMargin - Twips::fromPixels(hs->height());
    else
        m_surfaceTop = -10.0 * value;
    placeSurface();
}

// ---- zoom and pages --------------------------------------------------------------

double frmPreviewNew::FitWidthZoom() const
{
    return PreviewNavigation::FitWidthZoom(Twips::fromPixels(picCont->width()), Twips::fromPixels(vs->width()),
                                           LeftMargin, PageWidth);
}

double frmPreviewNew::FitHeightZoom() const
{
    return PreviewNavigation::FitHeightZoom(Twips::fromPixels(picCont->height()), Twips::fromPixels(hs->height()),
                                            TopMargin, PageHeight);
}

double frmPreviewNew::FitPageZoom() const
{
    // The smaller of the two factors is the one at which both width and height fit.
    return std::min(FitWidthZoom(), FitHeightZoom());
}

void frmPreviewNew::cboZoom_Click()
{
    // The three fitting factors are worked out at each choice because they depend on the current
    // window and page size.
    const PreviewNavigation::Fits fits{FitWidthZoom(), FitHeightZoom(), FitPageZoom()};
    // A choice that gives no positive factor keeps the old zoom; the page is redrawn all the same.
    if (const auto z = PreviewNavigation::ZoomFromChoice(cboZoom->currentText(), fits); z && *z > 0)
        ZoomFactor = float(*z);
    RefreshPage();
}

void frmPreviewNew::cboZoom_Enter()
{
    QString shown;
    const auto z = PreviewNavigation::ZoomFromTyped(cboZoom->currentText(), &shown);
    // An entry that gives no zoom changes nothing, and the text stays for the user to correct.
    if (!z)
        return;
    ZoomFactor = float(*z);
    cboZoom->setEditText(shown);
    RefreshPage();
}

// Brings the surface in line with the page size and zoom, then paints the current page. The order
// matters: the surface is sized, then placed, then painted, and it stays hidden meanwhile so that
// no half-arranged page shows.
void frmPreviewNew::RefreshPage()
{
    picDoc->hide();
    picDoc->resize(std::max(1, Twips::toPixels(PageWidth * ZoomFactor)),
                   std::max(1, Twips::toPixels(PageHeight * ZoomFactor)));
    ArrangeScrollBars();
    // Printing with the dialog starts here, on the first activation. printNow can come back to
    // this method through relayout; clearing FirstActivation first, and m_printing during the run,
    // keep that from starting a second print.
    if (pbPrint && !pbFastPrint && !m_printing && FirstActivation) {
        FirstActivation = false;
        printNow(true);
        close();
        // The window is closing, so there is no page left to paint.
        return;
    }
    PaintPage(CurrentPage);
    picDoc->show();
}

// Serves the screen and the JPEG export alike, so the saved picture has the zoom shown. The window
// is passed twice because it is both the page lists and the page state.
QImage frmPreviewNew::renderPage(qint32 page)
{
    if (fixedLayout)
        return RenderFixedPageImage(*this, *this, page, ZoomFactor, Module1::FontCharset, Twips::perPixel);
    return RenderPageImage(*this, *this, page, ZoomFactor, Twips::perPixel);
}

// Renders the page and hands the image to the surface, without changing CurrentPage or the
// navigation buttons. The label sheet branch draws straight from the source, with no page lists
// involved.
void frmPreviewNew::PaintPage(qint32 page)
{
    if (labelSheetSource) {
        // Twips to pixels: at 15 twips per pixel and zoom 1, a width of 12240 gives 816. The
        // minimum of 1 keeps the image valid at a tiny zoom.
        const int w = std::max(1, int(std::lround(PageWidth * ZoomFactor / Twips::perPixel)));
        const int h = std::max(1, int(std::lround(PageHeight * ZoomFactor / Twips::perPixel)));
        QImage image(w, h, QImage::Format_RGB32);
        // Twips per inch over twips per pixel is dots per inch, and an inch is 0.0254 metre: 96
        // dots per inch become 3780 per metre.
        const int dotsPerMetre = int(std::lround(1440.0 / Twips::perPixel / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The source is asked again at this draw, so the sheet may have a different number of
        // pages than before; the counter shown below uses the new number.
        PageCount = DrawLabelPage(painter, labelSheetSource(), qint32(PageHeight), 2, page, ZoomFactor).pageCount;
        // The painter must let go of the image before the image is moved away.
        painter.end();
        picDoc->setImage(std::move(image));
        ShowPageCounter();
        return;
    }
    picDoc->setImage(renderPage(page));
    ShowPageCounter();
}

void frmPreviewNew::ShowPageCounter()
{
    txtPage->setText(PreviewNavigation::PageCounterText(CurrentPage, PageCount));
}

void frmPreviewNew::UpdateNavigationButtons()
{
    // With no pages, page 1 counts as both first and last, and the four buttons are disabled.
    const bool last = CurrentPage >= PageCount;
    const bool first = CurrentPage <= 1;
    cmdNavigate[0]->setEnabled(!first);
    cmdNavigate[1]->setEnabled(!first);
    cmdNavigate[2]->setEnabled(!last);
    cmdNavigate[3]->setEnabled(!last);
}

void frmPreviewNew::ShowPageSize()
{
    lblRecord->setText(QStringLiteral("Record:"));
    lblPageSize->setText(PreviewNavigation::PageSizeText(PageWidth, PageHeight));
}

// Keeps the page between 1 and PageCount, and at 1 when there are no pages. With 5 pages, next on
// page 5 stays on 5.
void frmPreviewNew::cmdNavigate_Click(int index)
{
    switch (index) {
    case 0: CurrentPage = 1; break;
    case 1: CurrentPage = std::max(1, CurrentPage - 1); break;
    case 2: CurrentPage = std::min(std::max(1, PageCount), CurrentPage + 1); break;
    default: CurrentPage = std::max(1, PageCount); break;
    }
    UpdateNavigationButtons();
    PaintPage(CurrentPage);
}

void frmPreviewNew::txtPage_Enter()
{
    if (const auto page = PreviewNavigation::PageFromEntry(txtPage->text(), PageCount)) {
        CurrentPage = *page;
        UpdateNavigationButtons();
        PaintPage(CurrentPage);
    } else {
        // An entry that is no usable page is replaced by the counter of the page still shown.
        ShowPageCounter();
    }
}

// ---- activation and closing ---------------------------------------------------------

void frmPreviewNew::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows of the same window find the flag cleared and keep page, zoom and scroll
    // position.
    if (!FirstActivation)
        return;
    // The bars need their real size before RefreshPage can decide what scrolls.
    Form_Resize();
    RefreshPage();
    // Cleared after RefreshPage, which reads it to decide whether to print with the dialog.
    FirstActivation = false;
    if (pbPrintWithoutPreview && !pbPrint)
        QTimer::singleShot(0, this, [this] {
            printNow(false);
            close();
        });
}

// Drops the laid-out pages. Whatever needs them again must go through layOut first, as relayout
// does.
void frmPreviewNew::Form_Unload()
{
    Clear();
}

void frmPreviewNew::closeEvent(QCloseEvent *event)
{
    // A minimized window has no useful place to store, and without a kind there is no name to
    // store it under.
    if (!isMinimized() && !pbRegim.isEmpty()) {
        const QRect g = geometry();
        // Writes the names StartUp reads, in twips, so the two must change together.
        auto store = [&](const QString &key, int pixels) {
            UserStore::SaveSetting(UserStore::SettingsSection, QStringLiteral("Preview%1%2").arg(pbRegim, key),
                                   QString::number(Twips::fromPixels(pixels)));
        };
        store(QStringLiteral("Top"), g.top());
        store(QStringLiteral("Left"), g.left());
        store(QStringLiteral("Width"), g.width());
        store(QStringLiteral("Height"), g.height());
    }
    Form_Unload();
    picDoc->setImage({});
    QDialog::closeEvent(event);
}

// Lays the same documents out again after the paper, orientation or margins have changed. It goes
// back to page 1 because the old page may no longer exist.
void frmPreviewNew::relayout()
{
    Form_Unload();
    layOut();
    CurrentPage = 1;
    UpdateNavigationButtons();
    ShowPageSize();
    RefreshPage();
}

// ---- printing --------------------------------------------------------------------

int frmPreviewNew::printerOrientation() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

double frmPreviewNew::printableHeightTwips() const
{
    // The height inside the printer's own margins, not that of the paper: 10.5 inches give 15120
    // twips.
    return m_printer->pageLayout().paintRect(QPageLayout::Inch).height() * 1440;
}

// Sends one job with the pages first to last, both included. It takes the printer as set up and
// shows no message; a printer that does not open ends in an exception that printNow reports.
void frmPreviewNew::PrintPages(qint32 first, qint32 last)
{
    if (labelSheetSource) {
        PrintLabelSheet(*m_printer, labelSheetSource(), first, last);
        ++m_printJobs;
        return;
    }
    QPainter painter;
    if (!painter.begin(m_printer.get()))
        throw std::runtime_error("The printer cannot be opened.");
    ++m_printJobs;
    // Built once for the run, up to the last page needed, and used for each page of the loop.
    const PageIndexes index(*this, last);
    for (qint32 page = first; page <= last; ++page) {
        // Opening the painter already starts the first sheet. A new page is therefore asked for
        // only between pages, which avoids a blank sheet at either end.
        if (page > first)
            m_printer->newPage();
        if (fixedLayout)
            PagePainter(painter, 1.0).PaintFixedPage(*this, page, Module1::FontCharset);
        else
            PagePainter(painter, 1.0).PaintPage(*this, index, page);
    }
    // Ends the document, so that the printer gets the job complete.
    painter.end();
}

void frmPreviewNew::cmdPrint_Click()
{
    printNow(true);
}

// For a caller that never shows the window, so the show event cannot start the print. As in
// fastPrintOnce, povt keeps a second call from printing again.
void frmPreviewNew::PrintWithoutPreview()
{
    FirstActivation = false;
    if (povt != 5)
        printNow(false);
    povt = 5;
    Form_Unload();
}

// Prints in four steps: settle the choice of pages and copies, lay out again if the printer's page
// no longer matches, send the jobs, and report errors. The flag m_printing stays set for the whole
// run so that a new layout does not start another print.
void frmPreviewNew::printNow(bool withDialog)
{
    m_printing = true;
    ZoomFactor = 1;
    PrintChoice start;
    start.from = 1;
    start.to = std::max(1, PageCount);
    PrintChoice choice = start;
    // Without a dialog this choice stands: it is already confirmed and covers the document from
    // page 1 to the end.
    choice.confirmed = true;
    if (withDialog) {
        // When set, printDialog answers in place of the system dialog and gets the default choice
        // to start from.
        if (printDialog) {
            choice = printDialog(*m_printer, start);
        } else {
            // Clears the range and copies left on the printer by an earlier run, which the dialog
            // would otherwise offer again.
            m_printer->setFromTo(0, 0);
            m_printer->setCopyCount(1);
            QPrintDialog dialog(m_printer.get(), this);
            dialog.setWindowTitle(QStringLiteral("Print"));
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            // The dialog needs a valid range, so an empty document is offered as page 1 to 1.
            dialog.setMinMax(1, std::max(1, PageCount));
            choice.confirmed = dialog.exec() == QDialog::Accepted;
            choice.range = m_printer->printRange() == QPrinter::PageRange;
            choice.from = m_printer->fromPage();
            choice.to = m_printer->toPage();
            choice.copies = m_printer->copyCount();
        }
    }
    if (!choice.confirmed) {
        // Cancelling must clear the flag too, or RefreshPage would keep treating a print as
        // running.
        m_printing = false;
        return;
    }
    try {
        PrintRules::PageRange pages = PrintRules::PagesToPrint(PageCount, choice.range, choice.from, choice.to);
        // The user may have picked another printer or orientation in the dialog. The pages no
        // longer fit when they are taller than the printable area, with half a twip allowed for
        // rounding, or were laid out for the other orientation. Label sheets are left out because
        // they are placed from the edge of the paper.
        if (!labelSheetSource
            && (PageHeight > printableHeightTwips() + 0.5 || prOrientation != printerOrientation())) {
            modINI::WriteIniValue(kestrovaIni(), QStringLiteral("Printer"), QStringLiteral("Orientation"),
                                  QString::number(printerOrientation()));
            // Remembered before the new layout, since a layout that calls printerPage turns the
            // printer.
            const int keep = printerOrientation();
            relayout();
            // The layout asked the printer for its page: leave it as chosen.
            m_printer->setPageOrientation(keep == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
            // The new layout may have more or fewer pages, so the range is worked out again from
            // the same choice.
            pages = PrintRules::PagesToPrint(PageCount, choice.range, choice.from, choice.to);
        }
        // The painter draws the chosen pages itself: the printer gets no range.
        m_printer->setPrintRange(QPrinter::AllPages);
        m_printer->setFromTo(0, 0);
        if (labelSheetSource) {
            // A label sheet: the copies in one job.
            m_printer->setCopyCount(1);
            if (choice.copies > 0) {
                // The copies go in as a number to one call, so the job counter rises by one
                // however many there are.
                PrintLabelSheet(*m_printer, labelSheetSource(), pages.first, pages.last, choice.copies);
                ++m_printJobs;
            }
            pbPrinted = choice.copies > 0;
        } else if (layoutOverride) {
            // Fixed layouts: one print job per copy, each of one copy; no
            // copies asked for, nothing printed.
            m_printer->setCopyCount(1);
            // Three copies make three calls, and so three jobs in the counter.
            for (int copy = 0; copy < choice.copies; ++copy)
                PrintPages(pages.first, pages.last);
            pbPrinted = choice.copies > 0;
        } else {
            // One job; the printer makes the copies (at least one).
            m_printer->setCopyCount(choice.copies > 0 ? choice.copies : 1);
            PrintPages(pages.first, pages.last);
            pbPrinted = true;
        }
    } catch (const std::exception &e) {
        // Errors from the new layout and from opening the printer both end here; control then goes
        // on to the lines that reset the zoom and the flag.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("Preview Print"));
    }
    ZoomFactor = 1;
    m_printing = false;
}

// ---- print options -----------------------------------------------------------------

void frmPreviewNew::cmdPrintOptions_Click()
{
    // The button works as a switch: a second click closes the panel without applying anything.
    if (frmPrintOptions->isVisible()) {
        frmPrintOptions->hide();
        return;
    }
    // The fields are filled from the values in force at each opening, so edits dropped with Cancel
    // do not come back.
    Option1[printerOrientation() == 2 ? 1 : 0]->setChecked(true);
    txtTop->setText(QString::number(PrintRules::MarginMillimetres(TopMargin)));
    txtLeft->setText(QString::number(PrintRules::MarginMillimetres(LeftMargin)));
    txtBottom->setText(QString::number(PrintRules::MarginMillimetres(BottomMargin)));
    txtRight->setText(QString::number(PrintRules::MarginMillimetres(rightMarginTwips())));
    chkWholeDoc->setChecked(WholeDoc);
    frmPrintOptions->adjustSize();
    frmPrintOptions->move(12, 12);
    frmPrintOptions->show();
    frmPrintOptions->raise();
    Option1[printerOrientation() == 2 ? 1 : 0]->setFocus();
}

// Derives the right margin, for display in the options panel, from what is left beside the
// content. With a head band, a page of 12240, a left margin of 700 and a band of 10840 give 12240
// - 700 - 10840 = 700.
double frmPreviewNew::rightMarginTwips() const
{
    if (HeadWidth > 0)
        return PageWidth - LeftMargin - HeadWidth;
    // No head band (labels): the right edge of what the pages hold.
    double right = 0;
    // Raises the running maximum by the right edges in one set of lists. Elements whose page
    // number is 0 or less are passed over.
    const auto reach = [&right](const PageLists &lists) {
        for (const PageText &t : lists.PageTexts)
            if (t.Page > 0)
                right = std::max(right, double(t.Left) + t.Width);
        // Both ends are compared because the first point of a shape may lie to the right of the
        // second.
        for (const PageShape &sh : lists.PageShapes)
            if (sh.Page > 0)
                right = std::max({right, double(sh.X1), double(sh.X2)});
        for (const PagePicture &p : lists.PagePictures)
            if (p.Page > 0)
                right = std::max(right, double(p.Left) + p.Width);
        for (const PageBarcode &b : lists.PageBarcodes)
            if (b.Page > 0)
                right = std::max(right, double(b.Left) + b.Width);
    };
    // With a source the elements are fetched page by page into a scratch list, so the whole
    // document has to be walked to find the widest page.
    if (Source) {
        PageLists scratch;
        for (qint32 page = 1; page <= PageCount; ++page)
            reach(ElementsOf(page, scratch));
    } else {
        reach(*this);
    }
    // Nothing was found on the pages, so all the width beside the left margin counts as free.
    if (right <= 0)
        return PageWidth - LeftMargin;
    // Content that runs past the paper gives 0, not a negative margin.
    return std::max(0.0, PageWidth - right);
}

void frmPreviewNew::OKButton_Click()
{
    // The printer is turned before the settings are written, because the orientation stored below
    // is read back from it.
    m_printer->setPageOrientation(Option1[1]->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    TopMargin = PrintRules::MarginTwips(txtTop->text(), TopMargin);
    LeftMargin = PrintRules::MarginTwips(txtLeft->text(), LeftMargin);
    BottomMargin = PrintRules::MarginTwips(txtBottom->text(), BottomMargin);
    WholeDoc = chkWholeDoc->isChecked();
    const QString ini = kestrovaIni();
    const QString section = QStringLiteral("Printer");
    bool ok = modINI::WriteIniValue(ini, section, QStringLiteral("TopMargin"), QString::number(TopMargin));
    // The call stands before && ok on purpose: a failed write does not keep the later values from
    // being written, while ok still remembers the failure.
    ok = modINI::WriteIniValue(ini, section, QStringLiteral("LeftMargin"), QString::number(LeftMargin)) && ok;
    ok = modINI::WriteIniValue(ini, section, QStringLiteral("BottomMargin"), QString::number(BottomMargin)) && ok;
    ok = modINI::WriteIniValue(ini, section, QStringLiteral("WholeDoc"),
                               WholeDoc ? QStringLiteral("True") : QStringLiteral("False")) && ok;
    ok = modINI::WriteIniValue(ini, section, QStringLiteral("Orientation"), QString::number(printerOrientation())) && ok;
    frmPrintOptions->hide();
    if (!ok)
        Dialogs::MsgBox(QStringLiteral("The print options cannot be written to %1.").arg(ini), Dialogs::Critical,
                        QStringLiteral("Preview settings"));
    // Runs after the values are stored, so a layout that reads them gets the new ones. It also
    // runs when the file could not be written; the margins set above then still hold in this
    // window.
    relayout();
}

void frmPreviewNew::CancelButton_Click()
{
    frmPrintOptions->hide();
}

// ---- exports --------------------------------------------------------------------------

QString frmPreviewNew::suggestedName() const
{
    // Joins kind and document number: Order and 1001 give Order1001, to which the exports add
    // their extension.
    return Module1::MakeSafeFileName(pbRegim + DocNumberText);
}

void frmPreviewNew::cmdPdf_Click()
{
    PdfExport pdf;
    // The work copy Defaut.pdf and the pictures' TempImage.jpg go to the
    // program folder (the per-user data folder when the program's own
    // folder cannot be written), not among the user's files.
    pdf.workFolder = ProgramFolder::path();
    const QString metrics = ProgramFolder::shippedFile(QStringLiteral("Helvetica.afm"));
    // The font folder is the one where the shipped metrics file is found; without that file it is
    // passed on empty.
    pdf.fontFolder = metrics.isEmpty() ? QString() : QFileInfo(metrics).absolutePath();
    pdf.title = templateFile;
    pdf.landscape = pdfLandscape;
    pdf.origin = pdfOrigin;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        // The export asks for the file name through this function, in the middle of its work. The
        // busy pointer is lifted while the user chooses and put back afterwards, so that
        // BusyCursor still has one to remove at the end.
        ok = pdf.Export(*this, PageCount, [this] {
            QApplication::restoreOverrideCursor();
            const QString name = Dialogs::GetSaveFileName(QStringLiteral("Save document as pdf file"),
                                                          QStringLiteral("PDF Files (*.pdf)"),
                                                          ProgramFolder::file(suggestedName() + QStringLiteral(".pdf")));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return name;
        }, &error);
    }
    // Outside the block above, so the message appears with the normal pointer.
    if (!ok)
        Dialogs::MsgBox(error, Dialogs::Critical, QStringLiteral("Preview pdf"));
}

// The JPEG holds only the page being shown, at the current zoom; the HTML branch covers the
// documents of PrintKeys.
void frmPreviewNew::cmdExport_Click()
{
    if (htmlExport) {
        cmdExportHtml_Click();
        return;
    }
    QString name = Dialogs::GetSaveFileName(QStringLiteral("Save document as jpg file"),
                                            QStringLiteral("Image JPG Files (*.jpg)"),
                                            ProgramFolder::file(suggestedName() + QStringLiteral(".jpg")));
    if (name.isEmpty())
        return;
    // An extension typed by the user is kept: scan becomes scan.jpg, but scan.jpeg stays as it is.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    QString error;
    {
        BusyCursor busy;
        // Lets the file dialog disappear and the window repaint before the rendering blocks the
        // event loop.
        QApplication::processEvents();
        const QImage page = renderPage(CurrentPage);
        SaveImageAsJpeg(page, name, &error);
    }
    // Success is told by the error text staying empty.
    if (!error.isEmpty())
        Dialogs::MsgBox(error);
}

// The documents of the fixed layout as one HTML page, built from the database
// (not from the page lists), saved where the user chooses.
void frmPreviewNew::cmdExportHtml_Click()
{
    const HtmlExporter &exporter = htmlExporter();
    if (!exporter)
        return;
    // Only the two statement kinds cover a period; for other kinds the dates are passed on empty.
    const bool statement = pbRegim == QLatin1String("Customer") || pbRegim == QLatin1String("Vendor");
    try {
        QString page;
        {
            BusyCursor busy;
            page = exporter.page(pbRegim, QList<qint32>(PrintKeys.begin(), PrintKeys.end()),
                              statement ? pbDateFrom : QString(), statement ? pbDateTo : QString());
        }
        // A page with fewer than two characters besides surrounding blanks counts as nothing to
        // save, and the user is not asked for a name.
        if (page.trimmed().size() < 2)
            return;
        // A document number may hold "/" or other characters a file name
        // cannot: the suggestion is made safe as the other exports make it.
        QString name = Dialogs::GetSaveFileName(QStringLiteral("Save document as html file"),
                                                QStringLiteral("HTML Files (*.htm)"),
                                                ProgramFolder::file(suggestedName() + QStringLiteral(".htm")));
        if (name.isEmpty())
            return;
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".htm");
        QString error;
        bool written = false;
        {
            BusyCursor busy;
            written = exporter.write(name, page, &error);
        }
        // The exporter's own reason is preferred; the general text stands in when it gives none.
        if (!written)
            Dialogs::MsgBox(error.isEmpty() ? QStringLiteral("The file %1 cannot be written.").arg(name) : error);
    } catch (const std::exception &e) {
        // Leaving the block has already removed the busy pointer, so the message shows with the
        // normal one.
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
    }
}

void frmPreviewNew::cmdEmail_Click()
{
    if (!emailDocument())
        return;
    const bool statement = pbRegim == QLatin1String("Customer") || pbRegim == QLatin1String("Vendor");
    // Hands over the kind and the keys rather than the pages, with the dates under the same rule
    // as the HTML export.
    emailDocument()(pbRegim, QList<qint32>(PrintKeys.begin(), PrintKeys.end()), statement ? pbDateFrom : QString(),
                    statement ? pbDateTo : QString());
}

}

#include "moc_frmPreviewNew.cpp"
