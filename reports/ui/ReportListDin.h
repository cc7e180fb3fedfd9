#pragma once

#include "reports/ReportFonts.h"
#include "reports/ReportLayout.h"
#include "reports/ReportQuery.h"
#include "rendering/PrintOptions.h"

#include <QDate>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace Rendering {
class frmPreviewNew;
}

// The report wizard, embedded in the main window's report panel: the report
// list, the twelve column slots (field, shown, filter operator and values,
// sum, group and sort), the Location list of the location report and the
// special reports. The window maps its controls to a Reports::ReportSetup;
// the catalogue, the settings file and the queries are the reports library.
class ReportListDin : public QWidget
{
    Q_OBJECT
public:
    explicit ReportListDin(QWidget *parent = nullptr);
    ~ReportListDin() override;

    // Name of the report whose slots are shown (its settings file section).
    QString pbCurrent_Form;
    // Header printed on the report, set at every report choice; comments
    // printed at its end, kept while the window exists.
    QString ReportHeader;
    QString ReportComments;
    QString ReportSource;
    int GroupSlot = -1;
    int FillerField = 0;

    // The slots as they stand.
    Reports::ReportSetup setup() const;
    // The list position of the selected report.
    int currentPosition() const;
    const Reports::ReportInfo *currentReport() const;
    // Writes the report's own section of the settings file (what a run stores).
    bool saveCurrentChoices() const;

    // Selects a list position (a full report choice).
    void selectReport(int position);

    // The date picker: the box, the date it opens on; the chosen date, or
    // none when cancelled. Tests replace it.
    std::function<std::optional<QDate>(QLineEdit *box, const QDate &start)> pickDate;

    // The seven report fonts, back to the design fonts at every report choice.
    Reports::ReportFonts ReportFonts;

    // The printable width and height in twips of the program's printer for
    // an orientation (1 portrait, 2 landscape). Tests pin it.
    std::function<QSizeF(int orientation)> printerPage;
    // Called with the report's preview before it lays the report out; tests
    // pin its printer's page there.
    std::function<void(Rendering::frmPreviewNew &)> preparePreview;
    // Shows the report's preview (modal); tests read the window instead.
    std::function<void(Rendering::frmPreviewNew &)> showPreview;
    // Switches the printer's default orientation to the one the report needs
    // before its preview opens, and back when showing it fails.
    Rendering::PrinterControl printerControl;
    // Opens a written workbook with the desktop's program for it; false
    // when none could be started. Tests replace it.
    std::function<bool(const QString &path)> openWorkbook;
    // The folder the workbooks go to (the user's own files by default).
    QString workbookFolder;
    // The workbook the last run wrote.
    QString lastWorkbook;

    // Pixels of a size in twips.
    static int twips(int value);

    // Controls, named as the window's parts are named.
    QPushButton *cmdOK;
    QComboBox *ListReports;
    QCheckBox *chkFilter;
    QCheckBox *chkExcel;
    QGroupBox *Frame1;
    std::array<QRadioButton *, Reports::SlotCount> grpReport;
    std::array<QCheckBox *, Reports::SlotCount> chkReport;
    std::array<QComboBox *, Reports::SlotCount> Combo1;
    std::array<QComboBox *, Reports::SlotCount> Combo2;
    std::array<QLineEdit *, Reports::SlotCount> Text1;
    std::array<QLabel *, Reports::SlotCount> Label1;
    std::array<QLineEdit *, Reports::SlotCount> Text2;
    std::array<QCheckBox *, Reports::SlotCount> sbtTotal;
    std::array<QRadioButton *, Reports::SlotCount> srtReport;
    QLabel *lblGroupBy;
    QLabel *lblLocation;
    QComboBox *cmbLocation;
    QLabel *lblSpecial;
    QListWidget *lstSpecial;
    QPushButton *cmdAddSpecial;
    QPushButton *cmdLoadSpecReport;
    QPushButton *cmdEditSpecial;
    QPushButton *cmdClose;
    QPushButton *cmdSalesReceipt;
    QPushButton *cmdWOrder;
    QPushButton *cmdNewPayment;
    QPushButton *cmdPointofSale;

public slots:
    void Form_Show();
    void cmdAddSpecial_Click();
    void cmdLoadSpecReport_Click();
    void cmdEditSpecial_Click();
    void cmdClose_Click();
    void cmdOK_Click();
    void mnuSaveAs_Click();
    void mnuRHeader_Click();
    void mnuComments_Click();
    void ResetReportFonts();
    void mnuRHFont_Click();
    void mnuRFfont_Click();
    void mnuCHFont_Click();
    void mnuGFont_Click();
    void mnuDFont_Click();
    void mnuTOFont_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // Lays the report out in its preview, of that orientation, and shows it.
    void showReport(Reports::PlacedReport placed, Reports::ReportData data, int orientation);
    void ListReports_Click();
    void Combo1_Click(int slot);
    void Combo2_Click(int slot);
    void grpReport_Click(int slot);
    void showSetup(const Reports::ReportSetup &setup);
    // The reports and fields offered: those the user logged in may see.
    void offerByRights();
    // The slots as the user logged in may run them (Reports::shownTo).
    Reports::ReportSetup runSetup() const;
    void clearOptions(QButtonGroup *group);
    void openDatePicker(QLineEdit *box);
    int slotOfBox(QObject *box) const;
    bool locationShown() const;
    QList<int> locationKeys() const;
    void runShortcut(const QString &command);
    void updateShortcuts();
    void unload();
    // The font dialog on one report font; true when the user confirmed.
    bool chooseFont(Reports::ReportFont &font, bool withCharset);

    QList<Reports::ReportField> m_fields;
    QButtonGroup *m_groupOptions;
    QButtonGroup *m_sortOptions;
    bool m_unloaded = false;
};
