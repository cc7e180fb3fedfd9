/*
 * Lets the user pair each destination column with a source column. fill loads the combo, the list
 * and the private copy of the pairs; from then on the selected list row ties them together.
 * Selecting a row sets the combo from m_pairs, and a choice in the combo goes back into m_pairs
 * and the row's text, so list row i must stay pair i. pairs() gives the edited result.
 */
#include "exchange/ui/frmImportOptions.h"

#include "core/Twips.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

frmImportOptions::frmImportOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportOptions"));
    setWindowTitle(QStringLiteral("Import options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    auto *outer = new QVBoxLayout(this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    outer->addWidget(Label3);
    Label1 = new QLabel(QStringLiteral("&Source fields"), this);
    cmbSource = new QComboBox(this);
    cmbSource->setObjectName(QStringLiteral("cmbSource"));
    Label1->setBuddy(cmbSource);
    outer->addWidget(Label1);
    outer->addWidget(cmbSource);
    Label2 = new QLabel(QStringLiteral("&Destination fields"), this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Label2->setBuddy(List1);
    outer->addWidget(Label2);
    outer->addWidget(List1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("&Finish Import"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);
    setTabOrder(List1, cmbSource);
    setTabOrder(cmbSource, OKButton);
    setTabOrder(OKButton, CancelButton);
    resize(Twips::toPixels(5200), Twips::toPixels(5600));

    connect(List1, &QListWidget::currentRowChanged, this, &frmImportOptions::List1_Click);
    // activated fires for a user's choice but not for setCurrentIndex, so showing a pair in
    // List1_Click does not write back to it.
    connect(cmbSource, &QComboBox::activated, this, &frmImportOptions::cmbSource_Click);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        pbOK = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbOK = false;
        reject();
    });
}

void frmImportOptions::fill(const QString &keyField, const QStringList &sourceColumns,
                            const QList<Exchange::TableImport::Pair> &pairs)
{
    Label3->setText(QStringLiteral("You must define a source field with unique values for the destination key field ")
                    + keyField);
    cmbSource->clear();
    // The blank entry at index 0 means no source; choosing it empties the source of the selected
    // pair.
    cmbSource->addItem(QString());
    cmbSource->addItems(sourceColumns);
    // Must be set before a row is selected: setCurrentRow(0) runs List1_Click, which reads m_pairs
    // and searches the combo filled above.
    m_pairs = pairs;
    List1->clear();
    for (const auto &p : std::as_const(m_pairs))
        List1->addItem(Exchange::TableImport::pairText(p));
    if (List1->count() > 0)
        List1->setCurrentRow(0);
    pbBegin = true;
}

void frmImportOptions::List1_Click()
{
    const int row = List1->currentRow();
    if (row < 0 || row >= m_pairs.size())
        return;
    // A source that is not in the combo gives -1 and shows the blank entry; the pair keeps its
    // stored source until the user makes a choice.
    const int i = cmbSource->findText(m_pairs[row].source, Qt::MatchExactly);
    cmbSource->setCurrentIndex(i < 0 ? 0 : i);
}

void frmImportOptions::cmbSource_Click()
{
    const int row = List1->currentRow();
    if (row < 0 || row >= m_pairs.size())
        return;
    m_pairs[row].source = cmbSource->currentText();
    List1->item(row)->setText(Exchange::TableImport::pairText(m_pairs[row]));
}

// For "Code-->ProductCode" the arrow is at 4, so this gives "Code" and DestName, starting at 4 +
// 3, gives "ProductCode". Without an arrow the whole text counts as the source and the destination
// is empty.
QString frmImportOptions::SourceName(const QString &pair)
{
    const qsizetype i = pair.indexOf(QStringLiteral("-->"));
    return i < 0 ? pair : pair.left(i);
}

QString frmImportOptions::DestName(const QString &pair)
{
    const qsizetype i = pair.indexOf(QStringLiteral("-->"));
    return i < 0 ? QString() : pair.mid(i + 3);
}

#include "moc_frmImportOptions.cpp"
