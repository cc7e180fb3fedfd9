/*
 * Builds the import dialog by hand and opens the QuickBooks session as the last step of
 * construction. The Import button calls QbImportRun::run on the interface thread, and the run
 * reports back through hooks that move the bar, show a response, let window events through and
 * read the stop flag. Two flags hold this together: m_importing turns a request to close into a
 * request to stop, and m_stop carries that request to the run. When the run returns or throws, its
 * result is shown and the dialog closes. The session lasts until the close event or the
 * destructor.
 */
#include "accounting/ui/frmImportQB.h"

#include "accounting/ImportRun.h"
#include "accounting/modQuickBooks.h"
#include "core/ui/Calendar.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Restores the pointer however the import ends.
class BusyPointer
{
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override pointers on a stack, so each set needs exactly one restore; a copy would
    // restore a second time.
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

}

frmImportQB::frmImportQB(const QString &regim, QWidget *parent) : QDialog(parent), pbRegim(regim)
{
    setObjectName(QStringLiteral("frmImportQB"));
    setWindowTitle(QStringLiteral("Import from QuickBooks"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xE0, 0xC0));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    // The dialog follows its layout's size hint, so it grows and shrinks by itself as the date
    // frame, the response text and the bar are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(420);
    // Room for two lines plus the margin of 4 above and below: with a line height of 16 that is 40
    // pixels.
    Label1->setMinimumHeight(Label1->fontMetrics().height() * 2 + 8);
    Label1->setMargin(4);
    Label1->setAutoFillBackground(true);
    QPalette white = Label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label1->setPalette(white);
    layout->addWidget(Label1);

    frameDate = new QFrame(this);
    frameDate->setObjectName(QStringLiteral("frameDate"));
    frameDate->setFrameShape(QFrame::StyledPanel);
    auto *dates = new QGridLayout(frameDate);
    Option1[0] = new QRadioButton(QStringLiteral("&All transactions"), frameDate);
    Option1[0]->setObjectName(QStringLiteral("Option1_0"));
    Option1[1] = new QRadioButton(QStringLiteral("&From date"), frameDate);
    Option1[1]->setObjectName(QStringLiteral("Option1_1"));
    txtDateFrom = new QLineEdit(frameDate);
    txtDateFrom->setObjectName(QStringLiteral("txtDateFrom"));
    txtDateTo = new QLineEdit(frameDate);
    txtDateTo->setObjectName(QStringLiteral("txtDateTo"));
    // Ten characters is the length of yyyy-mm-dd. The boxes take any text; the run gets it trimmed
    // but otherwise as typed.
    for (QLineEdit *box : {txtDateFrom, txtDateTo}) {
        box->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        box->setMaxLength(10);
    }
    Label5 = new QLabel(QStringLiteral("to:"), frameDate);
    Label5->setObjectName(QStringLiteral("Label5"));
    Command1 = new QToolButton(frameDate);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QToolButton(frameDate);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QToolButton *b : {Command1, Command2}) {
        b->setText(QStringLiteral("…"));
        b->setToolTip(QStringLiteral("Choose the date"));
    }
    dates->addWidget(Option1[0], 0, 0, 1, 5);
    dates->addWidget(Option1[1], 1, 0, 1, 5);
    dates->addWidget(txtDateFrom, 2, 0);
    dates->addWidget(Command1, 2, 1);
    dates->addWidget(Label5, 2, 2);
    dates->addWidget(txtDateTo, 2, 3);
    dates->addWidget(Command2, 2, 4);
    frameDate->hide();
    layout->addWidget(frameDate);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setMinimumSize(420, 160);
    Text1->hide();
    layout->addWidget(Text1);

    PrBar = new QFrame(this);
    PrBar->setObjectName(QStringLiteral("PrBar"));
    PrBar->setFrameShape(QFrame::Box);
    PrBar->setFixedHeight(20);
    PrBar->setMinimumWidth(420);
    // The fill is a child of PrBar outside any layout, so its size is set by hand. It starts at
    // width 0, inset one pixel on each side, hence the "- 2" wherever its size is worked out.
    PrBarUk = new QFrame(PrBar);
    PrBarUk->setObjectName(QStringLiteral("PrBarUk"));
    PrBarUk->setAutoFillBackground(true);
    QPalette fill = PrBarUk->palette();
    fill.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x80));
    PrBarUk->setPalette(fill);
    PrBarUk->setGeometry(1, 1, 0, 18);
    PrBar->hide();
    layout->addWidget(PrBar);

    auto *buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("&Import"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->hide();
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(cmdStop);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    setTabOrder(Option1[0], Option1[1]);
    setTabOrder(Option1[1], txtDateFrom);
    setTabOrder(txtDateFrom, Command1);
    setTabOrder(Command1, txtDateTo);
    setTabOrder(txtDateTo, Command2);
    setTabOrder(Command2, OKButton);
    setTabOrder(OKButton, cmdStop);
    setTabOrder(cmdStop, CancelButton);

    connect(OKButton, &QPushButton::clicked, this, &frmImportQB::OKButton_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmImportQB::cmdStop_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmImportQB::CancelButton_Click);
    // Switching the choice toggles both buttons, so the slot runs twice; it reads the present
    // state each time and gets the same result.
    connect(Option1[0], &QRadioButton::toggled, this, &frmImportQB::Option1_Click);
    connect(Option1[1], &QRadioButton::toggled, this, &frmImportQB::Option1_Click);
    connect(Command1, &QToolButton::clicked, this, &frmImportQB::Command1_Click);
    connect(Command2, &QToolButton::clicked, this, &frmImportQB::Command2_Click);

    // Must stay last: it fills Label1, may disable OKButton and sets the date controls, so these
    // have to exist and be connected.
    Form_Load();
}

// Covers a dialog destroyed without a close event. After a normal close this is a second call, and
// it also comes after a failed start, so EndQuickBooksSession has to accept both.
frmImportQB::~frmImportQB()
{
    modQuickBooks::EndQuickBooksSession();
}

// A session that does not open and one that throws end alike: a message, Import disabled, and the
// dialog still there to be cancelled.
void frmImportQB::Form_Load()
{
    try {
        bool open = false;
        {
            // The inner block ends before the message box, so the user meets the box with the
            // normal pointer.
            BusyPointer busy;
            open = modQuickBooks::StartQuickBooksSession();
            if (open)
                Label1->setText(QbImportRun::sessionCaption(pbRegim, modQuickBooks::GetCountryEdition(),
                                                            modQuickBooks::GetCompanyFileName()));
        }
        if (!open) {
            Dialogs::MsgBox(QStringLiteral("You should run QuickBooks!"));
            OKButton->setEnabled(false);
        }
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        OKButton->setEnabled(false);
    }
    if (QbImportRun::isDocumentMode(pbRegim)) {
        frameDate->show();
        Option1[0]->setChecked(true);
        Option1_Click();
    }
}

void frmImportQB::Option1_Click()
{
    const bool range = Option1[1]->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(txtDateFrom), static_cast<QWidget *>(txtDateTo),
                       static_cast<QWidget *>(Command1), static_cast<QWidget *>(Command2)})
        w->setEnabled(range);
}

// Opens the calendar on the date in the box, or on today when the text is empty or no real date,
// such as 2024-02-30. The box changes only if the picker's flag is set afterwards.
void frmImportQB::pickDate(QLineEdit *box)
{
    Calendar picker(this);
    const QDate typed = QDate::fromString(box->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    picker.setTekDate(typed.isValid() ? typed : QDate::currentDate());
    // Just under the box, shifted left by a third of the calendar's width: 80 pixels for a width
    // of 240.
    const QPoint below = box->mapToGlobal(QPoint(-picker.sizeHint().width() / 3, box->height()));
    picker.move(below);
    picker.exec();
    if (picker.flag)
        box->setText(picker.TekDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void frmImportQB::Command1_Click()
{
    pickDate(txtDateFrom);
}

void frmImportQB::Command2_Click()
{
    pickDate(txtDateTo);
}

void frmImportQB::widenBar(qsizetype total)
{
    // A negative step means it is not yet worked out for this walk; the first call fixes it in
    // whole pixels. With a bar 420 wide and 100 records, 418 / 100 gives 4, so the fill ends at
    // 400. A total of 0 gives step 0 and avoids the division, and the minimum below keeps extra
    // steps inside the frame.
    if (m_step < 0)
        m_step = total > 0 ? int((PrBar->width() - 2) / total) : 0;
    PrBarUk->resize(std::min(PrBarUk->width() + m_step, PrBar->width() - 2), PrBar->height() - 2);
}

void frmImportQB::OKButton_Click()
{
    // The run lets window events through, so this slot could be entered again while it is working.
    if (m_importing || !OKButton->isEnabled())
        return;
    m_importing = true;
    m_stop = false;
    PrBar->raise();
    PrBarUk->resize(0, PrBar->height() - 2);
    OKButton->hide();
    cmdStop->show();
    cmdStop->setFocus();
    CancelButton->setEnabled(false);
    frameDate->setEnabled(false);

    QbImportRun::Hooks hooks;
    // Clears the step so that the next widenBar call works it out from the new total. The bar
    // stays hidden if Stop was pressed before the walk began.
    hooks.walkBegins = [this] {
        PrBar->setVisible(!m_stop);
        m_step = -1;
        PrBarUk->resize(0, PrBar->height() - 2);
    };
    hooks.step = [this](qsizetype total) { widenBar(total); };
    // Without this the click on Stop would wait until the run was over, and m_stop could not
    // change in time.
    hooks.yield = [] { QCoreApplication::processEvents(); };
    hooks.stopRequested = [this] { return m_stop; };
    hooks.showResponse = [this](const QString &response) {
        Text1->setPlainText(response);
        Text1->show();
    };
    QbImportRun::DateChoice dates;
    // Outside the document modes neither button is checked, so this asks for all transactions.
    dates.allTransactions = !Option1[1]->isChecked();
    dates.from = txtDateFrom->text().trimmed();
    dates.to = txtDateTo->text().trimmed();

    QString message;
    QString failure;
    {
        BusyPointer busy;
        // Lets the swapped buttons be drawn before the run takes over the thread.
        QCoreApplication::processEvents();
        try {
            const QbImportRun::Outcome out = QbImportRun::run(pbRegim, dates, hooks);
            message = out.message;
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    // Shown after the busy pointer is gone. Only one text can be set, since a run that throws
    // never hands over its message.
    if (!failure.isEmpty())
        Dialogs::MsgBox(failure);
    else if (!message.isEmpty())
        Dialogs::MsgBox(message);
    // Cleared before closing, because reject() and closeEvent() take the flag to mean a run is
    // still going.
    m_importing = false;
    accept();
}

// Only raises the flag; the run sees it when it next asks stopRequested. Import comes back
// disabled, so no new run can start while this one winds down.
void frmImportQB::cmdStop_Click()
{
    m_stop = true;
    PrBar->hide();
    cmdStop->hide();
    OKButton->show();
    OKButton->setEnabled(false);
}

void frmImportQB::CancelButton_Click()
{
    // Unlike Escape, Cancel does not stop a run: without this check, reject() would turn the call
    // into a stop.
    if (m_importing)
        return;
    reject();
}

void frmImportQB::reject()
{
    // Escape while an import runs stops it; the dialog closes when the walk ends.
    if (m_importing) {
        cmdStop_Click();
        return;
    }
    QDialog::reject();
}

void frmImportQB::closeEvent(QCloseEvent *event)
{
    if (m_importing) {
        cmdStop_Click();
        // Keeps the window open while the run still uses its widgets; OKButton_Click closes it
        // once the run returns.
        event->ignore();
        return;
    }
    modQuickBooks::EndQuickBooksSession();
    QDialog::closeEvent(event);
}

#include "moc_frmImportQB.cpp"
