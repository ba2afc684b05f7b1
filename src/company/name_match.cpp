#include "company/name_match.h"

#include "core/text.h"

#include <QList>
#include <algorithm>

namespace tickora::company {

namespace {
const QString kKabushikiGaisha = QStringLiteral("株式会社");
const QString kHoldings = QStringLiteral("ホールディングス");
const QString kGroup = QStringLiteral("グループ");
const QString kTosho = QStringLiteral("東証");

// Hiragana that has a katakana of its own: ぁ to ゖ, and ゝ ゞ.
bool isFoldedHiragana(char16_t u)
{
    return (u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E;
}
} // namespace

QString normalize(const QString& value)
{
    return core::removeWhitespace(value.normalized(QString::NormalizationForm_KC)).toLower();
}

bool holdsHiragana(const QString& value)
{
    return std::any_of(value.cbegin(), value.cend(),
                       [](QChar c) { return isFoldedHiragana(c.unicode()); });
}

QString foldKana(const QString& value)
{
    // Hiragana U+3041..U+3096 and the iteration marks U+309D, U+309E lie
    // 0x60 below their katakana; neither block holds a surrogate.
    constexpr char16_t kToKatakana = 0x60;
    QString out = value;
    bool folded = false;
    bool marks = false;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (isFoldedHiragana(u)) {
            c = QChar(char16_t(u + kToKatakana));
            folded = true;
        } else if (u == 0x3099 || u == 0x309A) {
            marks = true;
        }
    }
    if (!folded && !marks)
        return value;
    // A mark on its own follows a kana whose voiced form exists: カ and ゙
    // make ガ, as ガ itself is written.
    return marks ? out.normalized(QString::NormalizationForm_C) : out;
}

QString simplify(const QString& value)
{
    return simplifyNormalized(normalize(value));
}

QString simplifyNormalized(QString s)
{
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

namespace {
qsizetype skipWhitespace(const QString& text, qsizetype from)
{
    while (from < text.size() && core::isWhitespace(text.at(from).unicode()))
        ++from;
    return from;
}

// The text between `begin` and `end` when it is a code, else nothing.
QString codeBetween(const QString& upper, qsizetype begin, qsizetype end)
{
    if (begin >= end)
        return {};
    const QString code = upper.mid(begin, end - begin);
    return isDirectCode(code) ? code : QString();
}
} // namespace

QString codeWithoutMarket(const QString& upper)
{
    // Before the code: 東証 with an optional colon, or TSE: and TYO:.
    for (const QLatin1String mark : {QLatin1String("TSE:"), QLatin1String("TYO:")}) {
        if (upper.startsWith(mark))
            return codeBetween(upper, skipWhitespace(upper, mark.size()), upper.size());
    }
    if (upper.startsWith(kTosho)) {
        qsizetype at = skipWhitespace(upper, kTosho.size());
        if (at < upper.size() && upper.at(at) == QLatin1Char(':'))
            at = skipWhitespace(upper, at + 1);
        return codeBetween(upper, at, upper.size());
    }
    // After it: .T, .JP, or JP after white space.
    for (const QLatin1String mark : {QLatin1String(".T"), QLatin1String(".JP")}) {
        if (upper.endsWith(mark))
            return codeBetween(upper, 0, upper.size() - mark.size());
    }
    const QLatin1String jp("JP");
    if (upper.endsWith(jp)) {
        qsizetype end = upper.size() - jp.size();
        if (end == 0 || !core::isWhitespace(upper.at(end - 1).unicode()))
            return {};
        while (end > 0 && core::isWhitespace(upper.at(end - 1).unicode()))
            --end;
        return codeBetween(upper, 0, end);
    }
    return {};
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
