/*
 * Creates request processors through one replaceable factory shared by the whole process; an empty
 * factory and one that returns null end in the same error 429.
 */
#include "platform/accounting/RequestProcessor.h"

namespace AccountingProcessor {

namespace {

Factory &installedFactory()
{
    // Built empty on first use, so it is ready even for calls made during static initialisation.
    static Factory factory;
    return factory;
}

}

// m_what reads the member because the parameter has already been moved from; this relies on
// m_description being declared before m_what.
Error::Error(qint32 number, QString description)
    : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

std::unique_ptr<RequestProcessor> create(const QString &programmaticId)
{
    if (const Factory &factory = installedFactory()) {
        std::unique_ptr<RequestProcessor> processor = factory(programmaticId);
        if (processor)
            return processor;
    }
    throw Error(CannotCreateObject,
                QStringLiteral("The accounting package's request processor \"%1\" is not installed on this "
                               "computer, so the program cannot reach the accounting package.")
                    .arg(programmaticId));
}

void setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

}
