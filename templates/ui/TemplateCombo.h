#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QComboBox;
class QWidget;

// The template combos of the editors: the active templates of one kind by
// name (item data: the template key) and "<Add new>" last.
namespace Module1 {

// Fills the combo; writes the kind's default template first when the kind has
// no active template. Database failures reach the caller.
void FillTemplateCombo(QComboBox *combo, const QString &formName);

// Handles a choice in a template combo. key is the document's current
// template key (blank or Null counts as 0). The chosen entry's key is
// returned; "<Add new>" opens the screen options editor for a new template of
// the kind (placed at top and left, in twips, when top is not 0), refills the
// combo and returns the new key when it was saved, else the key given. The
// combo is left on the returned key.
int AddNewTemplateFromCombo(QComboBox *combo, QVariant &key, const QString &kind, int top, int left);

// The template command of an editor: opens the layout designer on the
// template chosen in the combo, for the layout kind (its settings section
// too) and the field catalogue of catalogueKind (empty: the kind). Nothing
// happens when no template or "<Add new>" is chosen, or when no designer is
// registered; returns whether the designer opened. Database failures reach
// the caller.
bool OpenChosenTemplateDesigner(QComboBox *combo, const QString &kind, QWidget *owner,
                                const QString &catalogueKind = {});
// Whether a layout designer is registered (template commands are enabled then).
bool TemplateDesignerAvailable();

// The layout designer of label templates ("Product", "CustomerLabel",
// "VendorLabel"): opens it for a template of the kind and returns the key it
// ends on (the given key when no designer is registered).
int OpenLabelDesigner(const QString &kind, int templateKey, QWidget *owner);
// The label template command of an editor: opens the designer for the
// template chosen in the editor's template list (its last entry is no
// template; with none chosen the user is asked to select one) and shows the
// user what went wrong. Returns the key the designer ended on; nothing when
// no designer opened.
std::optional<int> OpenChosenLabelTemplate(QComboBox *templates, const QString &kind, QWidget *owner);

}
