// The stored ID sets: a settings value that anyone can edit between runs,
// read back with `loadIdSet`, and the text the store writes, which must
// read back as the same IDs in the same order.

#include "alerts/id_set.h"
#include "alerts/id_set_store.h"
#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "fuzz_check.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>

using tickora::alerts::IdSet;
using tickora::alerts::IdSetStore;
using tickora::core::Json;
namespace core = tickora::core;

namespace {

const QString kKey = QStringLiteral("ir/seen_ids");

// One settings file in a folder of its own for the whole run; the folder
// goes when the process ends normally.
struct Store {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("fuzz.ini")), QSettings::IniFormat};
    IdSetStore store{settings};
};

Store& store()
{
    static Store s;
    return s;
}

// The IDs a stored text stands for: the non-empty strings and the whole
// numbers' digits of a JSON array, first occurrences in order.
QStringList expectedIds(const QString& text)
{
    const core::JsonRead read =
        core::readJson((text.isEmpty() ? QStringLiteral("[]") : text).toUtf8());
    IdSet ids;
    if (!read.ok() || !read.value->is_array())
        return {};
    for (const Json& m : *read.value) {
        if (m.is_string())
            ids.insert(core::toQString(m.get_ref<const std::string&>()));
        else if (m.is_number_integer())
            ids.insert(QString::fromStdString(m.dump()));
    }
    QStringList out = ids.ids();
    out.removeAll(QString());
    return out;
}

bool needsEscape(const QString& id)
{
    for (const QChar c : id) {
        if (c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Store& s = store();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // 1. The bytes as a stored value.
    const QString stored = core::decodeUtf8Lenient(bytes);
    s.settings.setValue(kKey, stored);
    const IdSet loaded = s.store.loadIdSet(kKey);
    FUZZ_CHECK(loaded.ids() == expectedIds(stored));
    for (const QString& id : loaded)
        FUZZ_CHECK(!id.isEmpty());

    // 2. IDs cut out of the bytes (separated by NUL bytes; pieces that are
    // not well-formed UTF-8 are left out), written and read back.
    QStringList pieces;
    for (const QByteArray& piece : bytes.split('\0')) {
        if (!piece.isEmpty() &&
            core::firstInvalidUtf8(std::string_view(piece.constData(), size_t(piece.size()))) < 0)
            pieces.append(core::decodeUtf8Lenient(piece));
        if (pieces.size() == 500)
            break;
    }
    const IdSet ids(pieces);
    const QString text = IdSetStore::idSetText(ids, 500);
    FUZZ_CHECK(text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')));
    for (const QChar c : text)
        FUZZ_CHECK(c.unicode() >= 0x20);
    for (const QString& id : ids) {
        if (!needsEscape(id))
            FUZZ_CHECK(text.contains(QLatin1Char('"') + id + QLatin1Char('"')));
    }
    s.settings.setValue(kKey, text);
    FUZZ_CHECK_MSG(s.store.loadIdSet(kKey).ids() == ids.ids(), text);

    // A smaller cap keeps the newest IDs.
    const int cap = size > 0 ? data[0] % 8 : 0;
    s.settings.setValue(kKey, IdSetStore::idSetText(ids, cap));
    const QStringList kept = s.store.loadIdSet(kKey).ids();
    FUZZ_CHECK(kept == ids.ids().mid(std::max<qsizetype>(0, ids.size() - cap)));
    return 0;
}
