#pragma once

#include "platform/ado/Recordset.h"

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

namespace Exchange {

// Files larger than this are not read as exchange files.
constexpr qint64 MaxDocumentFileBytes = 32LL * 1024 * 1024;

// What a reader takes from an exchange file.
struct DocumentFile
{
    bool hasTime = false;
    QString document;     // Time/@Document
    QString fromCompany;  // Time/@FromCompany
    QString emailCompany; // Time/@EmailCompany
    QString toCompany;    // Time/@ToCompany
    // The root's children that hold a rowset, in file order: element name, rowset.
    QList<QPair<QString, ado::RecordsetPtr>> rowsets;

    // The first rowset of an element of that name; none when absent.
    ado::RecordsetPtr rowset(const QString &element) const;
};

enum class ReadOutcome {
    Read,         // the root was found and read
    Unreadable,   // not XML, malformed, no root element TarvikInventory, or not openable
    TooLarge,     // above MaxDocumentFileBytes
    DocumentType, // declares a document type (and so possibly entities): never read
    BadNumber     // a number is not finite or beyond any amount or quantity
};

// Reads an exchange file. No external entity is ever resolved, and a file
// that declares a document type is refused before anything of it is used.
// why gets a message for the user for the last three outcomes.
ReadOutcome readDocumentFile(const QString &path, DocumentFile &out, QString *why = nullptr);
ReadOutcome readDocumentText(const QByteArray &xml, DocumentFile &out, QString *why = nullptr);

}
