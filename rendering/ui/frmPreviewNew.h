#pragma once

#include "rendering/LabelSheet.h"
#include "rendering/PrintOptions.h"
#include "rendering/TemplatePreview.h"

#include <QDialog>
#include <QImage>
#include <QPointF>
#include <QPrinter>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace Rendering {

// The drawing surface: shows the painted page image.
class PreviewSurface : public QWidget
{
public:
    using QWidget::QWidget;
    void setImage(QImage image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
};

// The template preview window: shows the page model of TemplatePreview one
// page at a time, zoomed, scrolled and paged through; prints it, exports it as
// PDF or the shown page as JPEG, and edits the print options. A caller sets
// the public members (pbRegim, PrintKeys, pbPrint ...), calls StartUp() and
// shows the window, usually with exec().
class frmPreviewNew : public QDialog, public TemplatePreview
{
    Q_OBJECT

public:
    explicit frmPreviewNew(QWidget *parent = nullptr);
    ~frmPreviewNew() override;

    // What the print dialog chose.
    struct PrintChoice
    {
        bool confirmed = false;
        bool range = false;
        int from = 1;
        int to = 1;
        int copies = 1;
    };
    // The print dialog; tests replace it. Receives the printer (whose settings
    // the dialog may change) and the starting values.
    std::function<PrintChoice(QPrinter &, const PrintChoice &)> printDialog;
    // The e-mail dispatch of the documents (kind, the print keys, the first
    // of which names the recipient, period from and to). The e-mail button stays disabled until the mail side sets it.
    static std::function<void(const QString &, const QList<qint32> &, const QString &, const QString &)> &emailDocument();
    // Whether the e-mail dispatch has a page for a kind; when set, the e-mail
    // button of a kind without one is disabled.
    static std::function<bool(const QString &)> &emailServes();
    // The HTML page of the documents in the fixed layout (kind, the print keys,
    // period from and to); "" when there is nothing to save. The HTML export
    // button of the fixed-layout preview stays disabled until the mail side
    // sets it.
    struct HtmlExporter
    {
        std::function<QString(const QString &, const QList<qint32> &, const QString &, const QString &)> page;
        // Writes the page to the file; false with the reason when it cannot.
        std::function<bool(const QString &, const QString &, QString *)> write;
        explicit operator bool() const { return page && write; }
    };
    static HtmlExporter &htmlExporter();

    // Lays the pages out in place of the template layout (the fixed-layout
    // preview sets it); empty: TemplatePreview::Form_Load.
    std::function<void(frmPreviewNew &)> layoutOverride;
    // The label wizard's sheet (kind "Label"): when set, pages are drawn
    // straight onto the surface and the printer from the wizard's values,
    // read anew at every page drawn.
    std::function<LabelSheetSource()> labelSheetSource;
    // The fixed-layout preview: the export button saves the documents as an
    // HTML page instead of the shown page as a JPEG picture.
    bool htmlExport = false;
    // The pages are the fixed layout's: the screen, the printer and the JPEG
    // export paint them by the fixed layout's own rules (PaintFixedPage).
    bool fixedLayout = false;
    // Label sheets of the fixed layout hide the e-mail and HTML export buttons.
    bool EmailVisible = true;
    bool HtmlExportVisible = true;

    // Lays every key out (TemplatePreview::Form_Load), restores the window's
    // place and fills the zoom box, the page buttons and the page size.
    void StartUp();
    QPrinter &printer() { return *m_printer; }

    // Window routines.
    void RefreshPage();
    void PaintPage(qint32 page);
    // The page at the window's zoom on a white picture, by the painter of
    // its kind of page.
    QImage renderPage(qint32 page);
    void PrintPages(qint32 first, qint32 last);
    void ArrangeScrollBars();
    void ShowPageCounter();
    void UpdateNavigationButtons();
    void ShowPageSize();
    double FitWidthZoom() const;
    double FitHeightZoom() const;
    double FitPageZoom() const;

    void cmdPrint_Click();
    // Prints every page, one copy, without the print dialog and without
    // showing the window (the window's print-without-preview).
    void PrintWithoutPreview();
    void cmdPrintOptions_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void cmdPdf_Click();
    void cmdExport_Click();
    void cmdExportHtml_Click();
    void cmdEmail_Click();
    void cmdNavigate_Click(int index);
    void cboZoom_Click();
    void cboZoom_Enter();
    void txtPage_Enter();
    void hs_Change(int value);
    void vs_Change(int value);

    // Controls, named as the window names them.
    QWidget *picControl = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPrintOptions = nullptr;
    QPushButton *cmdPdf = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdEmail = nullptr;
    QPushButton *cmdClose = nullptr;
    QLineEdit *txtPage = nullptr;
    QPushButton *cmdNavigate[4] = {};
    QComboBox *cboZoom = nullptr;
    QWidget *picCont = nullptr;
    PreviewSurface *picDoc = nullptr;
    QScrollBar *vs = nullptr;
    QScrollBar *hs = nullptr;
    QPushButton *cmdDummy = nullptr;
    QWidget *picCmd = nullptr;
    QLabel *lblRecord = nullptr;
    QLabel *lblPageSize = nullptr;
    QFrame *frmPrintOptions = nullptr;
    QRadioButton *Option1[2] = {};
    QLineEdit *txtTop = nullptr;
    QLineEdit *txtLeft = nullptr;
    QLineEdit *txtBottom = nullptr;
    QLineEdit *txtRight = nullptr;
    QCheckBox *chkWholeDoc = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    bool FirstActivation = true;
    QString templateFile;        // title of the PDF document
    bool pdfLandscape = false;   // the PDF export writes landscape pages
    // Where page position (0, 0) stands on the PDF's sheet, twips: pages laid
    // out on the printer's printable area set the area's top-left corner, so
    // the PDF keeps the printed page's margins.
    QPointF pdfOrigin;
    // Print jobs sent to the printer since the window was made.
    int printJobs() const { return m_printJobs; }
    // The size the window opens with when it has no place of its own yet.
    static constexpr int defaultWidthTwips = 10000;
    static constexpr int defaultHeightTwips = 8000;
    // The right margin the print options show: the page width less the left
    // margin and the width of the layout (the head band, or for layouts
    // without one, such as labels, what the pages hold).
    double rightMarginTwips() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void buildWindow();
    void Form_Resize();
    void Form_Unload();
    void placeSurface();
    void relayout();
    int printerOrientation() const;
    double printableHeightTwips() const;
    QString suggestedName() const;
    void printNow(bool withDialog);
    void fastPrintOnce();
    void placeByDefault();
    QWidget *mainWindow() const;

    std::unique_ptr<QPrinter> m_printer;
    double m_surfaceLeft = 0;  // twips within the container
    double m_surfaceTop = 0;
    bool m_printing = false;
    int m_printJobs = 0;
};

}
