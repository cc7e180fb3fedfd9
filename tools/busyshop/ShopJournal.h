#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>

// What each workstation of the busy shop did, as it believes it happened:
// one journal file per worker process, written a line at a time straight to
// the file (no buffer of the process's own), so that a worker killed in the
// middle of a save leaves every line it wrote before and the begun save
// without its end: that save is in doubt (it may or may not have committed).
//
//   begin <op> <kind> <table> <key> <id> <time> <lines>
//   end   <id> <outcome> <key> <number> <time> <message>
//
// op is "save" or "delete"; table the document's header table; key -1 for a
// new document; id unique over the whole run; time in microseconds since the
// epoch (one clock, one machine); lines the signature of what a save writes
// (Shop::signature); outcome "saved", "refused", "failed" or "deleted".
namespace Shop {

struct Op
{
    QString op;    // "save" or "delete"
    QString kind;  // the editor or list kind ("Invoice", "Order", "Till" …)
    QString table; // the header table
    int key = -1;  // the document's key (for a new one: the key it got when saved)
    QString id;
    qint64 begun = 0;
    QString lines;
    bool ended = false;
    QString outcome;
    QString number;
    qint64 finished = 0;
    QString message;
    QString worker; // the journal's name

    bool committed() const { return ended && (outcome == QLatin1String("saved") || outcome == QLatin1String("deleted")); }
    bool inDoubt() const { return !ended; }
    // Ended at most at this time: a save in doubt may have committed as late as
    // the end of the run.
    qint64 latestEnd() const { return ended ? finished : std::numeric_limits<qint64>::max(); }
};

qint64 now();

// A line's part of a signature: item key, quantity and description, or for a
// payment line what it applies, how much and its notes.
QString lineSignature(int productKey, double quantity, const QString &description);
QString paymentLineSignature(const QString &appliesKind, int documentKey, double amount, const QString &notes);
// The lines' parts in one text, sorted, so that the order of the lines does
// not count.
QString signature(QStringList lines);

class Journal
{
public:
    explicit Journal(const QString &path);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;

    void begin(const QString &op, const QString &kind, const QString &table, int key, const QString &id,
               const QString &lines);
    void end(const QString &id, const QString &outcome, int key, const QString &number, const QString &message);

private:
    void write(const QStringList &fields);
    int m_fd = -1;
};

// Every journal of the run folder, each begun operation once.
QList<Op> readJournals(const QString &folder);

}
