#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The rules behind the small document dialogs: the automatic notes that a
// status change appends to a document, and the standard comment texts
// (table Comments) that the comment editor adds and changes.
namespace WorkOrders {

// The non-empty lines of Company.AutoNote, in their order (lines end with
// CR LF, or LF in texts typed on this system). A missing row or an empty or
// Null value gives no line.
QStringList AutoNoteLines();
// What the automatic-note box returns: the note, a blank and the date in the
// system's short date format.
QString AutoNoteResult(const QString &note, const QDate &date);

// The longest comment text the table holds.
inline constexpr int CommentMaxLength = 250;

// One row of Comments being edited: load it (or start a new one), then Save.
class CommentRecord
{
public:
    int pbKey = 0;      // Comments.PKey; after saving a new comment, its key
    bool pbNew = false;

    struct Outcome
    {
        bool saved = false;
        QString message; // the refusal or the database error to show
        bool focusText = false;
    };

    // Reads the row (pbNew: no row; the text empty, not inactive). A row that
    // is gone raises ado::Error.
    void Load();
    QString text() const { return m_text; }
    bool inactive() const { return m_inactive; }

    // Refuses an empty text ("Please enter text") and a text another comment
    // already has (compared trimmed and without regard to case); otherwise
    // stores the trimmed text and the flag in one statement. A failed write
    // leaves the table as it was.
    Outcome Save(const QString &text, bool inactive);

private:
    QString m_text;
    bool m_inactive = false;
};

}
