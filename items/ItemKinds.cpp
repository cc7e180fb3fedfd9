/*
 * Chooses the item editor's layout for a kind by starting from the defaults of Layout and changing
 * only what that kind shows differently.
 */
#include "items/ItemKinds.h"

namespace ItemKinds {

Layout LayoutOf(int kind)
{
    Layout l;
    // Subtotal, discount, payment and tax items: one description, no prices.
    const auto shortForm = [&l] {
        // Switches off the frames these kinds share no use for; the cases that call it then add
        // their own settings on top, so it must run first.
        l.poDescription = false;
        l.descriptionCaption = QStringLiteral("Description");
        l.priceFrame = false;
        l.departmentFrame = false;
        l.sizeFrame = false;
        l.componentFrame = false;
    };
    switch (kind) {
    case OtherCharge:
        l.sizeFrame = false;
        l.amountPercent = true;
        break;
    case Subtotal:
    case Payment:
        shortForm();
        l.subItem = false;
        l.taxCode = false;
        // Subtotal and Payment differ only here.
        l.paymentMethod = kind == Payment;
        l.heightTwips = 3000;
        break;
    case Group:
    case InventoryAssembly:
        l.componentFrame = true;
        break;
    case Discount:
        shortForm();
        l.taxFrame = true;
        l.taxRateCaption = QStringLiteral("Discount %");
        l.discountNote = true;
        l.heightTwips = 3500;
        break;
    case SalesTaxItem:
        shortForm();
        l.taxFrame = true;
        l.taxAgency = true;
        l.heightTwips = 3500;
        break;
    case SalesTaxGroup:
        l.departmentFrame = false;
        l.priceFrame = false;
        l.sizeFrame = false;
        l.componentFrame = true;
        l.componentPlace = Layout::ComponentPlace::UnderGeneral;
        // 0 is no height in itself: it asks for a height measured from the component frame.
        l.heightTwips = 0;
        break;
    // Service, the part kinds and FixedAsset end here, as does an unknown number.
    default:
        break;
    }
    return l;
}

}
