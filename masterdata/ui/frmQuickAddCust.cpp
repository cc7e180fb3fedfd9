/*
 * Collects six text fields in a modal dialog and passes them to QuickAdd::add, which creates a
 * customer or a vendor depending on pbRegim. The constructor builds the widgets once; Form_Load
 * then resets them and sets the captions, so pbRegim and pbCustomerPhone must be filled before it
 * runs. The outcome travels back through the pb members, not through the result of exec.
 */
#include "masterdata/ui/frmQuickAddCust.h"

#include "core/ui/FontSettings.h"
#include "masterdata/QuickAddCustomer.h"
#include "platform/Dialogs.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

frmQuickAddCust::frmQuickAddCust(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuickAddCust"));
    setWindowTitle(QStringLiteral("Quick adding of the new customer"));
    auto *form = new QFormLayout;
    // The index is the key under which the other methods find the box, while the order of the
    // calls sets the rows on screen. The two are independent: key 0 sits in the fourth row.
    auto add = [this, form](int index, const QString &caption, QLabel **labelOut = nullptr) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields1(%1)").arg(index));
        txtFields1.insert(index, e);
        auto *l = new QLabel(caption, this);
        l->setBuddy(e);
        form->addRow(l, e);
        if (labelOut)
            *labelOut = l;
    };
    add(1, QStringLiteral("Customer's  &name"), &lblName);
    lblName->setObjectName(QStringLiteral("lblName"));
    add(4, QStringLiteral("&Phone"));
    add(5, QStringLiteral("&Email"));
    add(0, QStringLiteral("C&ompany Name"));
    add(2, QStringLiteral("&First Name"));
    add(3, QStringLiteral("&Last Name"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);
    setMinimumWidth(360);
    connect(cmdOK, &QPushButton::clicked, this, &frmQuickAddCust::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmQuickAddCust::Form_Load()
{
    pbOK = false;
    for (QLineEdit *e : std::as_const(txtFields1))
        e->clear();
    // Despite its name, pbCustomerPhone never goes to the phone box (key 4): text that looks like
    // an email fills key 5, anything else becomes the name in key 1.
    if (QuickAdd::looksLikeEmail(pbCustomerPhone))
        txtFields1[5]->setText(pbCustomerPhone);
    else
        txtFields1[1]->setText(pbCustomerPhone);
    const bool vendor = pbRegim == QLatin1String("Vendor");
    setWindowTitle(vendor ? QStringLiteral("Quick adding of the new vendor") : QStringLiteral("Quick adding of the new customer"));
    lblName->setText(vendor ? QStringLiteral("Vendor &name") : QStringLiteral("Customer's  &name"));
    Module1::ApplyFontSettings(this);
    txtFields1[1]->setFocus();
}

void frmQuickAddCust::cmdOK_Click()
{
    // Cleared first, so a failed add can't leave a key from an earlier use.
    pbCustomerKey = -1;
    QuickAdd::Fields f;
    f.name = txtFields1[1]->text();
    f.phone = txtFields1[4]->text();
    f.email = txtFields1[5]->text();
    f.companyName = txtFields1[0]->text();
    f.firstName = txtFields1[2]->text();
    f.lastName = txtFields1[3]->text();
    try {
        const QuickAdd::Result r = QuickAdd::add(pbRegim == QLatin1String("Vendor"), f);
        if (r.ok) {
            pbCustomerKey = r.key;
            pbCompanyName = r.companyName;
            pbFirstName = r.firstName;
            pbLastName = r.lastName;
            pbEmail = r.email;
            pbOK = true;
        }
    } catch (const std::exception &e) {
        // A refused write adds nothing; the caller treats it as cancelled.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, windowTitle());
        pbOK = false;
    }
    // Closes with Accepted even when nothing was added, so only pbOK tells success from failure.
    accept();
}

#include "moc_frmQuickAddCust.cpp"
