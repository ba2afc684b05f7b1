#pragma once

#include <QString>
#include <QStringList>

namespace tickora::company {

// One record of the company master, as the program reads it.
struct Company {
    QString code;        // the `code` member as text; empty when missing
    QString name;        // the `name` member; empty when missing or null
    QStringList aliases; // the non-empty text elements of `aliases`, in order
    QString symbol;      // the `symbol` member; empty when missing

    // The code the program shows, sends and puts into page addresses.
    QString displayCode() const { return code.toUpper(); }
};

// The market symbol a company's quote is asked for: the record's `symbol`
// when it is not empty, else its code followed by ".T"; upper-cased either
// way.
inline QString quoteSymbol(const Company& company)
{
    const QString symbol =
        company.symbol.isEmpty() ? company.code + QStringLiteral(".T") : company.symbol;
    return symbol.toUpper();
}

} // namespace tickora::company
