/*
 * Turns one Enter in a scan box into a lookup, an attempt to add the item to a document, and an
 * Outcome that tells the window what to show. enter strips control characters, queries Product
 * and, for a miss, may let the user create the item and look again. Sounds, questions, the item
 * editor and the document are reached through std::function members, and one left unset is
 * skipped.
 */
#include "items/ScanBarCode.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/TextRoutines.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"
#include "platform/ado/Recordset.h"

#include <QStringList>

ScanBarCode::ScanBarCode()
{
    // Only the sound and the question get defaults here; openNewItem and addItem stay empty until
    // they are assigned.
    playSound = [](const QString &file) { Sound::Play(file); };
    askNewProduct = [] {
        return Module1::AskYesNo(QStringLiteral("Do you want to add a new product?"), QStringLiteral("New product"));
    };
}

QString ScanBarCode::scannedCode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

QString ScanBarCode::descriptionColumn(const QString &regim)
{
    return offersNewItem(regim) ? QStringLiteral("PODescription") : QStringLiteral("InvDescription");
}

bool ScanBarCode::offersNewItem(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind == DocumentKind::POrder || documentKind == DocumentKind::Receiver;
}

bool ScanBarCode::hasReceiver(const QString &regim)
{
    // Every kind whose editor takes items, but adjustments, payments and RMA.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind
        && (isSalesKind(*documentKind) || documentKind == DocumentKind::WorkOrder
            || documentKind == DocumentKind::Transfer || documentKind == DocumentKind::POrder
            || documentKind == DocumentKind::Receiver);
}

QString ScanBarCode::closedText()
{
    return QStringLiteral("The document is closed: the item was not added.");
}

ScanBarCode::Item ScanBarCode::lookUp(const QString &code) const
{
    Item item;
    ado::Recordset r;
    // A name is matched without outer spaces but a code exactly as scanned, and only the first row
    // returned is used.
    r.Open(QStringLiteral("select ProductKey, InvDescription, PODescription from Product WHERE ProductCode = ? OR ProductName = ?"),
           Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, {code, code.trimmed()});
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
    const QString code = scannedCode(text);
    if (code.trimmed().isEmpty())
        return out;
    out.queried = true;
    Item item = lookUp(code);
    if (!item.found) {
        out.red = true;
        out.description = QStringLiteral("Not found!");
        play(QStringLiteral("notfound.wav"));
        // The order of the tests matters: the user is asked only for a kind that may create items.
        // After the editor the same code is looked up again; if that still finds nothing, the
        // outcome stays red.
        if (offersNewItem(pbRegim) && askNewProduct && askNewProduct()) {
            if (openNewItem)
                openNewItem(code);
            item = lookUp(code);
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
        // A kind without a receiving editor, or an unset addItem, counts as Refused: found is
        // true, added is false, and neither the add sound nor a warning follows.
        const Added added = hasReceiver(pbRegim) && addItem ? addItem(item.key) : Added::Refused;
        if (added == Added::Yes) {
            out.added = true;
            play(QStringLiteral("add.wav"));
        } else if (added == Added::NoDocument) {
            out.closed = true;
            out.red = true;
            out.description = item.description + QStringLiteral("\n") + closedText();
        }
    }
    return out;
}
