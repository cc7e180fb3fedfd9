#pragma once

#include <QString>

#include <array>

// The screen options editor without its window: one Template row of a
// document kind (or label kind) from load to close, its name, and the 55
// rows of its screen template text, each a check box (shown or hidden in the
// document editor) and a caption.
//
// Life cycle: set pbRegim, pbKey and pbNew; load(); activate() (again each
// time the window becomes active); the user edits; ok() stores the row, or
// the editor is closed and the row is dropped. Only ok() writes the database,
// in one transaction; a refused or failed ok() stores nothing.
class ScreenOptions
{
public:
    static constexpr int RowCount = 55;
    static constexpr int PrintWithoutPreviewRow = 45;

    struct Row
    {
        bool checked = false;
        QString caption;
        QString checkName = QStringLiteral("Check1");
        bool visible = false;        // the check box
        bool captionVisible = false; // the caption box
    };

    // Members set by the caller before load() and read back after close.
    QString pbRegim;
    qint32 pbKey = -1;
    bool pbNew = false;
    bool pbNeedSave = false;
    QString pbName;

    // What the window shows beside the rows.
    QString nameLabel = QStringLiteral("Template Name");
    QString kindCaption = QStringLiteral("Form Name");
    QString templateName;
    std::array<Row, RowCount> rows;

    static bool isLabelKind(const QString &kind);
    bool isLabelKind() const { return isLabelKind(pbRegim); }
    // The row being edited is not yet stored (a new template, or one started
    // by an import).
    bool isNewRow() const { return m_newRow; }

    // Reads the row (or starts a new one) and applies its screen template text.
    void load();
    // Names, visibility and captions of the rows for the kind, and row 45
    // from the settings file.
    void activate();
    // The check box rule: a caption box is enabled exactly when its box is
    // checked; for kinds with a header and a line location, rows 17 and 33
    // exclude each other.
    void setChecked(int row, bool on);
    bool captionEnabled(int row) const { return rows[size_t(row)].checked; }

    // The screen template text of all 55 rows, hidden rows written unchecked
    // (they are unchecked by the call, as the window shows them afterwards).
    QString buildScreenText();

    struct Outcome
    {
        bool ok = false;
        QString message; // shown without title when not ok
        bool focusName = false;
    };
    // Checks the name, stores the row, writes templ.txt and the
    // "Print without preview" setting, and sets pbKey and pbNeedSave.
    Outcome ok();
    // Closing without OK.
    void cancel() { pbNeedSave = false; }

    // The .dts form of the rows (hidden rows unchecked first). The file is
    // written by the window after asking about an existing file.
    QString dtsText();
    bool writeDts(const QString &path, QString *error);
    // Reads a .dts file into the rows. A template already stored is left
    // alone: the import starts a new, unnamed one. A file without any screen
    // template line is refused with a message and changes nothing.
    Outcome importDts(const QString &path);

private:
    void defaultVisibility();
    void applyText(const QString &text);
    void kindNames();

    bool m_newRow = false;
    QString m_formName;
    QString m_print;
    bool m_printSet = false;
    QString m_screen;
};
