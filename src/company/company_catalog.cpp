/*
 * Every lookup goes through master(), so the first one triggers the file read and the rest work on
 * its kept result, falling back when it is null.
 */
#include "company/company_catalog.h"

namespace tickora::company {

CompanyCatalog::CompanyCatalog(QString path, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
}

const CompanyMaster* CompanyCatalog::master()
{
    if (!m_read) {
        // Set first, so a failed read is not retried and a loadFailed() slot calling back gets
        // null, not recursion.
        m_read = true;
        m_master = CompanyMaster::load(m_path);
        if (!m_master)
            emit loadFailed();
    }
    return m_master ? &*m_master : nullptr;
}

QString CompanyCatalog::nameOf(const QString& code)
{
    const CompanyMaster* companies = master();
    const Company* listed = companies ? companies->byCode(code) : nullptr;
    return listed ? listed->name : QString();
}

QString CompanyCatalog::symbolOf(const QString& code)
{
    const CompanyMaster* companies = master();
    if (const Company* listed = companies ? companies->byCode(code) : nullptr)
        return quoteSymbol(*listed);
    // With no symbol set, code 12ab gives 12AB.T.
    Company unlisted;
    unlisted.code = code;
    return quoteSymbol(unlisted);
}

CompanyMaster::Resolution CompanyCatalog::resolve(const QString& text)
{
    const CompanyMaster* companies = master();
    if (!companies)
        return {nullptr, kCannotSearchText};
    return companies->resolve(text);
}

} // namespace tickora::company
