#pragma once

#include "rendering/ExchangeFile.h"

#include <QList>
#include <QPair>
#include <QString>

// The XML document exchange file: one document of one business, carried to
// another installation with its header, its lines, the sender's company and
// the partner, each as a rowset in the XML persistence format, under the root
// element TarvikInventory, with an element Time naming the kind and parties.
namespace Module1 {

// Builds the exchange file of a stored document and returns its text; when
// fileName is not empty the text is also saved there (replacing the file).
// kind: "Invoice", "SaleReceipt", "Order", "Estimate", "POrder", "Receiver"
// or "Transfer"; key: the header row's key. An error is shown in a box
// without a title and gives an empty text.
QString WriteDocumentXml(const QString &kind, int key, const QString &fileName);

// The ASCII letters and digits of a text, in order.
QString KeepAlphanumeric(const QString &text);

}
