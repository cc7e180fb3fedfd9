#include "templates/ui/TemplatesCommands.h"

#include "templates/catalogue/TemplateFields.h"
#include "templates/files/LayoutFile.h"
#include "templates/ui/frmNewProperties.h"

#include "core/EditorRequests.h"
#include "core/CommandRegistry.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

// The field catalogue of the layout kind: the RMA ticket and the statement
// have their own, the rest are named by the kind.
QString catalogueKind(const TemplateDesignerRequest &r, const QString &currentForm)
{
    if (!r.catalogueKind.isEmpty())
        return r.catalogueKind;
    if (currentForm == QLatin1String("CustomerRMA") || currentForm == QLatin1String("Customer statement"))
        return currentForm;
    return r.pbRegim;
}

}

void registerTemplatesCommands(CommandRegistry &registry, AppContext &)
{
    registry.registerEditor<TemplateDesignerRequest>([](const TemplateDesignerRequest &r) {
        // A window of its own per open: every input comes from this request,
        // nothing from an earlier caller.
        frmNewProperties window(r.owner);
        window.pbRegim = r.pbRegim;
        window.pbKey = r.key;
        window.pbNew = r.pbNew;
        window.mbCurrent_Form = r.currentForm.isEmpty() ? r.pbRegim : r.currentForm;
        window.iFile = r.iFile.isEmpty()
            ? LayoutFile::rememberedFile(window.mbCurrent_Form, LayoutFile::defaultFile(window.mbCurrent_Form))
            : r.iFile;
        window.pbProductCode = r.productCode;
        window.pbInvDescription = r.invDescription;
        window.pbSalesPrice = r.salesPrice;
        window.savedKey = r.savedKey;
        window.setProperty("pbKey", r.key);
        if (!r.caption.isEmpty())
            window.setWindowTitle(r.caption);
        modFunctions::LoadTemplateFields(catalogueKind(r, window.mbCurrent_Form));
        window.Form_Load(&TemplateFieldCatalogue::current());
        QGuiApplication::restoreOverrideCursor();
        if (r.reference)
            *r.reference = &window;
        window.exec();
        return false;
    });

    // The customer list's statement options: the statement layout, found by name.
    registry.registerCommand(QStringLiteral("frmNewProperties:Customer statement"), [] {
        TemplateDesignerRequest r;
        r.pbRegim = QStringLiteral("Customer statement");
        r.currentForm = QStringLiteral("Customer statement");
        r.owner = QApplication::activeWindow();
        CommandRegistry::instance().openEditor(r);
    });
}
