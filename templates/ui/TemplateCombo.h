#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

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

}
