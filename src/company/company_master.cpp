#include "company/company_master.h"

#include "company/name_match.h"
#include "core/json_reader.h"
#include "core/text.h"

#include <QFile>
#include <QStringMatcher>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace tickora::company {

namespace {

using core::Json;

// Builds the records straight from the parser's events, without a document
// in between: the master is read on every start, so this is on the start-up
// path. Only `code`, `name`, `symbol` and `aliases` are kept; a string counts
// as itself and a whole number by its digits; other kinds count as no text.
// A member given twice counts as given the last time, as in a document.
class MasterBuilder final : public nlohmann::json_sax<Json> {
public:
    std::vector<Company> rows;
    bool topIsArray = false;
    QString failure;

    bool null() override { return scalar(nullptr); }
    bool boolean(bool) override { return scalar(nullptr); }
    bool number_integer(number_integer_t v) override
    {
        const std::string digits = std::to_string(v);
        return scalar(&digits);
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        const std::string digits = std::to_string(v);
        return scalar(&digits);
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(nullptr); }
    bool string(string_t& v) override { return scalar(&v); }
    bool binary(binary_t&) override { return scalar(nullptr); }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        if (m_depth == 2)
            m_field = k == "code"      ? Field::Code
                      : k == "name"    ? Field::Name
                      : k == "symbol"  ? Field::Symbol
                      : k == "aliases" ? Field::Aliases
                                       : Field::Other;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    enum class Field { Other, Code, Name, Symbol, Aliases };

    // m_depth counts the containers we are inside: 1 the list, 2 a record,
    // 3 a member's array or object.
    bool open(bool object)
    {
        ++m_depth;
        if (m_depth == 1) {
            topIsArray = !object;
        } else if (topIsArray && m_depth == 2) {
            if (!object)
                return notAnObject();
            rows.emplace_back();
        } else if (topIsArray && m_depth == 3) {
            setField(QString()); // a container is no text
            m_collectingAliases = m_field == Field::Aliases && !object;
        }
        return true;
    }

    bool close()
    {
        if (m_depth == 3)
            m_collectingAliases = false;
        --m_depth;
        return true;
    }

    bool scalar(const std::string* text)
    {
        if (!topIsArray)
            return true;
        if (m_depth == 1)
            return notAnObject();
        if (m_depth == 2)
            setField(text ? core::toQString(*text) : QString());
        else if (m_depth == 3 && m_collectingAliases && text && !text->empty())
            rows.back().aliases.append(core::toQString(*text));
        return true;
    }

    void setField(const QString& value)
    {
        Company& c = rows.back();
        switch (m_field) {
        case Field::Code:
            c.code = value;
            break;
        case Field::Name:
            c.name = value;
            break;
        case Field::Symbol:
            c.symbol = value;
            break;
        case Field::Aliases:
            c.aliases.clear();
            break;
        case Field::Other:
            break;
        }
    }

    bool notAnObject()
    {
        failure =
            QStringLiteral("element %1 of the company list is not an object").arg(rows.size());
        return false;
    }

    int m_depth = 0;
    Field m_field = Field::Other;
    bool m_collectingAliases = false;
};

const QString kNoInput = QStringLiteral("企業名または証券コードを入力してください。");
const QString kUnknownCode = QStringLiteral("登録されていない証券コードです。");
const QString kUnknownName =
    QStringLiteral("企業名を特定できません。証券コードを入力してください。");

constexpr qsizetype kExactBase = 100000;
constexpr qsizetype kPrefixBase = 10000;
constexpr qsizetype kContainsBase = 1000;

// The search field's text as resolution reads it: NFKC, trimmed.
QString prepared(const QString& raw)
{
    return core::trimWhitespace(raw.normalized(QString::NormalizationForm_KC));
}

// The code a prepared text names, upper-cased: the text itself when it has
// a code's shape, or the code inside a market's mark (7203.T, 東証7203);
// empty for any other text.
QString codeOf(const QString& value)
{
    const QString upper = value.toUpper();
    return isDirectCode(upper) ? upper : codeWithoutMarket(upper);
}

// A text that is no code, as names are matched against it: normalised (q)
// and simplified (sq); when it holds hiragana, also with the hiragana
// written as katakana (fq, fsq), for labels folded the same way.
struct NameQuery {
    QString q;
    QString sq;
    bool folded = false;
    QString fq;
    QString fsq;

    explicit NameQuery(const QString& value)
        : q(normalize(value)), sq(simplifyNormalized(q)), folded(holdsHiragana(q))
    {
        if (folded) {
            fq = foldKana(q);
            fsq = simplifyNormalized(fq);
        }
    }
};

// Whether a search for the record's code, as the program shows it, finds
// this very record: the code has a code's shape and no later record has
// taken it.
bool foundByItsCode(const CompanyMaster& master, const Company& company)
{
    // NFKC keeps ASCII as it is, and the shown code is upper-case already.
    const QString shown = company.displayCode();
    const bool ascii =
        std::all_of(shown.cbegin(), shown.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QString upper = ascii ? core::trimWhitespace(shown) : prepared(shown).toUpper();
    return isDirectCode(upper) && master.byCode(upper) == &company;
}

// Appends a text's code points. A lone surrogate stands for itself: no
// label holds one, so it can only ever be the one character a typo changed
// or added.
void appendCodePoints(std::u32string& out, const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
}

std::u32string codePoints(const QString& text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    appendCodePoints(out, text);
    return out;
}

// How close a label comes to a query with one typo: one code point added,
// dropped or changed.
enum class Typo { None, Beginning, Whole };

// Whether the label, or a beginning of it, is at most one typo away from
// the query. If a typo separates them, it can be put where they first
// differ; what follows must then agree, over the length the query fixes:
// the label's first m + 1 code points for a dropped one, m for a changed
// one and m - 1 for an added one. A label that is the query, or begins
// with it, needs no typo and counts too. The query has two code points at
// least.
Typo typoBetween(std::u32string_view q, std::u32string_view label)
{
    const size_t m = q.size();
    const size_t n = label.size();
    if (n + 1 < m)
        return Typo::None;
    // Most labels fail here: a typo after the first code point keeps q[0]
    // first; one at the start leaves q[1] first (q[0] added), or q[1] second
    // (changed), or q[0] second (one dropped before it).
    if (label[0] != q[0] && label[0] != q[1] && (n < 2 || (label[1] != q[0] && label[1] != q[1])))
        return Typo::None;
    size_t p = 0;
    for (const size_t common = std::min(m, n); p < common && q[p] == label[p];)
        ++p;
    if (p == m)
        return n == m ? Typo::Whole : Typo::Beginning;
    const auto verdict = [n](size_t covered) {
        return covered == n ? Typo::Whole : Typo::Beginning;
    };
    Typo best = Typo::None;
    // The query added q[p]: the label starts with the query without it.
    if (q.substr(p + 1) == label.substr(p, m - 1 - p))
        best = verdict(m - 1);
    // The query changed label[p] into q[p].
    if (best != Typo::Whole && n >= m && q.substr(p + 1) == label.substr(p + 1, m - 1 - p))
        best = std::max(best, verdict(m));
    // The query dropped label[p].
    if (best != Typo::Whole && n > m && q.substr(p) == label.substr(p + 1, m - p))
        best = std::max(best, verdict(m + 1));
    return best;
}

// Hands take() the matches best first until it answers that it wants no
// more; answers whether it still wanted more at the end. A single letter
// meets thousands of labels, and a few dozen of the best usually fill the
// list: the order is settled a stretch at a time, each four times the last,
// rather than all at once.
template <typename T, typename Better, typename Take>
bool takeBestFirst(std::vector<T>& matches, const Better& better, const Take& take)
{
    size_t ordered = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        if (i == ordered) {
            ordered = std::min(matches.size(), std::max<size_t>(32, 4 * ordered));
            std::partial_sort(matches.begin() + qsizetype(i), matches.begin() + qsizetype(ordered),
                              matches.end(), better);
        }
        if (!take(matches[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<CompanyMaster> CompanyMaster::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromJson(bytes, error);
}

std::optional<CompanyMaster> CompanyMaster::fromJson(const QByteArray& bytes, QString* error)
{
    MasterBuilder builder;
    QString readError;
    if (!core::readJsonSax(std::string_view(bytes.constData(), size_t(bytes.size())), builder,
                           readError)) {
        if (error)
            *error = builder.failure.isEmpty() ? readError : builder.failure;
        return std::nullopt;
    }
    CompanyMaster master;
    if (builder.topIsArray) {
        master.m_rows = std::move(builder.rows);
        master.m_byCode.reserve(qsizetype(master.m_rows.size()));
        for (size_t i = 0; i < master.m_rows.size(); ++i)
            master.m_byCode.insert(master.m_rows[i].code.toUpper(), int(i)); // the last one wins
    }
    return master;
}

const Company* CompanyMaster::byCode(const QString& key) const
{
    const auto it = m_byCode.constFind(key);
    return it == m_byCode.constEnd() ? nullptr : &m_rows[size_t(*it)];
}

// Every label's normalised and simplified text, each followed by a line
// feed, in one string per form. Normalised text holds no white space, so a
// query can never match across a separator, and one search over the whole
// string finds every label that contains the query. Beside them, the same
// texts as code points, for typos.
struct CompanyMaster::LabelIndex {
    QString allNormalized;
    QString allSimplified;
    std::vector<qsizetype> normalizedStart;
    std::vector<qsizetype> simplifiedStart;
    std::vector<qsizetype> length; // code points of the normalised label
    std::vector<int> row;
    std::vector<int> emptySimplified; // labels that simplify to nothing

    // Label i's normalised code points run from pointStart[2i] to
    // pointStart[2i + 1], its simplified ones from there to pointStart[2i + 2].
    std::u32string points;
    std::vector<size_t> pointStart;

    LabelIndex(const std::vector<Company>& rows, LabelForm form)
    {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!rows[r].name.isEmpty())
                add(rows[r].name, int(r), form);
            for (const QString& alias : rows[r].aliases)
                add(alias, int(r), form);
        }
        normalizedStart.push_back(allNormalized.size());
        simplifiedStart.push_back(allSimplified.size());
        pointStart.push_back(points.size());
    }

    void add(const QString& label, int r, LabelForm form)
    {
        QString n = normalize(label);
        if (form == LabelForm::Folded)
            n = foldKana(n);
        else if (form == LabelForm::WithHiragana && !holdsHiragana(n))
            return;
        if (n.isEmpty())
            return;
        const QString s = simplifyNormalized(n);
        if (s.isEmpty())
            emptySimplified.push_back(int(row.size()));
        normalizedStart.push_back(allNormalized.size());
        allNormalized += n;
        allNormalized += QLatin1Char('\n');
        simplifiedStart.push_back(allSimplified.size());
        allSimplified += s;
        allSimplified += QLatin1Char('\n');
        pointStart.push_back(points.size());
        appendCodePoints(points, n);
        pointStart.push_back(points.size());
        appendCodePoints(points, s);
        length.push_back(core::codePointLength(n));
        row.push_back(r);
    }

    std::u32string_view normalizedPoints(size_t label) const
    {
        return std::u32string_view(points).substr(pointStart[2 * label], pointStart[2 * label + 1] -
                                                                             pointStart[2 * label]);
    }
    std::u32string_view simplifiedPoints(size_t label) const
    {
        return std::u32string_view(points).substr(
            pointStart[2 * label + 1], pointStart[2 * label + 2] - pointStart[2 * label + 1]);
    }

    // Hands offer(label, typo) every label that the normalised query q, or
    // the simplified query sq, misses by at most one typo (typoBetween), in
    // the same form. A form of the query shorter than two code points is not
    // compared: one typo away from a single character is every label.
    template <typename Offer>
    void matchTypos(const std::u32string& q, const std::u32string& sq, const Offer& offer) const
    {
        const bool byNormalized = q.size() >= 2;
        const bool bySimplified = sq.size() >= 2;
        for (size_t label = 0; label < row.size(); ++label) {
            Typo typo = byNormalized ? typoBetween(q, normalizedPoints(label)) : Typo::None;
            if (bySimplified && typo != Typo::Whole)
                typo = std::max(typo, typoBetween(sq, simplifiedPoints(label)));
            if (typo != Typo::None)
                offer(int(label), typo);
        }
    }

    // The one ranking of labels that resolution and suggestions share: hands
    // offer(label, score) every label whose normalised form holds the
    // normalised query q, or whose simplified form holds the simplified
    // query sq. A label equal to the query scores kExactBase, one starting
    // with it kPrefixBase, one containing it kContainsBase, each plus the
    // label's length, so that the longer of two labels in a tier wins. A
    // label may be offered twice, once per form.
    template <typename Offer>
    void match(const QString& q, const QString& sq, const Offer& offer) const
    {
        // The first occurrence of the query in each label decides, since an
        // occurrence at the label's start comes first; one that also ends
        // where the label ends is the whole label.
        const auto search = [&](const QString& needle, const QString& haystack,
                                const std::vector<qsizetype>& starts) {
            // One or two characters, the first keystrokes, are found faster
            // by QString's own search (a single one by a vectorised scan);
            // longer texts skip ahead with the matcher's table.
            const bool shortNeedle = needle.size() <= 2;
            const QStringMatcher matcher(shortNeedle ? QString() : needle);
            qsizetype from = 0;
            while (true) {
                const qsizetype pos =
                    shortNeedle ? haystack.indexOf(needle, from) : matcher.indexIn(haystack, from);
                if (pos < 0)
                    return;
                const auto next = std::upper_bound(starts.begin(), starts.end(), pos);
                const int label = int(next - starts.begin()) - 1;
                const qsizetype start = starts[size_t(label)];
                const qsizetype base = pos != start                         ? kContainsBase
                                       : *next - 1 - start == needle.size() ? kExactBase
                                                                            : kPrefixBase;
                offer(label, base + length[size_t(label)]);
                from = *next;
            }
        };

        // Labels are well-formed text; a query holding a lone surrogate has
        // a code point that no label holds, so it cannot match in any tier.
        if (!q.isEmpty() && core::isWellFormedUtf16(q))
            search(q, allNormalized, normalizedStart);
        if (core::isWellFormedUtf16(sq)) {
            // A query of 株式会社 alone simplifies to nothing: it equals the
            // labels that do too, and since every label holds the empty
            // text, it is not searched for.
            if (sq.isEmpty()) {
                for (const int label : emptySimplified)
                    offer(label, kExactBase + length[size_t(label)]);
            } else {
                search(sq, allSimplified, simplifiedStart);
            }
        }
    }
};

// The codes that find their own records, in order, with those records.
struct CompanyMaster::CodeIndex {
    std::vector<QString> codes;
    std::vector<int> row;

    explicit CodeIndex(const CompanyMaster& master)
    {
        const std::vector<Company>& rows = master.rows();
        std::vector<std::pair<QString, int>> order;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (foundByItsCode(master, rows[r]))
                order.emplace_back(rows[r].displayCode(), int(r));
        }
        // Each of these codes finds its own record, so no two are the same.
        // A master is usually in code order already.
        if (!std::is_sorted(order.begin(), order.end()))
            std::sort(order.begin(), order.end());
        codes.reserve(order.size());
        row.reserve(order.size());
        for (auto& [code, r] : order) {
            codes.push_back(std::move(code));
            row.push_back(r);
        }
    }

    // Hands take(row) the records whose codes start with `start`, in the
    // order of their codes, until it answers that it wants no more.
    template <typename Take> void startingWith(const QString& start, const Take& take) const
    {
        for (auto it = std::lower_bound(codes.begin(), codes.end(), start);
             it != codes.end() && it->startsWith(start); ++it) {
            if (!take(row[size_t(it - codes.begin())]))
                return;
        }
    }
};

CompanyMaster::CompanyMaster() = default;
CompanyMaster::CompanyMaster(const CompanyMaster& other)
    : m_rows(other.m_rows), m_byCode(other.m_byCode)
{
}
CompanyMaster& CompanyMaster::operator=(const CompanyMaster& other)
{
    if (this != &other) {
        m_rows = other.m_rows;
        m_byCode = other.m_byCode;
        for (auto& index : m_labels)
            index.reset();
        m_codes.reset();
    }
    return *this;
}
CompanyMaster::CompanyMaster(CompanyMaster&&) noexcept = default;
CompanyMaster& CompanyMaster::operator=(CompanyMaster&&) noexcept = default;
CompanyMaster::~CompanyMaster() = default;

const CompanyMaster::LabelIndex& CompanyMaster::labels(LabelForm form) const
{
    // Prepared on the first name query that needs it rather than at
    // start-up.
    std::unique_ptr<LabelIndex>& index = m_labels[size_t(form)];
    if (!index)
        index = std::make_unique<LabelIndex>(m_rows, form);
    return *index;
}

const CompanyMaster::LabelIndex& CompanyMaster::labelsAsWritten(bool hiragana) const
{
    // A text that holds hiragana is found as written only in labels that
    // hold it too (simplifying never drops a kana); they are few, so such a
    // text costs about what one in katakana does.
    return labels(hiragana ? LabelForm::WithHiragana : LabelForm::AsWritten);
}

const CompanyMaster::CodeIndex& CompanyMaster::codeIndex() const
{
    // Prepared on the first text that starts a code.
    if (!m_codes)
        m_codes = std::make_unique<CodeIndex>(*this);
    return *m_codes;
}

CompanyMaster::Resolution CompanyMaster::resolve(const QString& raw) const
{
    const QString value = prepared(raw);
    if (value.isEmpty())
        return {nullptr, kNoInput};

    // A code, bare or with a market's mark (7203.T, 東証7203), never falls
    // back to names.
    const QString code = codeOf(value);
    if (!code.isEmpty()) {
        if (const Company* found = byCode(code))
            return {found, {}};
        return {nullptr, kUnknownCode};
    }

    // The winner is the label with the highest score; among equal scores
    // the earliest label, which is what a scan in file order keeps.
    const auto bestRow = [](const LabelIndex& index, const QString& q, const QString& sq) {
        qsizetype best = -1;
        int bestLabel = -1;
        index.match(q, sq, [&](int label, qsizetype score) {
            if (score > best || (score == best && label < bestLabel)) {
                best = score;
                bestLabel = label;
            }
        });
        return bestLabel < 0 ? -1 : index.row[size_t(bestLabel)];
    };
    // Labels as written first: hiragana read as katakana finds only what
    // the text as typed does not, so that くすりの still finds くすりの窓口
    // rather than the longer クスリのアオキ.
    const NameQuery query(value);
    int row = bestRow(labelsAsWritten(query.folded), query.q, query.sq);
    if (row < 0 && query.folded)
        row = bestRow(labels(LabelForm::Folded), query.fq, query.fsq);
    if (row < 0)
        return {nullptr, kUnknownName};
    return {&m_rows[size_t(row)], {}};
}

std::vector<const Company*> CompanyMaster::suggest(const QString& raw, int limit) const
{
    std::vector<const Company*> out;
    const QString value = prepared(raw);
    if (value.isEmpty() || limit <= 0)
        return out;
    // Adds a record unless it is left out or already there; answers whether
    // there is room for more.
    const auto take = [&](int row) {
        const Company* company = &m_rows[size_t(row)];
        if (foundByItsCode(*this, *company) &&
            std::find(out.begin(), out.end(), company) == out.end())
            out.push_back(company);
        return out.size() < size_t(limit);
    };

    const QString upper = value.toUpper();
    const QString namedCode = codeOf(value);
    const bool code = !namedCode.isEmpty();
    if (code) {
        if (const Company* named = byCode(namedCode))
            take(int(named - m_rows.data()));
    }
    const bool codeStart = isCodeStart(upper);
    if (codeStart)
        codeIndex().startingWith(upper, take);
    if (out.size() >= size_t(limit))
        return out;

    // Every matching label, taken best first; a record's first label in that
    // order is its best one. Labels as written come first, then those that
    // match only with hiragana read as katakana, as resolve() ranks them.
    struct Match {
        qsizetype score;
        int label;
    };
    const auto takeMatches = [&](const LabelIndex& index, const QString& q, const QString& sq) {
        std::vector<Match> matches;
        index.match(q, sq, [&](int label, qsizetype score) { matches.push_back({score, label}); });
        return takeBestFirst(
            matches,
            [](const Match& a, const Match& b) {
                return a.score != b.score ? a.score > b.score : a.label < b.label;
            },
            [&](const Match& m) { return take(index.row[size_t(m.label)]); });
    };
    const NameQuery query(value);
    bool room = takeMatches(labelsAsWritten(query.folded), query.q, query.sq);
    if (room && query.folded)
        room = takeMatches(labels(LabelForm::Folded), query.fq, query.fsq);
    // A code, or the start of one, is not spelt: the texts one typo away
    // from it are other codes.
    if (!room || code || codeStart)
        return out;
    // Typos fill what is left, but after a real match they are two at most:
    // ソニー lists the companies named so, not seven names that merely look
    // alike (ソトー, マニー ...).
    const size_t typoEnd = out.empty() ? size_t(limit) : std::min(size_t(limit), out.size() + 2);
    const auto takeTypo = [&](int row) {
        take(row);
        return out.size() < typoEnd;
    };

    // Folding keeps what was equal equal, so the folded forms miss no typo
    // that the forms as written would find.
    const LabelIndex& index = labels(query.folded ? LabelForm::Folded : LabelForm::AsWritten);
    struct Near {
        Typo typo;
        qsizetype length;
        int label;
    };
    std::vector<Near> near;
    index.matchTypos(codePoints(query.folded ? query.fq : query.q),
                     codePoints(query.folded ? query.fsq : query.sq), [&](int label, Typo typo) {
                         near.push_back({typo, index.length[size_t(label)], label});
                     });
    takeBestFirst(
        near,
        [](const Near& a, const Near& b) {
            if (a.typo != b.typo)
                return a.typo > b.typo;
            return a.length != b.length ? a.length > b.length : a.label < b.label;
        },
        [&](const Near& m) { return takeTypo(index.row[size_t(m.label)]); });
    return out;
}

} // namespace tickora::company
