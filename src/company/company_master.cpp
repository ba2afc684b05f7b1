#include "company/company_master.h"

#include "company/name_match.h"
#include "core/json_reader.h"
#include "core/text.h"

#include <QFile>

namespace tickora::company {

namespace {

using core::Json;

// Text of a member: a string as itself, an integer by its digits. Other
// kinds are not expected in the master and count as no text.
QString memberText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return core::toQString(it->get_ref<const std::string&>());
    if (it->is_number_integer())
        return QString::fromStdString(it->dump());
    return {};
}

Company companyFrom(const Json& object)
{
    Company c;
    c.code = memberText(object, "code");
    c.name = memberText(object, "name");
    c.symbol = memberText(object, "symbol");
    const auto aliases = object.find("aliases");
    if (aliases != object.end() && aliases->is_array()) {
        for (const Json& alias : *aliases) {
            QString text;
            if (alias.is_string())
                text = core::toQString(alias.get_ref<const std::string&>());
            else if (alias.is_number_integer())
                text = QString::fromStdString(alias.dump());
            if (!text.isEmpty())
                c.aliases.append(text);
        }
    }
    return c;
}

const QString kNoInput = QStringLiteral("企業名または証券コードを入力してください。");
const QString kUnknownCode = QStringLiteral("登録されていない証券コードです。");
const QString kUnknownName =
    QStringLiteral("企業名を特定できません。証券コードを入力してください。");

constexpr qsizetype kExactBase = 100000;
constexpr qsizetype kPrefixBase = 10000;
constexpr qsizetype kContainsBase = 1000;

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
    core::JsonRead read = core::readJson(bytes);
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return std::nullopt;
    }
    CompanyMaster master;
    const Json& value = *read.value;
    if (!value.is_array())
        return master;
    master.rows_.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_object()) {
            if (error)
                *error = QStringLiteral("element %1 of the company list is not an object").arg(i);
            return std::nullopt;
        }
        master.addRow(companyFrom(value[i]));
    }
    return master;
}

void CompanyMaster::addRow(Company company)
{
    const int row = int(rows_.size());
    byCode_.insert(company.code.toUpper(), row); // a later record replaces an earlier one
    const auto addLabel = [&](const QString& label) {
        QString n = _normalize(label);
        if (n.isEmpty())
            return;
        const qsizetype length = core::codePointLength(n);
        labels_.push_back({std::move(n), _simplify(label), length, row});
    };
    if (!company.name.isEmpty())
        addLabel(company.name);
    for (const QString& alias : company.aliases)
        addLabel(alias);
    rows_.push_back(std::move(company));
}

const Company* CompanyMaster::byCode(const QString& key) const
{
    const auto it = byCode_.constFind(key);
    return it == byCode_.constEnd() ? nullptr : &rows_[size_t(*it)];
}

CompanyMaster::Resolution CompanyMaster::resolve(const QString& raw) const
{
    const QString value = core::trimWhitespace(raw.normalized(QString::NormalizationForm_KC));
    if (value.isEmpty())
        return {nullptr, kNoInput};

    const QString upper = value.toUpper();
    if (isDirectCode(upper)) {
        if (const Company* found = byCode(upper))
            return {found, {}};
        return {nullptr, kUnknownCode};
    }

    const QString q = _normalize(value);
    const QString sq = _simplify(value);
    // Labels are well-formed text; a query holding a lone surrogate has a
    // code point that no label holds, so it cannot match in any tier.
    const bool useQ = core::isWellFormedUtf16(q);
    const bool useSq = core::isWellFormedUtf16(sq);
    const bool useSqPartial = useSq && !sq.isEmpty();

    qsizetype best = -1;
    int bestRow = -1;
    for (const Label& label : labels_) {
        // A label can only win with a strictly greater score, so each tier
        // is tried only while it could still beat the best so far.
        if (kExactBase + label.length <= best)
            continue;
        qsizetype score = -1;
        if ((useQ && q == label.normalized) || (useSq && sq == label.simplified)) {
            score = kExactBase + label.length;
        } else if (kPrefixBase + label.length <= best) {
            continue;
        } else if ((useQ && label.normalized.startsWith(q)) ||
                   (useSqPartial && label.simplified.startsWith(sq))) {
            score = kPrefixBase + label.length;
        } else if (kContainsBase + label.length <= best) {
            continue;
        } else if ((useQ && label.normalized.contains(q)) ||
                   (useSqPartial && label.simplified.contains(sq))) {
            score = kContainsBase + label.length;
        }
        if (score > best) {
            best = score;
            bestRow = label.row;
        }
    }
    if (bestRow < 0)
        return {nullptr, kUnknownName};
    return {&rows_[size_t(bestRow)], {}};
}

} // namespace tickora::company
