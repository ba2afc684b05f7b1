#include "market/ir_reply.h"

#include "core/json_reader.h"
#include "core/json_text.h"
#include "market/ir_members.h"
#include "market/service_client.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace tickora::market {

using core::Json;

namespace {

// Builds one array or object from parser events the way the library's own
// reading does: a member named twice in one object keeps its last value.
class ValueBuilder {
public:
    // Starts the value, or a container within it.
    void open(Json&& container)
    {
        Json* at = &m_value;
        if (m_open.empty())
            m_value = std::move(container);
        else
            at = place(std::move(container));
        m_open.push_back(at);
    }
    void scalar(Json&& value) { place(std::move(value)); }
    void key(const std::string& name) { m_member = &(*m_open.back())[name]; }
    // Ends the innermost open container; true when that was the value.
    bool close()
    {
        m_open.pop_back();
        return m_open.empty();
    }
    Json take() { return std::move(m_value); }

private:
    Json* place(Json&& value)
    {
        Json& into = *m_open.back();
        if (into.is_array()) {
            auto& elements = into.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    Json m_value;
    std::vector<Json*> m_open; // the containers not yet closed, innermost last
    Json* m_member = nullptr;  // within an object: where the next value goes
};

// Collects the IR list from the parser's events. Only the envelope's `ok`
// and `items` and the members normalisation reads are kept; every other
// value is passed over as it streams by.
class IrReplyHandler final : public nlohmann::json_sax<Json> {
public:
    explicit IrReplyHandler(bool fallback) : m_fallback(fallback) {}

    // What checkFeedEnvelope decides, once the whole text has been read.
    bool accepted() const { return m_envelopeIsObject && !m_okIsFalse && m_itemsIsArray; }
    QList<IrItem> takeItems() { return std::move(m_items); }

    bool null() override { return scalar(nullptr); }
    bool boolean(bool value) override { return scalar(value); }
    bool number_integer(number_integer_t value) override { return scalar(value); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(value); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool binary(binary_t&) override { return true; } // never in a JSON text

    bool string(string_t& value) override { return scalar(value); }

    bool start_object(std::size_t) override
    {
        if (const std::optional<Next> at = open(Json::object())) {
            if (*at == Next::Envelope) {
                m_envelopeIsObject = true;
                m_level = Level::Envelope;
            } else if (*at == Next::Element) {
                m_record = IrRecord();
                m_level = Level::Item;
            } else { // `items` holding no array
                dropItems();
                m_skipDepth = 1;
            }
        }
        return true;
    }

    bool start_array(std::size_t) override
    {
        if (const std::optional<Next> at = open(Json::array())) {
            if (*at == Next::Items) {
                // A later `items` replaces an earlier one.
                m_items.clear();
                m_itemsIsArray = true;
                m_level = Level::Items;
            } else { // an envelope or an item that is no object: refused, no item
                m_skipDepth = 1;
            }
        }
        return true;
    }

    bool key(string_t& name) override
    {
        if (m_skipDepth > 0)
            return true;
        if (m_building) {
            m_builder.key(name);
            return true;
        }
        if (m_level == Level::Envelope) {
            m_envelopeMember = name == "ok"      ? Next::Ok
                               : name == "items" ? Next::Items
                                                 : Next::Unread;
        } else {
            m_member = irMemberNamed(name);
        }
        return true;
    }

    bool end_object() override
    {
        if (closeSkippedOrBuilt())
            return true;
        if (m_level == Level::Item) {
            finishItem();
            m_level = Level::Items;
        } else {
            m_level = Level::Top;
        }
        return true;
    }

    bool end_array() override
    {
        if (closeSkippedOrBuilt())
            return true;
        m_level = Level::Envelope; // only the items array is ever entered
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }

private:
    // The open container the parser is in, outside values passed over or
    // being built.
    enum class Level { Top, Envelope, Items, Item };
    // Where the next value goes.
    enum class Next { Envelope, Ok, Items, Element, Member, Unread };

    Next next() const
    {
        switch (m_level) {
        case Level::Top:
            return Next::Envelope;
        case Level::Envelope:
            return m_envelopeMember;
        case Level::Items:
            return Next::Element;
        case Level::Item:
            return m_member ? Next::Member : Next::Unread;
        }
        return Next::Unread;
    }

    // Any value that holds no other: texts go to the record as they are,
    // without becoming a value first.
    template <typename Value> bool scalar(Value&& value)
    {
        if (m_skipDepth > 0)
            return true;
        if (m_building) {
            m_builder.scalar(Json(std::forward<Value>(value)));
            return true;
        }
        switch (next()) {
        case Next::Ok:
            if constexpr (std::is_same_v<std::decay_t<Value>, bool>)
                m_okIsFalse = !value;
            else
                m_okIsFalse = false;
            break;
        case Next::Items:
            dropItems();
            break;
        case Next::Member:
            if constexpr (std::is_same_v<std::decay_t<Value>, std::string>)
                setText(value);
            else
                setValue(Json(std::forward<Value>(value)));
            break;
        default:
            break;
        }
        return true;
    }

    // The part of an opening that does not depend on the container's kind:
    // within a value passed over or being built, a member kept as a value,
    // `ok` holding no boolean, anything not read. Gives where the container
    // goes when that is for the caller to decide.
    std::optional<Next> open(Json&& empty)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return std::nullopt;
        }
        if (m_building) {
            m_builder.open(std::move(empty));
            return std::nullopt;
        }
        const Next at = next();
        switch (at) {
        case Next::Member:
            m_building = true;
            m_builder.open(std::move(empty));
            return std::nullopt;
        case Next::Ok:
            m_okIsFalse = false;
            m_skipDepth = 1;
            return std::nullopt;
        case Next::Unread:
            m_skipDepth = 1;
            return std::nullopt;
        default:
            return at;
        }
    }

    // True when the end belonged to a value passed over or being built.
    bool closeSkippedOrBuilt()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        if (m_building) {
            if (m_builder.close()) {
                m_building = false;
                setValue(m_builder.take());
            }
            return true;
        }
        return false;
    }

    // `items` holds no array (so far: a later `items` may still hold one).
    void dropItems()
    {
        m_items.clear();
        m_itemsIsArray = false;
    }

    // A text value of a member normalisation reads.
    void setText(const std::string& value)
    {
        switch (*m_member) {
        case IrMember::ImportanceScore:
            m_record.importanceScore = Json(value);
            break;
        case IrMember::Score:
            m_record.score = Json(value);
            break;
        case IrMember::Type:
            m_record.importantIrType = value == "important_ir";
            break;
        default:
            // Only the empty text has no value.
            m_record.text(*m_member) = value.empty() ? QString() : core::toQString(value);
            break;
        }
    }

    // Any other value of a member normalisation reads.
    void setValue(Json&& value)
    {
        switch (*m_member) {
        case IrMember::ImportanceScore:
            m_record.importanceScore = std::move(value);
            break;
        case IrMember::Score:
            m_record.score = std::move(value);
            break;
        case IrMember::Type:
            m_record.importantIrType =
                value.is_string() && value.get_ref<const std::string&>() == "important_ir";
            break;
        default:
            m_record.text(*m_member) = core::hasValue(value) ? core::jsonText(value) : QString();
            break;
        }
    }

    void finishItem()
    {
        // A fallback reply lists every news item; only the important IR count.
        if (m_fallback && !m_record.importantIrType)
            return;
        IrItem item = normalizeIrRecord(std::move(m_record));
        if (!item.id.isEmpty())
            m_items.append(std::move(item));
    }

    const bool m_fallback;
    Level m_level = Level::Top;
    Next m_envelopeMember = Next::Unread; // the envelope member being read
    std::optional<IrMember> m_member;     // the item member being read
    int m_skipDepth = 0;                  // > 0 within a value passed over: its open containers
    bool m_building = false;              // within an array or object kept as a value
    ValueBuilder m_builder;

    bool m_envelopeIsObject = false;
    bool m_okIsFalse = false;
    bool m_itemsIsArray = false;
    QList<IrItem> m_items;
    IrRecord m_record; // the item being read
};

} // namespace

IrReplyRead readIrReply(std::string_view bytes, bool fallback)
{
    IrReplyRead read;
    IrReplyHandler handler(fallback);
    // The handler never stops the parse, so a refused text always comes
    // with the reader's description.
    if (!core::readJsonSax(bytes, handler, read.error))
        return read;
    if (!handler.accepted())
        read.error = market::kIrFormatError;
    else
        read.items = handler.takeItems();
    return read;
}

IrReplyRead readIrReplyWhole(std::string_view bytes, bool fallback)
{
    IrReplyRead read;
    const core::JsonRead value = core::readJson(bytes);
    if (!value.ok())
        read.error = value.error;
    else if (const auto bad = market::checkFeedEnvelope(*value.value, market::kIrFormatError))
        read.error = *bad;
    else
        read.items = irItemsFromEnvelope(*value.value, fallback);
    return read;
}

} // namespace tickora::market
