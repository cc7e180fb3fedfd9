#pragma once

#include <QString>
#include <functional>

namespace Exchange {
struct DocumentFile;
}

// Filling the open transfer from a transfer exchange file of another
// installation: the source and destination locations by full name (a
// missing one added only when the user agrees), the
// memo "Created from Transfer #…", the amounts and the date, and every line
// with the item found by full name and the sender's item code kept in
// TxnLineID. The transfer itself is not written; the user saves it. A
// location that is added is written at once.
namespace WorkOrders {

class WorkOrderDocument;

class TransferXmlLoader
{
public:
    explicit TransferXmlLoader(WorkOrderDocument &doc);

    // Yes/No questions with the program's default title; false when not set.
    std::function<bool(const QString &text)> ask;
    // Message boxes without a title.
    std::function<void(const QString &text)> message;

    enum class Outcome {
        Loaded,    // the transfer was filled
        Cancelled, // a question was answered No, or the file holds no header row
        Refused,   // the file was not read or holds another kind of document (a box said why)
        Failed     // an error box was shown; what was filled so far stays
    };
    Outcome loadFile(const QString &path);
    Outcome load(const Exchange::DocumentFile &file);

    // The source location chosen by the load (the header's Warehouse).
    int sourceKey = 0;

    // The open dialog's title.
    QString dialogTitle() const;

private:
    Outcome run(const Exchange::DocumentFile &file);
    bool question(const QString &text);
    void show(const QString &text);

    WorkOrderDocument *m_doc;
};

// The proposed file of "Save XML": <folder>/<company>_<kind><number>.xml with
// the company name and number reduced to ASCII letters and digits.
QString transferXmlFileName(const QString &folder, const QString &company, const QString &kind, const QString &number);

}
