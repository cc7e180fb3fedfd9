#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

// Taking a stored sales order, estimate or item receipt into the open sales
// document: header values (orders and estimates), every line, the links to
// the order, then the recalculation. Only the open document changes; the
// database is written by the document's own save.
namespace Sales {

class SalesDocument;

enum class SourceKind { Order, Estimate, Receipt };

// The picker's kind ("Order", "Estimate", "Receiver"), the question asked
// before copying, and the title of an error box of the command.
QString sourceRegim(SourceKind kind);
QString sourceQuestion(SourceKind kind);
QString sourceErrorTitle(SourceKind kind);

// Copies the stored document `key` into doc. currentRow is the grid's current
// line: when it is a blank line the first source line fills it, every other
// line is appended. The document enters its changed state and is recalculated
// even when the source header no longer exists. A failing query raises
// ado::Error; what was copied before it stays in the document.
void takeInDocument(SalesDocument &doc, SourceKind kind, int key, int currentRow);

// The documents the picker offers (columns DocKey, Number, Date, Party,
// Total), newest first, at most `limit`: for a customer key of 1 or more only
// that customer's documents of status 0; receipts are never filtered.
ado::RecordsetPtr pickableDocuments(SourceKind kind, int customerKey, int limit = 2000);

// A blank line: ProductCode and Description blank after trimming, UnitPrice 0.
bool isBlankLine(const SalesDocument &doc, int row);

}
