#pragma once

#include <QString>
#include <functional>

namespace Exchange {
struct DocumentFile;
}

// Filling the open purchase order or item receipt from an XML document
// exchange file: a vendor's invoice, sales order or estimate, or a purchase
// order or receipt of another installation. The vendor is found (or added
// with consent), the payment term, the amounts, for a file of the editor's
// own kind also the dates and the location, and every line, marked with the
// sender's item code; then the totals. The document itself is not written;
// the user saves it. An added vendor, payment term or location is written at
// once.
namespace Purchasing {

class POrderDocument;
class ReceiverDocument;

class PurchaseXmlLoader
{
public:
    explicit PurchaseXmlLoader(POrderDocument &doc);
    explicit PurchaseXmlLoader(ReceiverDocument &doc);

    // Yes/No questions without a title; false when not set.
    std::function<bool(const QString &text)> ask;
    // Message boxes: text, title ("" for none), critical.
    std::function<void(const QString &text, const QString &title, bool critical)> message;

    enum class Outcome {
        Loaded,    // the document was filled
        Cancelled, // a question was answered No, or the file holds no header row
        Refused,   // the file was not read or is of another kind (a box said why)
        Failed     // an error box was shown; what was filled so far stays
    };
    Outcome loadFile(const QString &path);
    Outcome load(const Exchange::DocumentFile &file);

    // What the vendor box shows after the load ("" when untouched).
    QString vendorBoxText;
    // The payment term text the file named ("" when none).
    QString termText;

    // The editor's window title of its load dialog.
    QString dialogTitle() const;

private:
    Outcome run(const Exchange::DocumentFile &file);
    void show(const QString &text, const QString &title = {}, bool critical = false);
    bool question(const QString &text);

    POrderDocument *m_po = nullptr;
    ReceiverDocument *m_recv = nullptr;
};

}
