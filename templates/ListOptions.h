#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The column options of a list: which grid columns it shows and what their
// heads read, kept as the screen template text of the Template row whose
// FormName is the list's form name ("InvoiceList", "ProductList",
// "CustomerList" …). One option row n stands for grid column n + 1.
namespace ListOptions {

// The option rows in the order the text is written: 0 to 28, then 31.
const QList<int> &rowIndexes();

struct Row
{
    int index = 0;
    bool checked = false;
    QString caption = QStringLiteral("Check1"); // names the column beside its check box
    QString head;                               // the column's head text
    bool visible = true;
};

// The head the column options offer for option row index of a list's form
// name ("ProductList" row 2 gives "Sales Price"); "" when the list names no
// head for that row.
QString defaultHead(const QString &formName, int index);

// One text line of an option row.
QString optionLine(int index, bool checked, const QString &head);

class Options
{
public:
    QString pbRegim;
    bool pbNeedSave = false;
    QString title = QStringLiteral("Product List Options");
    QList<Row> rows;

    Options();

    // Reads the options row of pbRegim; without one, adds a row with the
    // FormName alone and checks rows 0 to 10. Errors are thrown.
    void Form_Load();
    // Title, row captions and the rows the list does not use (hidden);
    // for the item list also the rows the user logged in may not see.
    void Form_Activate();
    // The text OK writes: every row in order, a hidden row unchecked.
    QString screenText();
    // Writes title and text into the options row and sets pbNeedSave.
    void OKButton_Click();

    Row *row(int index);
    const Row *row(int index) const;
    // True when the options row existed before Form_Load.
    bool hadRow() const { return m_key != 0 && !m_created; }

private:
    void setCaptions(const QString &newTitle, const QList<QPair<int, QString>> &captions);
    void hideFrom(int first, int last);

    qint32 m_key = 0;
    bool m_created = false;
};

}
