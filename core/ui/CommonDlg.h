#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPrinter;
class QWidget;

// The common dialog control: a window keeps one, sets its properties, calls a
// Show method and reads the properties back. The dialogs are Qt's own, asked
// through the program's dialog seam (platform/Dialogs) so that tests answer
// them. A cancelled file, colour or page dialog with CancelError set throws
// CommonDlgRules::DialogCancelled (error 32755).
class CommonDlg : public QObject
{
    Q_OBJECT
public:
    explicit CommonDlg(QWidget *window = nullptr);
    ~CommonDlg() override;

    QWidget *hOwner = nullptr;   // owner of the dialogs; none: the control's window
    QString DefaultExt;
    int flags = 0;
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;
    int Min = 0;
    int Max = 0;
    bool CancelError = false;
    bool MultiSelect = false;
    // One store: the proposed name before a file dialog, the chosen path after it.
    QString FileName;
    QString &DefaultFilename = FileName;
    QString DialogTitle;
    QString InitialDir;
    QString Filter;
    int FilterIndex = 1;
    QString FontName = QStringLiteral("Arial");
    int FontSize = 10;
    int FontCharSet = 0;
    qint32 FontColor = 0;        // 0x00BBGGRR
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;

    // The full paths and the bare file names of the last file choice.
    QStringList Paths;
    QStringList FileNames;

    // The printer the printer and page dialogs set up (the program's current
    // printer); the control keeps one of its own when none is given.
    void setPrinter(QPrinter *printer) { m_printer = printer; }
    QPrinter *printer();

    void ShowOpen();
    void ShowSave();
    void ShowFont();
    // The chosen colour (0x00BBGGRR); Null when cancelled.
    QVariant ShowColor();
    void ShowPageSetup();
    void ShowPrinter();

private:
    QWidget *owner() const;
    void showFile(bool save);
    void cancelled();
    QPointer<QWidget> m_window;
    QPrinter *m_printer = nullptr;
    QPrinter *m_ownPrinter = nullptr;
};
