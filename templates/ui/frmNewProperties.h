#pragma once

#include "templates/designer/DesignerModel.h"
#include "templates/store/DesignerStore.h"

#include <QImage>

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAction;
class frmBarCode;
class frmCoordinates;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollBar;
class QToolButton;

namespace DesignerView {
class BandView;
class DividerView;
class ElementView;
class HandleView;
class Overlay;
class RulerView;
}

// The layout designer window: the page with its four bands in a scrolled
// viewport, dividers that resize bands and page, rulers, the dot grid and
// snapping, the toolbar of element tools, the element menus and the property
// panel. It is a view over a DesignerModel: every mouse gesture ends in one
// model operation, after which the window shows what the model holds.
//
// Elements are child widgets of their band: labels, data fields, images and
// barcodes are drawn by the designer's element view, boxes and lines by the
// ShapeM and LineM controls. Moves and resizes follow the mouse on screen and
// reach the model on release; the ghost frame, the ghost line and the rubber
// band are drawn on a transparent overlay above each band.
class frmNewProperties : public QDialog
{
    Q_OBJECT

public:
    explicit frmNewProperties(QWidget *parent = nullptr);
    ~frmNewProperties() override;

    // What the caller sets before showing the window.
    QString pbRegim;          // the layout kind; label kinds use the footer band alone
    int pbKey = -1;           // the template row
    bool pbNew = false;
    QString iFile;            // the layout file in use
    QString mbCurrent_Form;   // the settings section of the kind
    QString pbProductCode;    // sample values of the item of a label
    QString pbInvDescription;
    QString pbSalesPrice;

    // Sets up the window for pbRegim: band heights of a label layout, field
    // lists from the catalogue loaded for the kind, a clean design.
    void openDesigner(const TemplateFieldCatalogue *catalogue = &TemplateFieldCatalogue::current());

    Designer::DesignerModel &model() { return m_model; }

    // Opens the window on its template row (pbKey, pbNew, or by name for
    // mbCurrent_Form "CustomerRMA" and "Customer statement") and reads its
    // layout. False when the row could not be opened (reported; Save then
    // reports it again).
    bool Form_Load(const TemplateFieldCatalogue *catalogue = &TemplateFieldCatalogue::current());
    // Clears the design and builds it from a print layout text; a label
    // designer refuses another kind's layout ("It is not label template").
    void LoadLayoutText(const QString &text);
    // Stores the design into the open row; false when it failed (reported).
    bool SaveLayoutText();
    void cmdNew_Click();
    void cmdOpen_Click();
    void cmdSave_Click();
    void cmdSaveAs_Click();
    const Designer::TemplateRow &openRow() const { return m_row; }
    QString fileInUse() const { return m_fileInUse; }
    // Where the key of the row saved is written (may be null).
    int *savedKey = nullptr;
    // The picture an image reference shows (null: the placeholder).
    QImage picture(const QString &reference);

    // The formatting commands of the element menus, by item name
    // ("mnuFont", "mnuRightJustifyF", "mnuLoadPicture", "mnuCoordinates" ...).
    void menuCommand(const QString &name);
    void mnuWidth_Click(int width);     // box border width 1 to 10
    void mnuLineWidth_Click(int width); // line width 1 to 10
    QAction *menuItem(const QString &name) const { return m_menuItems.value(name); }
    QAction *widthItem(bool line, int width) const
    {
        return (line ? m_lineWidthItems : m_boxWidthItems).at(size_t(width - 1));
    }
    // Hooks for tests: the barcode and coordinates dialogs are handed here
    // instead of being shown; the hook answers them (accept or reject).
    std::function<void(frmBarCode &)> barcodeDialogHook;
    std::function<void(frmCoordinates &)> coordinatesDialogHook;

    // Lays out page, bands, dividers, scroll bars and captions from the model.
    void ArrangeBands();
    void DrawRulers();
    // Shows the element (creating or updating its widget) as the model holds it.
    void syncElement(Designer::ElementId id);
    void syncAll();

    // The edit commands.
    void cutSelected();
    void copySelected();
    void pasteClipboard(std::optional<std::pair<Layout::Band, QPoint>> target = std::nullopt);
    void deleteSelected();

    // Parts the tests drive.
    QWidget *page() const;
    QWidget *viewport() const;
    QWidget *band(Layout::Band band) const;
    QWidget *divider(Designer::Divider divider) const;
    QWidget *element(Designer::ElementId id) const;
    QWidget *handle(int set, int index) const; // set 0 text, 1 shape, 2 line
    QScrollBar *verticalScrollBar() const { return m_vScroll; }
    QScrollBar *horizontalScrollBar() const { return m_hScroll; }
    QLineEdit *gridBox() const { return m_txtGrid; }
    QCheckBox *snapBox() const { return m_chkGrid; }
    QToolButton *toolButton(Designer::Tool tool) const;
    QLineEdit *panelBox(Designer::PanelBox box) const { return m_propBox[size_t(box)]; }
    QLineEdit *captionBox() const { return m_txtPropCaption; }
    QFrame *propertyPanel() const { return m_frmProperties; }
    QLabel *kindLabel() const { return m_lblTypeEl; }
    QAction *pasteAction() const { return m_mnuPaste; }
    QMenu *editMenu() const { return m_mnuEdit; }
    QMenu *elementMenu(Designer::Kind kind) const { return m_elementMenu[size_t(kind)]; }
    QComboBox *fieldList(Layout::Band band) const { return m_cmbField[size_t(band)]; }
    QComboBox *panelFieldList(Layout::Band band) const { return m_cmbPropField[size_t(band)]; }
    // Pixels per twip of the page (a pixel is 15 twips).
    static int toPixels(double twips);
    static int toTwips(double pixels);

    // Hooks for tests: a popup menu is handed here instead of being shown.
    std::function<void(QMenu *, QPoint)> popupHook;

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class DesignerView::BandView;
    friend class DesignerView::DividerView;
    friend class DesignerView::ElementView;
    friend class DesignerView::HandleView;

    void buildMenus();
    void buildToolbar(QWidget *bar);
    void buildPanel();
    void layoutWork();
    void fillFieldLists(const TemplateFieldCatalogue *catalogue);
    void setTool(Designer::Tool tool);
    void releaseToolButtons(bool includingBarcode);
    void showSelection();
    void hideHandles();
    void updateCommands();
    void popup(QMenu *menu, QPoint globalPos);
    void scrollTo();
    void gridBoxLeft();
    void panelBoxLeft(Designer::PanelBox box);
    void pickField(Layout::Band band, int row, bool fromPanel);
    DesignerView::BandView *bandView(Layout::Band band) const { return m_bands[size_t(band)]; }
    QWidget *widgetOf(Designer::ElementId id) const;
    void removeElementWidgets();
    void showDesign(const Layout::LayoutDesign &design);

    // Gestures on elements, handles, bands and dividers (band twips).
    void elementPressed(Designer::ElementId id, Qt::MouseButton button, QPoint bandPoint, QPoint globalPos);
    void elementDragged(Designer::ElementId id, QPoint bandPoint);
    void elementReleased(Designer::ElementId id, Qt::MouseButton button, QPoint bandPoint);
    void handlePressed(int set, int index, Qt::MouseButton button, QPoint bandPoint, QPoint globalPos);
    void handleDragged(int set, int index, QPoint bandPoint);
    void handleReleased(int set, int index, QPoint bandPoint);
    void bandPressed(Layout::Band band, Qt::MouseButton button, QPoint bandPoint, QPoint globalPos);
    void bandDragged(Layout::Band band, QPoint bandPoint);
    void bandReleased(Layout::Band band, Qt::MouseButton button, QPoint bandPoint);
    void bandDoubleClicked(Layout::Band band, Qt::MouseButton button, QPoint bandPoint, QPoint globalPos);
    // The innermost box with a transparent inside round a band point.
    std::optional<Designer::ElementId> hollowBoxAt(Layout::Band band, QPoint bandPoint) const;
    // A box's or line's events become the designer's gestures.
    void connectControl(class LayoutControl *control, Designer::ElementId id);
    // The text, field, picture or barcode beneath a box or line at a point of
    // their band (pixels).
    std::optional<Designer::ElementId> elementBeneath(const QWidget *control, QPoint bandPixel) const;
    void elementDoubleClicked(Designer::ElementId id);
    void focusElement(Designer::ElementId id);
    void dividerDragged(Designer::Divider divider, int edgeTwips);
    void dividerReleased();

    Designer::DesignerModel m_model;
    Designer::TemplateRow m_row;
    QString m_fileInUse;
    QHash<QString, QImage> m_pictures;
    QHash<QString, QAction *> m_menuItems;
    std::array<QAction *, 10> m_boxWidthItems{};
    std::array<QAction *, 10> m_lineWidthItems{};
    void showTicks();
    void fontCommand();
    void colourCommand();
    void loadPictureCommand();
    void barcodeProperties();
    void coordinatesCommand(bool line);

    QWidget *m_work = nullptr;
    QWidget *m_viewport = nullptr; // picParent
    QWidget *m_page = nullptr;     // picChild
    std::array<DesignerView::BandView *, 4> m_bands{};
    std::array<DesignerView::DividerView *, 3> m_bandDividers{};
    DesignerView::DividerView *m_dividerBottom = nullptr; // picDivider4
    DesignerView::DividerView *m_dividerRight = nullptr;  // picDividerVer
    DesignerView::RulerView *m_rulerH = nullptr;
    DesignerView::RulerView *m_rulerV = nullptr;
    QScrollBar *m_vScroll = nullptr;
    QScrollBar *m_hScroll = nullptr;
    QLabel *m_lblDetailHead = nullptr;
    QLabel *m_lblDetail = nullptr;
    bool m_centimetres = false;

    std::array<QToolButton *, 6> m_toolButtons{}; // by Option1 index
    std::array<QComboBox *, 4> m_cmbField{};
    QCheckBox *m_chkGrid = nullptr;
    QLineEdit *m_txtGrid = nullptr;
    QToolButton *m_cmdInch = nullptr;

    QFrame *m_frmProperties = nullptr;
    QLabel *m_lblTypeEl = nullptr;
    std::array<QLabel *, 4> m_propLabel{};
    std::array<QLineEdit *, 4> m_propBox{};
    QLabel *m_lblPropCaption = nullptr;
    QLineEdit *m_txtPropCaption = nullptr;
    std::array<QComboBox *, 4> m_cmbPropField{};

    QMenu *m_mnuEdit = nullptr;
    QAction *m_mnuCut = nullptr;
    QAction *m_mnuCopy = nullptr;
    QAction *m_mnuPaste = nullptr;
    QAction *m_mnuDelete = nullptr;
    std::array<QMenu *, 6> m_elementMenu{};
    std::array<QAction *, 6> m_elementMenuAction{};

    QHash<quint64, QPointer<QWidget>> m_widgets; // element widgets by kind and index
    std::array<DesignerView::HandleView *, 6> m_textHandles{};
    std::array<DesignerView::HandleView *, 8> m_shapeHandles{};
    std::array<DesignerView::HandleView *, 3> m_lineHandles{};
    std::array<DesignerView::Overlay *, 4> m_overlays{};

    // Gesture state.
    QPoint m_pressPoint;        // band twips of an element or handle press
    QRect m_startBox;           // the element's box at the press
    QRect m_ghostBox;           // where a resize or ghost frame stands now
    QString m_lastGridText = QStringLiteral("2");
    bool m_elementDrag = false;
    bool m_handleDrag = false;
    QPoint m_rubberStart, m_rubberEnd;
    bool m_rubberActive = false;
    // A box pressed through the band inside it: the band's moves and release are its.
    std::optional<Designer::ElementId> m_pressedThrough;
    // The element a press on a box or line went to (one beneath it, or itself):
    // the moves and the release that follow are its.
    std::optional<Designer::ElementId> m_pressTarget;
    std::optional<std::pair<Layout::Band, QPoint>> m_pastePoint;
    int m_dividerOffset = 0;
};
