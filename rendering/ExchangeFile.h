#pragma once

#include "platform/ado/Recordset.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reading an XML document exchange file (see DocumentXml.h for the writer):
// the Time element's attributes and the root's rowsets, with no database.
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
