/*
 * Puts a ScreenOptions model on the screen and carries the user's edits back to it. Showing the
 * dialog loads the model, activates it for its kind and then sets which rows are visible. From
 * there showRows() copies the model into the controls and takeRows() copies the controls into the
 * model, so a command that works on the model takes the rows first and shows them again
 * afterwards. Save and OK share one path, and so do Cancel, Escape and the window's close button.
 * The caller reads pbNeedSave and pbKey once the dialog has closed.
 */
#include "templates/ui/frmScreenOptions.h"

#include "core/Twips.h"
#include "core/ui/FontSettings.h"
#include "core/ui/HelpFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString DtsFilter = QStringLiteral("Template Files (*.dts)|*.dts|All Files (*.*)|*.*");

// The groups in which the rows stand on the screen, and how many columns each
// group uses.
struct RowGroup
{
    QList<int> rows;
    int columns;
};

// Rows 40, 45 and 46 are in no group because the constructor puts them in the grid beside the
// buttons. A row number must stand in one place, here or there, since a widget can sit in one
// layout cell. The order of the groups is also the order of m_groups.
const RowGroup Groups[] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 50, 51, 52}, 3}, // header fields
    {{26, 27, 28, 29, 30, 31, 32, 33, 34, 42, 43}, 3},                  // line columns
    {{47, 48, 49, 53, 54}, 3},                                          // more line columns
    {{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 35, 36, 37, 38, 39, 41, 44}, 3}, // footer and totals
};

// Hands back the pointer it was given, so a control can be created, named and stored in one
// expression.
template<typename T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

}

frmScreenOptions::frmScreenOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScreenOptions"));
    setWindowTitle(QStringLiteral("Screen Options"));

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    // "New" and "Exit" carry no command: shown, but disabled.
    QAction *mnuNew = file->addAction(QStringLiteral("&New"));
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuNew->setEnabled(false);
    connect(file->addAction(QStringLiteral("&Save")), &QAction::triggered, this, &frmScreenOptions::cmdOK_Click);
    connect(file->addAction(QStringLiteral("Save&As")), &QAction::triggered, this,
            &frmScreenOptions::mnuSaveAs_Click);
    connect(file->addAction(QStringLiteral("&Import ")), &QAction::triggered, this,
            &frmScreenOptions::mnuImport_Click);
    file->addSeparator();
    QAction *mnuExit = file->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuExit->setEnabled(false);
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    QAction *mnuContext = help->addAction(QStringLiteral("Context"));
    mnuContext->setObjectName(QStringLiteral("mnuContext"));
    connect(mnuContext, &QAction::triggered, this, &frmScreenOptions::mnuContext_Click);

    lblName = named(new QLabel(QStringLiteral("Template Name"), this), QStringLiteral("lblName"));
    txtName = named(new QLineEdit(this), QStringLiteral("txtName"));
    txtName->setMinimumWidth(260);
    txtName->setMaxLength(250); // the size of Template.TemplateName
    lblName->setBuddy(txtName);
    lblFormName = named(new QLabel(QStringLiteral("Form Name"), this), QStringLiteral("lblFormName"));
    QFont bold = lblFormName->font();
    bold.setBold(true);
    lblFormName->setFont(bold);

    for (int i = 0; i < ScreenOptions::RowCount; ++i) {
        Check1[size_t(i)] = named(new QCheckBox(QStringLiteral("Check1"), this), QStringLiteral("Check1_%1").arg(i));
        Text1[size_t(i)] = named(new QLineEdit(this), QStringLiteral("Text1_%1").arg(i));
        Text1[size_t(i)]->setMinimumWidth(110);
        // The index is captured by value because the loop variable is gone when the signal
        // arrives. Toggles that showRows() itself causes are dropped through m_showing; a user's
        // click goes to the model first, and the rows are then drawn from the model's answer.
        connect(Check1[size_t(i)], &QCheckBox::toggled, this, [this, i](bool on) {
            if (m_showing)
                return;
            m_options.setChecked(i, on);
            showRows();
        });
    }

    auto *top = new QHBoxLayout;
    top->addWidget(lblName);
    top->addWidget(txtName, 1);
    top->addSpacing(24);
    top->addWidget(lblFormName);
    top->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    for (const RowGroup &g : Groups) {
        auto *box = new QGroupBox(this);
        auto *grid = new QGridLayout(box);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(2);
        // Rounds up so that the last column takes the shortfall: 18 rows in 3 columns give (18 +
        // 2) / 3 = 6 per column, and 11 rows give 13 / 3 = 4, laid out as 4, 4 and 3.
        const int perColumn = int((g.rows.size() + g.columns - 1) / g.columns);
        int n = 0;
        for (int row : g.rows) {
            // Fills downwards before going right. With 6 per column, the eighth row (n = 7) gets r
            // = 1 and c = 1, so its check box stands in grid column 2 and its text in column 3.
            const int r = n % perColumn;
            const int c = n / perColumn;
            grid->addWidget(Check1[size_t(row)], r, c * 2);
            grid->addWidget(Text1[size_t(row)], r, c * 2 + 1);
            ++n;
        }
        for (int c = 0; c < g.columns; ++c)
            grid->setColumnStretch(c * 2 + 1, 1);
        layout->addWidget(box);
        // applyVisibility() pairs m_groups[g] with Groups[g] by index, so the boxes must be
        // appended in the order of the table.
        m_groups << box;
    }

    cmdOK = named(new QPushButton(QStringLiteral("&OK"), this), QStringLiteral("cmdOK"));
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), QStringLiteral("cmdCancel"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmScreenOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmScreenOptions::cmdCancel_Click);

    auto *bottom = new QGridLayout;
    bottom->addWidget(Check1[45], 0, 0);
    bottom->addWidget(Text1[45], 0, 1);
    bottom->addWidget(Check1[46], 1, 0);
    bottom->addWidget(Text1[46], 1, 1);
    bottom->addWidget(Check1[40], 0, 2);
    bottom->addWidget(Text1[40], 0, 3);
    bottom->setColumnStretch(4, 1);
    bottom->addWidget(cmdOK, 1, 5);
    bottom->addWidget(cmdCancel, 1, 6);
    layout->addLayout(bottom);
    layout->addStretch();

    // Tab order: the name, the rows in screen order, then the buttons.
    QWidget *previous = txtName;
    // Links a control behind the one chained before it. Qt's tab order is built pair by pair, so
    // the calls must run in the order wanted.
    const auto chain = [&](QWidget *w) {
        setTabOrder(previous, w);
        previous = w;
    };
    for (const RowGroup &g : Groups)
        for (int row : g.rows) {
            chain(Check1[size_t(row)]);
            chain(Text1[size_t(row)]);
        }
    for (int row : {45, 46, 40}) {
        chain(Check1[size_t(row)]);
        chain(Text1[size_t(row)]);
    }
    chain(cmdOK);
    chain(cmdCancel);
}

bool frmScreenOptions::Form_Load()
{
    // Set before the load is tried, so a failed load is not repeated by a later show event.
    m_loaded = true;
    m_options.pbRegim = pbRegim;
    m_options.pbKey = pbKey;
    m_options.pbNew = pbNew;
    try {
        m_options.load();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Screen Options"));
        return false;
    }
    lblName->setText(m_options.nameLabel);
    txtName->setText(m_options.templateName);
    showRows();
    Module1::ApplyFontSettings(this);
    return true;
}

// The order matters: the model first receives what the controls hold, then activate() works on it,
// and the captions and visibility are read from the result.
void frmScreenOptions::Form_Activate()
{
    takeRows();
    m_options.activate();
    lblFormName->setText(m_options.kindCaption);
    showRows();
    applyVisibility();
}

void frmScreenOptions::mnuContext_Click()
{
    Module1::ShowHelpFile(windowTitle());
}

void frmScreenOptions::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        mnuContext_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmScreenOptions::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        if (!Form_Load()) {
            QDialog::showEvent(event);
            // Queued, so that the cancel runs after the show has ended. exec() enters its loop
            // after showing the window, and a rejection made in here would come too early to end
            // that loop.
            QMetaObject::invokeMethod(this, &frmScreenOptions::cmdCancel_Click, Qt::QueuedConnection);
            return;
        }
        Form_Activate();
        adjustSize();
        // A label template shows its name alone, in a window 2,500 twips high
        // (taller only when its font needs it).
        if (m_options.isLabelKind()) {
            // An inch has 1,440 twips, so at 96 dots per inch 2,500 twips are about 167 pixels.
            const int designed = Twips::toPixels(labelHeightTwips);
            setMinimumHeight(std::max(minimumSizeHint().height(), designed));
            if (height() < designed)
                resize(width(), designed);
        }
    }
    QDialog::showEvent(event);
}

void frmScreenOptions::showRows()
{
    // setChecked() emits toggled, and the handler calls showRows() again. The flag breaks that
    // circle and keeps half-shown rows from being written back to the model.
    m_showing = true;
    for (int i = 0; i < ScreenOptions::RowCount; ++i) {
        const ScreenOptions::Row &r = m_options.rows[size_t(i)];
        Check1[size_t(i)]->setText(r.checkName);
        Check1[size_t(i)]->setChecked(r.checked);
        // setText() moves the cursor and clears the selection and undo history even when the text
        // is the same, so an equal caption is left alone.
        if (Text1[size_t(i)]->text() != r.caption)
            Text1[size_t(i)]->setText(r.caption);
        Text1[size_t(i)]->setEnabled(m_options.captionEnabled(i));
    }
    m_showing = false;
}

void frmScreenOptions::applyVisibility()
{
    for (int i = 0; i < ScreenOptions::RowCount; ++i) {
        const ScreenOptions::Row &r = m_options.rows[size_t(i)];
        Check1[size_t(i)]->setVisible(r.visible);
        Text1[size_t(i)]->setVisible(r.captionVisible);
    }
    // A group whose rows the kind does not use is not shown at all.
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        bool any = false;
        // A group counts as used when one of its check boxes is visible; captionVisible has no say
        // in it.
        for (int row : Groups[g].rows)
            any = any || m_options.rows[size_t(row)].visible;
        m_groups[g]->setVisible(any);
    }
}

// Captions and the template name reach the model here and not while the user types, so call this
// before a model operation that must see them.
void frmScreenOptions::takeRows()
{
    m_options.templateName = txtName->text();
    for (int i = 0; i < ScreenOptions::RowCount; ++i) {
        m_options.rows[size_t(i)].checked = Check1[size_t(i)]->isChecked();
        m_options.rows[size_t(i)].caption = Text1[size_t(i)]->text();
    }
}

// A database error or a refusal by the model leaves the dialog open with the edits in place. The
// public results are set after success, when pbKey takes over the key the model now holds.
void frmScreenOptions::cmdOK_Click()
{
    takeRows();
    ScreenOptions::Outcome out;
    try {
        out = m_options.ok();
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Screen Options"));
        return;
    }
    showRows();
    if (!out.ok) {
        Dialogs::MsgBox(out.message);
        txtName->setFocus();
        return;
    }
    pbKey = m_options.pbKey;
    pbNeedSave = true;
    accept();
}

void frmScreenOptions::cmdCancel_Click()
{
    m_options.cancel();
    pbNeedSave = false;
    // Must name the base class: a plain reject() would land in the override below, which calls
    // this method again without end.
    QDialog::reject();
}

// QDialog sends Escape and the window's close button here, so both also tell the model about the
// cancel and clear pbNeedSave.
void frmScreenOptions::reject() { cmdCancel_Click(); }

void frmScreenOptions::mnuSaveAs_Click()
{
    QString path = Dialogs::GetSaveFileName(QStringLiteral("Save Screen Template"), DtsFilter,
                                            ProgramFolder::path() + QLatin1Char('/'))
                       .trimmed();
    // The suggestion is a folder with a closing slash. A path still ending in one names no file.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return;
    // "Invoice" becomes "Invoice.dts", while "Invoice.txt" stays as typed. This comes before the
    // existence check, so the question is about the file that will really be written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".dts");
    if (QFileInfo::exists(path)
        && Dialogs::MsgBox(QStringLiteral("Are you sure you want to replace existing file?"),
                           Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                           QStringLiteral("Save Template"))
               != Dialogs::Yes)
        return;
    takeRows();
    QString error;
    const bool written = m_options.writeDts(path, &error);
    showRows();
    if (!written)
        Dialogs::MsgBox(QStringLiteral("The screen template could not be written to \"%1\": %2").arg(path, error),
                        Dialogs::OkOnly | Dialogs::Exclamation, QStringLiteral("Save Screen Template"));
}

void frmScreenOptions::mnuImport_Click()
{
    const QString path = Dialogs::GetOpenFileName(QStringLiteral("Open Screen Template File"), DtsFilter);
    if (path.isEmpty())
        return;
    takeRows();
    const ScreenOptions::Outcome out = m_options.importDts(path);
    // The message decides here, not out.ok: with a message the controls keep what they showed,
    // without one they are filled from the model.
    if (!out.message.isEmpty()) {
        Dialogs::MsgBox(out.message, Dialogs::OkOnly | Dialogs::Exclamation,
                        QStringLiteral("Open Screen Template File"));
        return;
    }
    // showRows() covers the rows alone, so the name and its label are set separately.
    txtName->setText(m_options.templateName);
    lblName->setText(m_options.nameLabel);
    showRows();
}

#include "moc_frmScreenOptions.cpp"
