/*
 * Handles one scan from text to result: enter looks the item up, offers to create it on a miss
 * where the document kind permits, then passes its key to addItem. Windows, sounds and questions
 * are reached through replaceable callbacks, each tested before it is called. pbRegim steers the
 * flow, choosing the description column, the new-item offer and whether adding is attempted.
 */
#include "encoders/scan/ScanBarCode.h"

#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Recordset.h"

#include <QStringList>

ScanBarCode::ScanBarCode()
{
    // Only these three callbacks get defaults. Until the owner sets addItem and openNewItem, a
    // scan can find an item but neither adds it nor opens an editor.
    playSound = [](const QString &file) { Multimedia::PlaySound(file, false); };
    askNewProduct = [] {
        return Module1::AskYesNo(QStringLiteral("Do you want to add a new product?"), QStringLiteral("New product"));
    };
    pause = [](double seconds) { Module1::WaitFraction(seconds); };
}

QString ScanBarCode::descriptionColumn(const QString &regim)
{
    return offersNewItem(regim) ? QStringLiteral("PODescription") : QStringLiteral("InvDescription");
}

bool ScanBarCode::offersNewItem(const QString &regim)
{
    return regim == QLatin1String("POrder") || regim == QLatin1String("Receiver");
}

bool ScanBarCode::hasReceiver(const QString &regim)
{
    static const QStringList kinds = {QStringLiteral("Invoice"), QStringLiteral("SaleReceipt"), QStringLiteral("Order"),
                                      QStringLiteral("Estimate"), QStringLiteral("WorkOrder"), QStringLiteral("Transfer"),
                                      QStringLiteral("POrder"), QStringLiteral("Receiver")};
    return kinds.contains(regim);
}

ScanBarCode::Item ScanBarCode::lookUp(const QString &text) const
{
    Item item;
    ado::Recordset r;
    r.Open(QStringLiteral("select ProductKey, InvDescription, PODescription from Product WHERE ProductCode = ? OR ProductName = ?"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {text, text.trimmed()});
    // Only the first row is read, so when several products match, the one the database returns
    // first is used.
    if (r.EOF_())
        return item;
    item.found = true;
    item.key = int(Module1::NzDouble(r.value(u"ProductKey")));
    item.description = Module1::NzText(r.value(descriptionColumn(pbRegim))).toString();
    return item;
}

void ScanBarCode::play(const QString &name) const
{
    if (playSound)
        playSound(ProgramFolder::file(name));
}

ScanBarCode::Outcome ScanBarCode::enter(const QString &text)
{
    Outcome out;
    if (text.trimmed().isEmpty())
        return out;
    out.queried = true;
    Item item = lookUp(text);
    if (!item.found) {
        out.red = true;
        out.description = QStringLiteral("Not found!");
        play(QStringLiteral("notfound.wav"));
        // The order matters: the kind is tested first, so the user is not asked for documents that
        // cannot take new items.
        if (offersNewItem(pbRegim) && askNewProduct && askNewProduct()) {
            if (openNewItem)
                openNewItem(Module1::StripControlChars(text));
            // Looked up again because the answer Yes does not prove that an item was saved. If it
            // is still missing, the outcome keeps its red "Not found!"; otherwise the new item
            // continues below like a normal hit.
            item = lookUp(text);
            if (item.found) {
                out.red = false;
                out.description = item.description;
            }
        }
    } else {
        out.description = item.description;
    }
    if (item.found) {
        out.found = true;
        // A refused item leaves found true and added false, with no sound, which lets the window
        // tell a refusal from a miss.
        if (hasReceiver(pbRegim) && addItem && addItem(item.key)) {
            out.added = true;
            play(QStringLiteral("add.wav"));
        }
    }
    return out;
}
