/*
 * Lets the user export the selected documents to QuickBooks and shows the log and progress of the
 * run. The constructor builds the window and loads the record set, the session, the accounts and
 * the saved choices. The export button passes these to QbExportRun::run in a Frame, whose
 * callbacks let the run drive the dialog and poll for a stop. Closing during a run only asks it to
 * stop; the dialog closes afterwards, ending the session and saving the choices once.
 */
#include "accounting/ui/frmExport.h"

#include "accounting/modQuickBooks.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const QString Section = QStringLiteral("ExportQB");

// Override cursors form a stack, so each set needs exactly one restore. The destructor does it on
// every way out of the block, including an exception, and copying is barred because a copy would
// restore twice.
class ExportBusyPointer
{
public:
    ExportBusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ExportBusyPointer() { QApplication::restoreOverrideCursor(); }
    ExportBusyPointer(const ExportBusyPointer &) = delete;
    ExportBusyPointer &operator=(const ExportBusyPointer &) = delete;
};

QComboBox *accountBox(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // The user may type an account that is not in the list; the text is used but not added as an
    // entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(28);
    box->setMaxVisibleItems(20);
    return box;
}

}

frmExport::frmExport(const QString &regim, const SqlCondition &condition, QWidget *parent)
    : QDialog(parent), pbRegim(regim), pbSQLstring(condition)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(460);
    Label1->setMinimumHeight(Label1->fontMetrics().height() * 2 + 8);
    Label1->setMargin(4);
    Label1->setFrameShape(QFrame::StyledPanel);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Label1);

    auto *edition = new QHBoxLayout;
    Label5 = new QLabel(QStringLiteral("QuickBooks &Edition"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    cmbQBedition = new QComboBox(this);
    cmbQBedition->setObjectName(QStringLiteral("cmbQBedition"));
    Label5->setBuddy(cmbQBedition);
    edition->addWidget(Label5);
    edition->addWidget(cmbQBedition, 1);
    layout->addLayout(edition);

    Frame1 = new QGroupBox(QStringLiteral("Accounts for indefinited items"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *accounts = new QGridLayout(Frame1);
    Label2 = new QLabel(QStringLiteral("&Income Account"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmbAccount = accountBox("cmbAccount", Frame1);
    Label3 = new QLabel(QStringLiteral("C&OGS Account"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    cmbCOGSAccount = accountBox("cmbCOGSAccount", Frame1);
    Label4 = new QLabel(QStringLiteral("&Asset Account"), Frame1);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmbAssetAccount = accountBox("cmbAssetAccount", Frame1);
    Label2->setBuddy(cmbAccount);
    Label3->setBuddy(cmbCOGSAccount);
    Label4->setBuddy(cmbAssetAccount);
    accounts->addWidget(Label2, 0, 0);
    accounts->addWidget(cmbAccount, 0, 1);
    accounts->addWidget(Label3, 1, 0);
    accounts->addWidget(cmbCOGSAccount, 1, 1);
    accounts->addWidget(Label4, 2, 0);
    accounts->addWidget(cmbAssetAccount, 2, 1);
    accounts->setColumnStretch(1, 1);
    // Hidden until Form_Load finds that this kind exports items, the one case in which the
    // accounts are offered.
    Frame1->hide();
    layout->addWidget(Frame1);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setMinimumSize(460, 180);
    layout->addWidget(Text1, 1);

    PrBar = new QFrame(this);
    PrBar->setObjectName(QStringLiteral("PrBar"));
    PrBar->setFrameShape(QFrame::Box);
    PrBar->setFixedHeight(20);
    PrBarUk = new QFrame(PrBar);
    PrBarUk->setObjectName(QStringLiteral("PrBarUk"));
    PrBarUk->setAutoFillBackground(true);
    QPalette fill = PrBarUk->palette();
    fill.setColor(QPalette::Window, QColor(0x30, 0x60, 0xC0));
    PrBarUk->setPalette(fill);
    // The fill starts at width 0, one pixel inside the frame, and is 18 high in a bar of 20.
    PrBarUk->setGeometry(1, 1, 0, 18);
    // The bar keeps its place in the layout when hidden, so the window does not jump.
    QSizePolicy keep = PrBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PrBar->setSizePolicy(keep);
    PrBar->hide();
    layout->addWidget(PrBar);

    auto *buttons = new QHBoxLayout;
    cmdExport = new QPushButton(QStringLiteral("&Export"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setDefault(true);
    cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    cmdStop->hide();
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdStop);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    setTabOrder(cmbQBedition, cmbAccount);
    setTabOrder(cmbAccount, cmbCOGSAccount);
    setTabOrder(cmbCOGSAccount, cmbAssetAccount);
    setTabOrder(cmbAssetAccount, Text1);
    setTabOrder(Text1, cmdExport);
    setTabOrder(cmdExport, cmdStop);
    setTabOrder(cmdStop, cmdClose);

    connect(cmdExport, &QPushButton::clicked, this, &frmExport::cmdExport_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmExport::cmdStop_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmExport::cmdClose_Click);

    // Loading comes last because it fills the widgets made above. Its message boxes can therefore
    // appear before the dialog is shown.
    Form_Load();
}

frmExport::~frmExport()
{
    // Covers a dialog destroyed without being closed through done. After a normal close the flag
    // in Form_Unload makes this call do nothing.
    Form_Unload();
}

QString frmExport::settingsFile()
{
    return ProgramFolder::file(QStringLiteral("Kestrova.ini"));
}

void frmExport::Form_Load()
{
    cmbQBedition->addItem(QStringLiteral("QuickBooks Pro"), 1);
    cmbQBedition->addItem(QStringLiteral("QuickBooks Premier"), 2);
    cmbQBedition->addItem(QStringLiteral("QuickBooks Simple Start"), 3);

    // The export sends approved documents only: a filter on the status cannot be honoured.
    if (QbExportRun::testsStatus(pbSQLstring)) {
        Dialogs::MsgBox(QbExportRun::statusRefusal(), Dialogs::OkOnly, QString());
        cmdExport->setEnabled(false);
        // Leaves before the record set is opened and before m_loaded is set, so closing this
        // dialog does not write the settings.
        return;
    }

    try {
        const QbExportRun::Selection selection = QbExportRun::selectionFor(pbRegim, pbSQLstring);
        m_documents = ado::Recordset::create();
        m_documents->Open(selection.sql, Module1::RequireConnection(), ado::adOpenStatic, ado::adLockReadOnly,
                          selection.params);
        m_count = m_documents->EOF_() ? 0 : m_documents->RecordCount();

        // Declared outside the block so that the wait pointer is gone before the message about a
        // missing session appears.
        bool session = false;
        {
            ExportBusyPointer busy;
            session = modQuickBooks::StartQuickBooksSession();
            if (session)
                Label1->setText(QStringLiteral("Export %1 records to Quick Books-%2, company-%3")
                                    .arg(m_count)
                                    .arg(modQuickBooks::GetCountryEdition(), modQuickBooks::GetCompanyFileName()));
        }
        if (!session) {
            Dialogs::MsgBox(QStringLiteral("You should run QuickBooks!"), Dialogs::Information,
                            QStringLiteral("frmExport load"));
            // Every request would fail: nothing can be exported without the package.
            cmdExport->setEnabled(false);
            Label1->setText(QStringLiteral("%1 records selected; QuickBooks is not running.").arg(m_count));
        }

        if (QbExportRun::exportsItems(pbRegim)) {
            Frame1->show();
            if (session) {
                ExportBusyPointer busy;
                modQuickBooks::LoadAccounts();
            }
            for (const auto &account : modQuickBooks::colAccounts)
                for (QComboBox *box : {cmbAccount, cmbCOGSAccount, cmbAssetAccount})
                    box->addItem(account->FullName);
        }

        // The saved accounts are set after the lists are filled, because adding the first entry to
        // an empty combo box also puts it in the edit field. An account that was not saved gives
        // an empty field.
        const QString ini = settingsFile();
        cmbAccount->setEditText(modINI::ReadIniValue(ini, Section, QStringLiteral("Account1"), QString()));
        cmbCOGSAccount->setEditText(modINI::ReadIniValue(ini, Section, QStringLiteral("Account2"), QString()));
        cmbAssetAccount->setEditText(modINI::ReadIniValue(ini, Section, QStringLiteral("Account3"), QString()));
        bool number = false;
        // The file holds the position in the list, not the edition number: 1 is Premier, whose
        // item data is 2. Text such as "abc", or a position such as 7, falls back to 0.
        int position = modINI::ReadIniValue(ini, Section, QStringLiteral("QBedition"), QStringLiteral("0"))
                           .trimmed()
                           .toInt(&number);
        if (!number || position < 0 || position >= cmbQBedition->count())
            position = 0;
        cmbQBedition->setCurrentIndex(position);
        // Set as the last step, so an exception anywhere above leaves it false and the settings
        // file stays as it was.
        m_loaded = true;
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QString());
        cmdExport->setEnabled(false);
    }
}

void frmExport::Form_Unload()
{
    // Both done and the destructor come here; the flag lets the session end and the choices be
    // saved just once.
    if (m_unloaded)
        return;
    m_unloaded = true;
    modQuickBooks::EndQuickBooksSession();
    m_documents.reset();
    // Only choices that were read are written back: a dialog that loaded
    // nothing must not blank the saved accounts.
    if (!m_loaded)
        return;
    const QString ini = settingsFile();
    // The writes are chained, so the first one that fails skips the rest and leads to the message
    // below.
    const bool written = modINI::WriteIniValue(ini, Section, QStringLiteral("Account1"), cmbAccount->currentText())
        && modINI::WriteIniValue(ini, Section, QStringLiteral("Account2"), cmbCOGSAccount->currentText())
        && modINI::WriteIniValue(ini, Section, QStringLiteral("Account3"), cmbAssetAccount->currentText())
        && modINI::WriteIniValue(ini, Section, QStringLiteral("QBedition"), QString::number(cmbQBedition->currentIndex()));
    if (!written)
        Dialogs::MsgBox(QStringLiteral("The accounts and the edition could not be written to ") + ini
                            + QStringLiteral("; they are not kept for the next export."),
                        Dialogs::Exclamation, QStringLiteral("Export"));
}

void frmExport::prependLog(const QString &line)
{
    // The newest line goes on top, where it can be seen without scrolling.
    const QString old = Text1->toPlainText();
    Text1->setPlainText(old.isEmpty() ? line : line + QLatin1Char('\n') + old);
}

void frmExport::cmdExport_Click()
{
    // cmdStop_Click shows the export button again while the run is still winding down, so
    // m_running is needed to keep a second run from starting inside the first.
    if (m_running || !cmdExport->isEnabled() || cmdExport->isHidden())
        return;
    m_running = true;
    Text1->clear();

    QbExportRun::Frame frame;
    frame.documents = m_documents;
    frame.condition = pbSQLstring;
    // Passes the edition number 1 to 3 kept as item data, or 0 when nothing is selected.
    frame.edition = cmbQBedition->currentIndex() < 0 ? 0 : cmbQBedition->currentData().toInt();
    frame.incomeAccount = cmbAccount->currentText();
    frame.cogsAccount = cmbCOGSAccount->currentText();
    frame.assetAccount = cmbAssetAccount->currentText();
    frame.begin = [this](qsizetype total) {
        // Clears a stop left over from an earlier run, which would otherwise end this one at once.
        m_stop = false;
        cmdExport->hide();
        cmdStop->show();
        cmdStop->setFocus();
        PrBar->show();
        PrBar->raise();
        PrBarUk->resize(0, PrBar->height() - 2);
        // Whole pixels for each document: an inner width of 460 and 20 documents give 23. With
        // more documents than pixels the step is 0 and the bar does not grow.
        m_step = total > 0 ? int((PrBar->width() - 2) / total) : 0;
    };
    frame.step = [this] {
        // The width is capped at the inside of the frame, so extra steps cannot push the fill over
        // the edge.
        PrBarUk->resize(std::min(PrBarUk->width() + m_step, PrBar->width() - 2), PrBar->height() - 2);
    };
    // The run works on the window's own thread, so clicks on Stop and Close are handled only when
    // it yields here.
    frame.yield = [] { QCoreApplication::processEvents(); };
    frame.stopRequested = [this] { return m_stop; };
    frame.prependLog = [this](const QString &line) { prependLog(line); };
    frame.setLog = [this](const QString &text) { Text1->setPlainText(text); };
    frame.message = [](const QString &text) {
        // A box waits for the user with the normal pointer.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        Dialogs::MsgBox(text, Dialogs::OkOnly, QString());
        QApplication::restoreOverrideCursor();
    };
    frame.askYesNo = [](const QString &text) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // No is the default button, so pressing Enter does not agree by accident.
        const bool yes = Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                                         QStringLiteral("Export"))
            == Dialogs::Yes;
        QApplication::restoreOverrideCursor();
        return yes;
    };

    QString failure;
    {
        // The block ends before the failure box opens, so that box has the normal pointer.
        ExportBusyPointer busy;
        try {
            QbExportRun::run(pbRegim, frame);
        } catch (const std::exception &e) {
            // The last query is added to the error text to show which statement the run had
            // reached.
            failure = QString::fromUtf8(e.what()) + QStringLiteral(" ") + frame.lastQuery;
        }
    }
    // Every end: Stop hidden, Export shown.
    cmdStop->hide();
    cmdExport->show();
    // Must be cleared before done is called below, which would otherwise take the run as still
    // working and refuse to close.
    m_running = false;
    if (!failure.isEmpty())
        Dialogs::MsgBox(failure, Dialogs::Information, QStringLiteral("cmdExport-frmExport"));
    if (m_closeAfterRun)
        done(QDialog::Rejected);
}

void frmExport::cmdStop_Click()
{
    // Only raises the flag. The run ends when it next asks stopRequested, so m_running stays true
    // until then.
    m_stop = true;
    cmdStop->hide();
    cmdExport->show();
}

void frmExport::cmdClose_Click()
{
    if (m_running) {
        // Closing while a run works stops it; the dialog closes when it has stopped.
        m_closeAfterRun = true;
        cmdStop_Click();
        return;
    }
    done(QDialog::Rejected);
}

// Escape arrives here, and so it follows the same path as the Close button.
void frmExport::reject()
{
    cmdClose_Click();
}

void frmExport::done(int result)
{
    // A close from any other caller is also put off during a run, since the run still uses the
    // record set and the session. The result passed in is dropped; the later close uses Rejected.
    if (m_running) {
        m_closeAfterRun = true;
        cmdStop_Click();
        return;
    }
    // Unloading comes before the base call, while the combo boxes still hold the choices to be
    // saved.
    Form_Unload();
    QDialog::done(result);
}

void frmExport::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        m_closeAfterRun = true;
        cmdStop_Click();
        // Without this the window would close while the run's callbacks still use its widgets.
        event->ignore();
        return;
    }
    // For a visible dialog the base class calls reject, which leads through cmdClose_Click to done
    // and the unloading.
    QDialog::closeEvent(event);
}

#include "moc_frmExport.cpp"
