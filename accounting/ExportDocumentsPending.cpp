#include "accounting/ExportRun.h"

#include <stdexcept>

// Stands in for the document runs until they are built.
namespace QbExportRun {

End runDocumentExport(const QString &regim, Frame &)
{
    throw std::runtime_error(QStringLiteral("The export of %1 documents to the accounting package is not built yet.")
                                 .arg(regim)
                                 .toStdString());
}

}
