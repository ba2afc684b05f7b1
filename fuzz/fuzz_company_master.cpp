// The company master: a JSON file beside the executable that anyone can
// edit, read by a streaming reader of its own; then name resolution and
// suggestions on queries drawn from it, the start of a code and a name with
// a typo among them.

#include "company/company_master.h"
#include "company/name_match.h"
#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "core/text.h"
#include "fuzz_check.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <vector>

using tickora::company::Company;
using tickora::company::CompanyMaster;
using tickora::company::isCodeStart;
using tickora::company::isDirectCode;
using tickora::core::Json;
namespace core = tickora::core;

namespace {

const QString kNoInput = QStringLiteral("企業名または証券コードを入力してください。");
const QString kUnknownCode = QStringLiteral("登録されていない証券コードです。");
const QString kAmbiguous = QStringLiteral("企業名を特定できません。証券コードを入力してください。");

// A member's text as the master takes it: a string as itself, a whole
// number by its digits, anything else as no text.
QString textOf(const Json& record, const char* name)
{
    const auto it = record.find(name);
    if (it == record.end())
        return QString();
    if (it->is_string())
        return core::toQString(it->get_ref<const std::string&>());
    if (it->is_number_integer())
        return QString::fromStdString(it->dump());
    return QString();
}

QStringList aliasesOf(const Json& record)
{
    QStringList out;
    const auto it = record.find("aliases");
    if (it == record.end() || !it->is_array())
        return out;
    for (const Json& a : *it) {
        if (a.is_string() || a.is_number_integer()) {
            const QString text = a.is_string() ? core::toQString(a.get_ref<const std::string&>())
                                               : QString::fromStdString(a.dump());
            if (!text.isEmpty())
                out.append(text);
        }
    }
    return out;
}

// A query as a search reads it for a code: NFKC, trimmed, upper-cased.
QString preparedUpper(const QString& query)
{
    return core::trimWhitespace(query.normalized(QString::NormalizationForm_KC)).toUpper();
}

// Whether a search for the record's code finds it by that code.
bool foundByItsCode(const CompanyMaster& master, const Company& company)
{
    const QString upper = preparedUpper(company.displayCode());
    return isDirectCode(upper) && master.byCode(upper) == &company;
}

void checkResolve(const CompanyMaster& master, const QString& query)
{
    const CompanyMaster::Resolution r = master.resolve(query);
    const std::vector<Company>& rows = master.rows();
    if (r.company) {
        FUZZ_CHECK(!rows.empty());
        FUZZ_CHECK(r.company >= rows.data() && r.company < rows.data() + rows.size());
        FUZZ_CHECK(r.message.isEmpty());
    } else {
        FUZZ_CHECK_MSG(r.message == kNoInput || r.message == kUnknownCode ||
                           r.message == kAmbiguous,
                       r.message);
    }

    // Suggestions: at most eight records of the master, each once, each
    // found by a search for its code; the resolved record comes first when
    // its code finds it too, unless the text starts a code: then the
    // records whose codes start with it come first, in code order.
    const std::vector<const Company*> suggested = master.suggest(query);
    FUZZ_CHECK(suggested.size() <= 8);
    for (const Company* c : suggested) {
        FUZZ_CHECK(c >= rows.data() && c < rows.data() + rows.size());
        FUZZ_CHECK(std::count(suggested.begin(), suggested.end(), c) == 1);
        FUZZ_CHECK_MSG(master.resolve(c->displayCode()).company == c, c->code);
    }
    const QString upper = preparedUpper(query);
    if (isCodeStart(upper)) {
        std::vector<const Company*> started;
        for (const Company& c : rows) {
            if (c.displayCode().startsWith(upper) && foundByItsCode(master, c))
                started.push_back(&c);
        }
        std::sort(started.begin(), started.end(), [](const Company* a, const Company* b) {
            return a->displayCode() < b->displayCode();
        });
        started.resize(std::min<size_t>(started.size(), 8));
        FUZZ_CHECK_MSG(suggested.size() >= started.size() &&
                           std::equal(started.begin(), started.end(), suggested.begin()),
                       query);
    } else if (r.company && foundByItsCode(master, *r.company)) {
        FUZZ_CHECK_MSG(!suggested.empty() && suggested.front() == r.company, query);
    }
}

// A label with one code point dropped, after normalisation, still suggests
// its record while the list has room: the label is one typo away, if not a
// match outright. Texts that normalise differently once cut, or that are
// codes or their starts, are not spelt that way and are left alone.
void checkTypo(const CompanyMaster& master, const Company& company, const QString& label,
               size_t drop)
{
    const QList<uint> points = tickora::company::normalize(label).toUcs4();
    if (points.size() < 3 || drop >= size_t(points.size()) || !foundByItsCode(master, company))
        return;
    QList<uint> cut = points;
    cut.remove(qsizetype(drop));
    const QString query =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(cut.constData()), cut.size());
    const QString upper = preparedUpper(query);
    if (tickora::company::normalize(query) != query || isDirectCode(upper) || isCodeStart(upper))
        return;
    const std::vector<const Company*> suggested = master.suggest(query);
    FUZZ_CHECK_MSG(suggested.size() == 8 ||
                       std::find(suggested.begin(), suggested.end(), &company) != suggested.end(),
                   query + QStringLiteral(" for ") + label);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<CompanyMaster> master = CompanyMaster::fromJson(bytes, &error);

    // The streaming reader agrees with the reading that builds a value.
    const core::JsonRead read = core::readJson(bytes);
    if (!read.ok()) {
        FUZZ_CHECK(!master);
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const Json& value = *read.value;
    if (!value.is_array()) {
        FUZZ_CHECK_MSG(master && master->rows().empty(), error);
    } else {
        bool allObjects = true;
        for (const Json& element : value)
            allObjects = allObjects && element.is_object();
        FUZZ_CHECK_MSG(master.has_value() == allObjects, error);
        if (!master) {
            FUZZ_CHECK(!error.isEmpty());
            return 0;
        }
        const std::vector<Company>& rows = master->rows();
        FUZZ_CHECK(rows.size() == value.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            FUZZ_CHECK_MSG(rows[i].code == textOf(value[i], "code"), rows[i].code);
            FUZZ_CHECK_MSG(rows[i].name == textOf(value[i], "name"), rows[i].name);
            FUZZ_CHECK_MSG(rows[i].symbol == textOf(value[i], "symbol"), rows[i].symbol);
            FUZZ_CHECK(rows[i].aliases == aliasesOf(value[i]));
        }
    }

    // Queries: nothing, the first records' labels and codes, and a piece of
    // the input itself.
    checkResolve(*master, QString());
    FUZZ_CHECK(master->resolve(QStringLiteral(" \u3000")).message == kNoInput);
    const std::vector<Company>& rows = master->rows();
    for (size_t i = 0; i < rows.size() && i < 3; ++i) {
        checkResolve(*master, rows[i].name);
        checkResolve(*master, rows[i].code);
        checkResolve(*master, rows[i].symbol);
        for (const QString& alias : rows[i].aliases)
            checkResolve(*master, alias);
        if (!rows[i].name.isEmpty()) {
            checkResolve(*master, rows[i].name.left(rows[i].name.size() / 2));
            checkResolve(*master, rows[i].code.left(2));
            checkTypo(*master, rows[i], rows[i].name, size_t(rows[i].name.size()) % 4);
        }
        if (const Company* c = master->byCode(rows[i].code.toUpper()))
            FUZZ_CHECK(c->code.toUpper() == rows[i].code.toUpper());
    }
    const qsizetype third = bytes.size() / 3;
    checkResolve(*master, core::decodeUtf8Lenient(bytes.mid(third, third)));
    checkResolve(*master, core::decodeUtf8Lenient(bytes.left(24)));
    return 0;
}
