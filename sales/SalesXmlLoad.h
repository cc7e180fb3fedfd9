#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace Exchange {
struct DocumentFile;
}

// Filling the open sales document from an XML document exchange file: the
// customer (found, or added with consent), terms, addresses, discount, taxes,
// shipping and every line, then the recalculation. Nothing of the document
// is written; the customer, payment term and locations the file names are
// added only after the user has seen and confirmed them.
namespace Sales {

class SalesDocument;

class SalesXmlLoader
{
public:
    explicit SalesXmlLoader(SalesDocument &doc);

    // Yes/No questions (title "Yes or not"); false when not set.
    std::function<bool(const QString &text)> ask;
    // Message boxes: text, title ("" for none), critical.
    std::function<void(const QString &text, const QString &title, bool critical)> message;

    enum class Outcome {
        Loaded,    // the document was filled
        Cancelled, // a question was answered No, or the file holds no header
        Refused,   // the file was not read (a box said why)
        Failed     // an error box titled "Invoice Load XML" was shown
    };
    Outcome loadFile(const QString &path);
    Outcome load(const Exchange::DocumentFile &file);

    // The current line of the grid when loading starts (-1: the last line).
    int currentRow = -1;
    // What the customer box shows after the load.
    QString customerBoxText;
    // What the P.O. box shows (purchase sources).
    QString poBoxText;
    // The records that were added to the lists ("Customer: X", "Payment term: Y" …).
    QStringList added;

private:
    Outcome run(const Exchange::DocumentFile &file);
    void show(const QString &text, const QString &title = {}, bool critical = false);
    bool question(const QString &text);
    SalesDocument &m_doc;
};

}
