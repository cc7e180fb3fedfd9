#pragma once

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;
class QPushButton;

// Quick add of a customer (or, with pbRegim "Vendor", a vendor) from six
// fields. The caller sets pbRegim and pbCustomerPhone, runs Form_Load and
// exec, and reads pbOK and pbCustomerKey.
class frmQuickAddCust : public QDialog
{
    Q_OBJECT
public:
    explicit frmQuickAddCust(QWidget *parent = nullptr);

    QString pbRegim = QStringLiteral("Customer");
    QString pbCustomerPhone;
    bool pbOK = false;
    int pbCustomerKey = -1;
    QString pbCompanyName, pbFirstName, pbLastName, pbEmail;

    void Form_Load();

    QMap<int, QLineEdit *> txtFields1;
    QLabel *lblName;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

public slots:
    void cmdOK_Click();
};
