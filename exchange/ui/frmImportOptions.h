#pragma once

#include "exchange/TableImport.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The pairing of file columns with the table's columns before an import:
// one pair per destination column ("source-->destination"); a click on a
// pair shows its source in the combo, a choice in the combo rewrites the
// selected pair. "Finish Import" accepts, "Close" leaves without importing.
// The pairs stay as edited while the table import is open.
class frmImportOptions : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportOptions(QWidget *parent = nullptr);

    bool pbBegin = false; // the pairs are filled
    bool pbOK = false;    // the result of the last showing

    QComboBox *cmbSource;
    QListWidget *List1;
    QLabel *Label1, *Label2, *Label3;
    QPushButton *OKButton, *CancelButton;

    void fill(const QString &keyField, const QStringList &sourceColumns, const QList<Exchange::TableImport::Pair> &pairs);
    const QList<Exchange::TableImport::Pair> &pairs() const { return m_pairs; }

    static QString SourceName(const QString &pair);
    static QString DestName(const QString &pair);

private:
    void List1_Click();
    void cmbSource_Click();
    QList<Exchange::TableImport::Pair> m_pairs;
};
