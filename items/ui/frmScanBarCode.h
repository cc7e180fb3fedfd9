#pragma once

#include "items/ScanBarCode.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class ItemReceiver;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// "Scan bar code": takes codes from a barcode scanner (or the keyboard)
// while a document editor is open and adds the scanned items to it, one line
// or one more unit per scan. One Enter in the entry box is one scan.
//
// The window holds its editor by a guarded pointer: an editor closed (or
// deleted) while the window is open is never called, and a scan then says
// that nothing was added. After each scan the entry box rests for 0.3 s on a
// timer, the window staying responsive; what the scanner types meanwhile is
// kept and typed into the box after the rest, so no scan is lost.
class frmScanBarCode : public QDialog
{
    Q_OBJECT
public:
    explicit frmScanBarCode(QWidget *parent = nullptr);

    // The document kind the scans go to.
    QString &pbRegim;
    // The editor that takes the items (a window that is an ItemReceiver).
    // Unset, the open editor of the kind is looked up among the editors the
    // main window opened.
    QPointer<QWidget> editor;

    QPlainTextEdit *Text2;
    QLabel *lblDescription;
    QPushButton *CancelButton;
    QPushButton *OKButton;
    QLabel *Label1;

    // The rules (sounds, question and item editor can be replaced).
    ScanBarCode scan;
    // The rest after each scan, in milliseconds.
    int pauseMs = 300;
    bool resting() const { return m_resting; }

    // Places the window 1,500 twips right of the editor's left edge and
    // `down` twips below its top, and shows it modally.
    void showFor(QWidget *editor, int down);

    // Enter in the entry box.
    void scanEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ItemReceiver *receiverNow() const;
    void endRest();

    QTimer *m_rest;
    bool m_resting = false;
    struct PendingKey
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    QList<PendingKey> m_pending;
};
