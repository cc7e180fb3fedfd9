#pragma once

#include <QString>

// What the item editor shows for each item kind (Product.ProdType). The
// common layout shows both descriptions, the tax code, the price, department
// and size/colour frames and the "Subitem of" controls; each kind changes it.
namespace ItemKinds {

enum Kind {
    Service = 1, InventoryPart = 2, NonInventoryPart = 3, FixedAsset = 4, OtherCharge = 5, Subtotal = 6,
    Group = 7, Discount = 8, Payment = 9, SalesTaxItem = 10, SalesTaxGroup = 11, InventoryAssembly = 12,
};

// Kinds whose components are kept in ProductSet.
inline bool hasComponents(int kind) { return kind == Group || kind == InventoryAssembly; }

struct Layout
{
    enum class ComponentPlace { BelowPrice, UnderGeneral };

    QString descriptionCaption = QStringLiteral("Invoice Description");
    bool poDescription = true;
    bool taxCode = true;
    bool priceFrame = true;
    bool departmentFrame = true;
    bool sizeFrame = true;            // size, colour, manufacturer, model
    bool subItem = true;              // "Subitem of", the parent box and its button
    bool componentFrame = false;
    ComponentPlace componentPlace = ComponentPlace::BelowPrice;
    bool taxFrame = false;            // under the general frame
    QString taxRateCaption = QStringLiteral("Tax Rate %");
    bool taxAgency = false;
    bool discountNote = false;        // "Discount is applied before sales tax"
    bool paymentMethod = false;
    bool amountPercent = false;       // "Amount in %"
    int heightTwips = 8600;           // 0: up to the component frame + 1200
};

// The layout of a kind; any other value keeps the common layout.
Layout LayoutOf(int kind);

}
