/*
 * Folds differing spellings of a company name into one comparable form, and tests whether a query
 * looks like a code or its beginning. simplify starts from normalize's result. The code tests
 * count code points, so a surrogate pair is one character, and leave folding to the caller.
 */
#include "company/name_match.h"

#include "core/text.h"

#include <QList>
#include <algorithm>

namespace tickora::company {

namespace {
const QString kKabushikiGaisha = QStringLiteral("株式会社");
const QString kHoldings = QStringLiteral("ホールディングス");
const QString kGroup = QStringLiteral("グループ");
} // namespace

QString normalize(const QString& value)
{
    return core::removeWhitespace(value.normalized(QString::NormalizationForm_KC)).toLower();
}

QString simplify(const QString& value)
{
    // NFKC has already turned ㍿ into 株式会社 here, so both spellings are dropped below.
    QString s = normalize(value);
    if (s.startsWith(kKabushikiGaisha))
        s.remove(0, kKabushikiGaisha.size());
    if (s.endsWith(kKabushikiGaisha))
        s.chop(kKabushikiGaisha.size());
    s.replace(kHoldings, QStringLiteral("hd"));
    s.replace(kGroup, QStringLiteral("g"));
    return s;
}

namespace {
bool isDigit(uint c)
{
    return QChar::digitValue(char32_t(c)) >= 0;
}
} // namespace

bool isDirectCode(const QString& upper)
{
    const QList<uint> cps = upper.toUcs4();
    if (cps.size() != 4 || cps[0] == U'0')
        return false;
    if (!isDigit(cps[0]) || !isDigit(cps[1]) || !isDigit(cps[2]))
        return false;
    return isDigit(cps[3]) || QChar::isLetter(char32_t(cps[3]));
}

bool isCodeStart(const QString& upper)
{
    if (upper.size() > 6) // three code points take at most six UTF-16 units
        return false;
    const QList<uint> cps = upper.toUcs4();
    // all_of is true for an empty list, hence the separate check. Unlike in isDirectCode, a
    // leading 0 passes.
    return !cps.isEmpty() && cps.size() <= 3 && std::all_of(cps.begin(), cps.end(), isDigit);
}

} // namespace tickora::company
