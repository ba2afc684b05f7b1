#include "market/ir_item.h"

#include "core/json_text.h"
#include "core/number_format.h"
#include "core/text.h"
#include "market/feed_members.h"
#include "market/ir_members.h"

namespace tickora::market {

using core::Json;

namespace {

// The members of a raw item held as a JSON object.
class ObjectMembers {
public:
    explicit ObjectMembers(const Json& object) : m_object(object) {}

    QString text(IrMember member) const
    {
        return firstText(m_object, {kIrMemberNames[std::size_t(member)]});
    }
    QString take(IrMember member) const { return text(member); }
    const Json* importanceScore() const { return memberOf(m_object, "importance_score"); }
    std::optional<Json> takeScore() const
    {
        if (const Json* importance = importanceScore())
            return *importance;
        if (const Json* score = memberOf(m_object, "score"))
            return *score;
        return std::nullopt;
    }

private:
    const Json& m_object;
};

// The members of a raw item collected while its reply streamed past.
class RecordMembers {
public:
    explicit RecordMembers(IrRecord& record) : m_record(record) {}

    const QString& text(IrMember member) const { return m_record.text(member); }
    // The record is dropped after normalising: its texts move into the item
    // without a copy, so the item owns them alone and changes them in place.
    QString take(IrMember member) const { return std::move(m_record.text(member)); }
    const Json* importanceScore() const
    {
        return m_record.importanceScore ? &*m_record.importanceScore : nullptr;
    }
    std::optional<Json> takeScore() const
    {
        return std::move(m_record.importanceScore ? m_record.importanceScore : m_record.score);
    }

private:
    IrRecord& m_record;
};

// The text of the first of `members` that has a value, or the empty text.
// The members up to it are taken: none of them is read again.
template <typename Members>
QString firstWithText(const Members& raw, std::initializer_list<IrMember> members)
{
    for (const IrMember member : members) {
        QString text = raw.take(member);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

// Reads the four members of the joined ID without taking them: the item
// itself shows them too.
template <typename Members> QString idOf(const Members& raw)
{
    QString given = firstWithText(raw, {IrMember::Id, IrMember::IrId, IrMember::Key});
    if (!given.isEmpty())
        return given;
    // Only these four raw members make the ID, untouched: no fallbacks and
    // the code keeps its ".T", so the ID stays what earlier runs stored.
    return joinedId({raw.text(IrMember::Code), raw.text(IrMember::Title),
                     raw.text(IrMember::PublishedAt), raw.text(IrMember::Url)});
}

template <typename Members> IrItem normalized(const Members& raw)
{
    IrItem item;
    item.id = idOf(raw);
    item.title = firstWithText(raw, {IrMember::Title, IrMember::Headline, IrMember::Subject});
    if (item.title.isEmpty())
        item.title = QStringLiteral("重要IR");
    item.body = firstWithText(raw, {IrMember::Body, IrMember::Summary, IrMember::Description});
    item.url = firstWithText(raw, {IrMember::Url, IrMember::Link});

    QString priority = raw.take(IrMember::Priority);
    if (priority.isEmpty()) {
        const Json* importance = raw.importanceScore();
        const std::optional<double> score =
            importance ? core::readNumber(*importance) : std::nullopt;
        priority = (score && *score >= 95) ? QStringLiteral("high") : QStringLiteral("normal");
    }
    item.priority = std::move(priority).toLower();

    item.publishedAt = firstWithText(raw, {IrMember::PublishedAt, IrMember::PublishedAtCamel,
                                           IrMember::Time, IrMember::Datetime});
    item.code = firstWithText(raw, {IrMember::Code, IrMember::Symbol});
    item.code.remove(QStringLiteral(".T"), Qt::CaseSensitive);

    // importance_score whenever present, else score.
    item.score = raw.takeScore();
    return item;
}

} // namespace

std::optional<IrMember> irMemberNamed(std::string_view name)
{
    // The names with their lengths, so that most comparisons end at the
    // length.
    static const auto kNames = [] {
        std::array<std::string_view, kIrMemberCount> names;
        for (std::size_t i = 0; i < kIrMemberCount; ++i)
            names[i] = kIrMemberNames[i];
        return names;
    }();
    for (std::size_t i = 0; i < kIrMemberCount; ++i) {
        if (name == kNames[i])
            return IrMember(i);
    }
    return std::nullopt;
}

QString irId(const Json& raw)
{
    if (!raw.is_object())
        return QString();
    return idOf(ObjectMembers(raw));
}

std::optional<IrItem> normalizeIrItem(const Json& raw)
{
    if (!raw.is_object())
        return std::nullopt;
    return normalized(ObjectMembers(raw));
}

IrItem normalizeIrRecord(IrRecord&& record)
{
    return normalized(RecordMembers(record));
}

QList<IrItem> irItemsFromEnvelope(const Json& envelope, bool fallback)
{
    QList<IrItem> items;
    const Json* raws = memberOf(envelope, "items");
    if (!raws || !raws->is_array())
        return items;
    for (const Json& raw : *raws) {
        if (fallback) {
            const Json* type = memberOf(raw, "type");
            if (!type || !type->is_string() ||
                type->get_ref<const std::string&>() != "important_ir")
                continue;
        }
        std::optional<IrItem> item = normalizeIrItem(raw);
        if (item && !item->id.isEmpty())
            items.append(std::move(*item));
    }
    return items;
}

} // namespace tickora::market
