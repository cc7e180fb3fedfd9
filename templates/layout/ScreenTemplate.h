#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <limits>
#include <map>
#include <optional>

// The screen template text: which elements of a window are shown and under
// which caption, one line per row, each ending with CR LF:
//
//   scrHead,check,<row>,<value>,<caption>
//
// value 1 shows the row's element; 0 (and 2, a greyed box) hides it. The
// caption is not escaped: a reader cuts it at its first comma. Stored in
// Template.TemplateScreen; a .dts file holds the same lines, each enclosed in
// double quotes.
//
// Reading takes the lines longer than 10 characters whose first two fields
// are "scrHead" and "check"; with at least 4 fields it takes the row and the
// value, with at least 5 the caption too. Any other line, or one whose row or
// value is not a whole number, is ignored.

struct ScreenTemplateLine
{
    qint32 row = 0;
    qint32 value = 0;
    std::optional<QString> caption; // absent in a line of 4 fields
};

// The valid lines of a screen template text, in text order.
QList<ScreenTemplateLine> readScreenTemplateLines(QStringView text);

// The screen template text held in a .dts file: lines of 3 characters or
// fewer are skipped, a line beginning with a double quote loses its first and
// last characters, and each line is put after a CR LF.
QString screenTemplateFromDts(QStringView fileText);

// The rows of one window's screen template. Reading a text over it changes
// only the rows the text names (a line of 4 fields keeps the row's caption),
// so rows missing from an older text keep what the window gave them.
class ScreenTemplate
{
public:
    struct Row
    {
        qint32 value = 0;
        QString caption;
    };

    ScreenTemplate() = default;
    explicit ScreenTemplate(QStringView text) { read(text); }

    // Applies the lines of text; rows outside [firstRow, lastRow] are ignored.
    void read(QStringView text, qint32 firstRow = std::numeric_limits<qint32>::min(),
              qint32 lastRow = std::numeric_limits<qint32>::max());

    bool contains(qint32 row) const { return m_rows.count(row) != 0; }
    // True when the row's value is 1.
    bool isShown(qint32 row) const;
    qint32 value(qint32 row) const;
    // The row's caption; fallback when the row is missing.
    QString caption(qint32 row, const QString &fallback = QString()) const;

    void setRow(qint32 row, qint32 value, const QString &caption);
    void setShown(qint32 row, bool shown) { m_rows[row].value = shown ? 1 : 0; }
    void setCaption(qint32 row, const QString &caption) { m_rows[row].caption = caption; }
    void clear() { m_rows.clear(); }

    const std::map<qint32, Row> &rows() const { return m_rows; }

    // Every row in ascending order as the text stores it. A caption is written
    // as typed (a comma in it cuts it when read back), except that line breaks
    // become blanks so that a caption cannot make lines of its own.
    QString text() const;
    // The .dts file form: every line of text() enclosed in double quotes.
    QString dtsText() const;

private:
    std::map<qint32, Row> m_rows;
};
