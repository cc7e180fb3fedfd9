#pragma once

#include "items/PriceMethods.h"
#include "platform/ado/Recordset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The rules of the item editor ProduDet: one row of table Product with its
// components (table ProductSet, for groups and assemblies) and its picture
// (table ImageP). The window binds its controls to the item row held here and
// calls Load, SelectKind and SaveItem; nothing reaches the database before
// SaveItem, which writes the item, its picture and its components in one
// transaction after every check has passed.
//
// Life of one editor:
//   Load        new row (company price defaults, next item code, a copy of
//               pbReplicate) or the stored row; stock figures
//   SelectKind  the kind's layout; groups and assemblies get the component set
//   edits       setValue on the row, component rows, a picture file
//   SaveItem    checks (refusal: nothing written) → one transaction → the row
//               is read back, so a further save updates the stored item
namespace ProductEditorTexts {
inline const QString NameExists = QStringLiteral("Sorry, but this Item Name already exists.") + QChar(u'\r')
    + QStringLiteral(" Try to use another name.");
inline const QString BarCodeExists = QStringLiteral("Sorry, but this Bar code already exists.") + QChar(u'\r')
    + QStringLiteral(" Try to use another Bar code.");
inline const QString CheckTitle = QStringLiteral("Item name");
inline const QString NoItemName = QStringLiteral("You must enter a Item Name");
inline const QString NoParent = QStringLiteral("You must select a Parent Name");
inline const QString SaveErrorTitle = QStringLiteral("Item edit SaveItem");
}

// The four stock figures of an item, and which of them show in red.
struct StockFigures
{
    double onHand = 0, allocated = 0, onOrder = 0, available = 0;
    bool onHandRed = false, allocatedRed = false, onOrderRed = false, availableRed = false;

    // R received, S issued, A allocated, O on order (each empty value as 0).
    static StockFigures compute(double R, double S, double A, double O, bool nonStock, bool nonDepleting);
    // The figures of a stored item from views Stock, OnOrder and pAllocated.
    static StockFigures load(int productKey, bool nonStock, bool nonDepleting);
};

// The query of the stock figures of one item: the item's key bound once on
// the server, three times on a database file.
QString StockFiguresSql(bool server);

// The number of labels "&Print" asks for: the on-hand figure as a whole
// number when that is above 1, else 1.
int LabelCount(double onHand);

// One row of the component grid.
struct ComponentRow
{
    int pkey = 0;            // ProductSet.PKey (0 for a row not stored)
    int component = 0;       // the component's ProductKey (0 until resolved)
    QString productCode;
    QString fullName;
    QString description;
    double quantity = 1;
};

// One box of the numeric check of the save, in check order.
struct NumericBox
{
    QString column;
    QString caption;         // also the refusal's title
};
const QList<NumericBox> &SaveNumericBoxes();

class ProductEditor
{
public:
    // Public members of the window (see the window for their meaning).
    QString pbRegim;
    int pbInvKey = -1;
    bool pbNew = false;
    int pbType = 0;
    int pbReplicate = 0;
    QString pbNewName;
    QString pbNewDescription;
    double pbNewPrice = 0;
    double pbNewCost = 0;
    QString pbBarCode;
    int pbCustomer = -1;
    bool pbNeedSave = false;
    QString pbInvNomer;
    bool pbRepeat = false;
    bool LoadEnd = false;

    // Loads the item (pbNew: a new row). Throws ado::Error.
    void Load();
    bool isLoaded() const { return m_item != nullptr; }

    ado::Recordset &item() { return *m_item; }
    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    // True for a column of a number type (small integer, integer, single, double).
    bool isNumericColumn(const QString &column) const;
    // Maximum length of a text column (0 for none).
    int maxLength(const QString &column) const;

    // The kind a new or loaded item starts with (Load's type selection).
    int initialKind() const { return m_initialKind; }
    // Runs the type selection: groups and assemblies open the component set
    // from the stored rows (of pbReplicate for a replicated new item, when
    // copyReplicate is set).
    void SelectKind(int kind, bool copyReplicate = false);
    int kind() const { return m_kind; }
    bool hasComponentSet() const { return m_componentsOpen; }
    QList<ComponentRow> &components() { return m_components; }
    // Fills a component row from an item (a key of 0 or below clears it).
    void setComponent(int row, int productKey);

    // "Subitem of": the parent box's text and key.
    bool subItem = false;
    QString parentText;
    void setParent(int productKey);
    void clearParent();

    // The entry rule of a bound text box when it is left: numeric columns
    // turn a blank or non-number into "0" (*beep for a non-number); other
    // columns turn blanks into the empty text.
    QString leaveTextBox(const QString &column, const QString &text, bool *beep) const;

    // "&Replicate": copies another item into this new one; its code gets "_2".
    void Replicate(int sourceKey);

    // "C&alculate": the item's prices by their methods (vendor price honoured,
    // no back-computing); a step that cannot be computed is skipped.
    void Calculate(const modFunctions::Rounding &rounding);

    StockFigures stock;
    // The picture: stored bytes, and a file chosen in this window.
    QByteArray pictureBytes;
    QString pictureFile;

    struct SaveInput
    {
        QString itemCode;
        QString barCode;
        int kind = 0;                 // 0: none selected
        int incomeAccount = 0, cogsAccount = 0, assetAccount = 0;
        // Texts of the boxes of the numeric check by column; a column not
        // given is checked by the row's value.
        QHash<QString, QString> boxTexts;
        bool mayEdit = true;          // the user's right to save items
    };
    struct SaveOutcome
    {
        bool saved = false;
        QString message;              // refusal or error text
        QString title;
        bool critical = false;
        QString focus;                // column of the box that takes the focus
    };
    SaveOutcome SaveItem(const SaveInput &input);

    // The full name the save gives the item.
    QString fullName(const QString &itemCode) const;

private:
    void newRow();
    void copyFrom(const ado::RecordsetPtr &source, int fromField);
    void openComponents(int groupKey);
    void reloadItem();
    void writeItem();
    void writePicture();
    void writeComponents(const QList<ComponentRow> &rows);

    ado::RecordsetPtr m_item;
    int m_initialKind = 2;
    int m_kind = 0;
    bool m_componentsOpen = false;
    QList<ComponentRow> m_components;
    // The stored components (component, quantity) as the editor read them:
    // a save that changes the components writes them only while they are
    // still so.
    QList<QPair<int, double>> m_loadedComponents;
};

// Captions the item list's column options give the editor: the screen
// template text of form "ProductList" (CR LF lines "scrHead,check,<index>,…,
// <caption>"). Returns editor caption → new caption. The optional columns
// say whether Product has SalesPrice2, SalesPrice3 and SalesPrice4.
QHash<QString, QString> CaptionsFromScreenTemplate(const QString &templateText, bool hasSalesPrice2,
                                                   bool hasSalesPrice3, bool hasSalesPrice4);
// The same from the database ("Select TemplateScreen from Template Where
// Template.FormName='ProductList'"); empty without a row.
QHash<QString, QString> LoadEditorCaptions();

// The item's quantity per location, rows with a quantity other than 0, by
// location name: (PKey, FullName, On_Hand).
ado::RecordsetPtr OpenLocationStock(int productKey);
