#pragma once

#include "encoders/scan/ScanBarCode.h"

#include <QDialog>

class ItemReceiver;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Scan bar code": takes codes from a barcode scanner (or the keyboard)
// while a document editor is open and adds the scanned items to it, one line
// or one more unit per scan. One Enter in the entry box is one scan.
class frmScanBarCode : public QDialog
{
    Q_OBJECT
public:
    explicit frmScanBarCode(QWidget *parent = nullptr);

    // The document kind the scans go to.
    QString &pbRegim;
    // The editor that takes the items; unset, the open editor of the kind is
    // looked up among the editors the main window opened.
    ItemReceiver *receiver = nullptr;

    QPlainTextEdit *Text2;
    QLabel *lblDescription;
    QPushButton *CancelButton;
    QPushButton *OKButton;
    QLabel *Label1;

    // The rules (sounds, question, pause and item editor can be replaced).
    ScanBarCode scan;

    // Places the window 1,500 twips right of the editor's left edge and
    // `down` twips below its top, and shows it modally.
    void showFor(QWidget *editor, int down);

    // Enter in the entry box.
    void scanEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ItemReceiver *editorOfKind() const;
};
