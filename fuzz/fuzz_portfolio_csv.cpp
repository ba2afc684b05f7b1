// A portfolio file chosen by the user, from our own export, a spreadsheet,
// a broker or anywhere else: the CSV records of any text write and read
// back as themselves, as plain fields and as text cells guarded against
// spreadsheet formulas; planning an import of any bytes keeps to the
// watchlist's rules; and what a plan takes, exported and imported again,
// is exactly what it took, its names (those beginning with "=", "+", "-",
// "@", tab, CR or an apostrophe too) read back as they were written.

#include "company/company_master.h"
#include "core/lenient_utf8.h"
#include "fuzz_check.h"
#include "platform/shift_jis.h"
#include "watchlist/csv.h"
#include "watchlist/portfolio_csv.h"

#include <QSet>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <optional>

using tickora::company::CompanyMaster;
namespace core = tickora::core;
namespace wl = tickora::watchlist;

namespace {

const CompanyMaster& master()
{
    static const CompanyMaster m =
        *CompanyMaster::fromJson(QByteArrayLiteral(R"([{"code":"7203","name":"トヨタ自動車"},)"
                                                   R"({"code":"6758","name":"ソニーグループ"},)"
                                                   R"({"code":"130a","name":"新しい会社"}])"));
    return m;
}

bool isCode(const QString& code)
{
    if (code.size() != 4)
        return false;
    for (const QChar c : code) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

bool isLevel(std::optional<double> level)
{
    return !level || (std::isfinite(*level) && *level > 0);
}

// A name a company could have: no control characters but line breaks and
// tabs, and not too long.
QString companyName(const QString& field)
{
    QString name;
    for (const QChar c : field) {
        if (c.category() != QChar::Other_Control || c == u'\t' || c == u'\r' || c == u'\n')
            name += c;
        if (name.size() == 64)
            break;
    }
    return name;
}

QString shown(const wl::ImportEntry& e)
{
    return QStringLiteral("%1 %2@%3 %4/%5")
        .arg(e.code)
        .arg(e.holding ? e.holding->shares : 0)
        .arg(e.holding ? e.holding->costCents : 0)
        .arg(e.upper.value_or(0), 0, 'g', 17)
        .arg(e.lower.value_or(0), 0, 'g', 17);
}

// The records of a text, written one by one and read back: the same
// fields on the same lines, since the writer quotes every line break and
// the reader counts those inside quotes.
void checkRecords(const QString& text)
{
    const wl::CsvRead read = wl::readCsv(text);
    QString written;
    int line = 1;
    for (const wl::CsvRecord& record : read.records) {
        FUZZ_CHECK(!record.fields.isEmpty());
        FUZZ_CHECK(record.line == line);
        line += int(record.fields.join(QString()).count(u'\n')) + 1;
        written += wl::csvRecord(record.fields);
        // The same fields as text cells, guarded against spreadsheet
        // formulas, read back as themselves.
        QStringList cells;
        for (const QString& field : record.fields)
            cells << wl::csvTextField(field);
        const wl::CsvRead cellsRead = wl::readCsv(cells.join(u',') + QStringLiteral("\r\n"));
        FUZZ_CHECK(cellsRead.openQuoteLine == 0 && cellsRead.records.size() == 1);
        QStringList texts;
        for (const QString& cell : cellsRead.records.first().fields)
            texts << wl::csvText(cell);
        FUZZ_CHECK_MSG(texts == record.fields, cells.join(u','));
    }
    FUZZ_CHECK(read.openQuoteLine == 0 || read.openQuoteLine == line);
    const wl::CsvRead again = wl::readCsv(written);
    FUZZ_CHECK(again.openQuoteLine == 0);
    FUZZ_CHECK_MSG(again.records == read.records, written);
}

void checkPlan(const wl::ImportPlan& plan)
{
    FUZZ_CHECK(!wl::planSummary(plan).isEmpty());
    if (!plan.refusal.isEmpty()) {
        FUZZ_CHECK(plan.entries.isEmpty() && plan.skipped.isEmpty() && plan.repeated.isEmpty() &&
                   plan.unlisted.isEmpty() && plan.beyond.isEmpty() && plan.unread == 0);
        FUZZ_CHECK(wl::planSummary(plan) == plan.refusal);
        return;
    }
    FUZZ_CHECK(plan.encoding != wl::ImportPlan::Encoding::None);
    FUZZ_CHECK(plan.entries.size() <= wl::kMaxImportCompanies);
    FUZZ_CHECK(plan.beyond.isEmpty() || plan.entries.size() == wl::kMaxImportCompanies);
    FUZZ_CHECK(plan.entries.size() + plan.skipped.size() + plan.beyond.size() <=
               wl::kMaxImportRecords);
    QSet<QString> codes;
    for (const wl::ImportEntry& e : plan.entries + plan.beyond) {
        FUZZ_CHECK_MSG(isCode(e.code), shown(e));
        FUZZ_CHECK_MSG(!codes.contains(e.code), shown(e));
        codes.insert(e.code);
        if (e.holding) {
            FUZZ_CHECK_MSG(e.holding->shares >= 1 && e.holding->shares <= wl::kMaxShares, shown(e));
            FUZZ_CHECK_MSG(e.holding->costCents >= 1 &&
                               e.holding->costCents <= wl::kMaxCostYen * 100,
                           shown(e));
        }
        FUZZ_CHECK_MSG(isLevel(e.upper) && isLevel(e.lower), shown(e));
        FUZZ_CHECK_MSG(!e.upper || !e.lower || *e.lower < *e.upper, shown(e));
    }
    int previous = 0;
    for (const wl::SkippedLine& s : plan.skipped) {
        FUZZ_CHECK(s.line > previous && !s.reason.isEmpty());
        previous = s.line;
    }
    for (const wl::RepeatedCode& r : plan.repeated)
        FUZZ_CHECK(codes.contains(r.code) && r.times >= 2);
    for (const QString& code : plan.unlisted)
        FUZZ_CHECK(codes.contains(code) && !master().byCode(code));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = core::decodeUtf8Lenient(bytes);
    checkRecords(text);

    const wl::ImportPlan plan =
        wl::planImport(bytes, &master(), tickora::platform::shiftJisDecoder());
    checkPlan(plan);

    // The plan's companies, named by fields of the input so the names
    // need every kind of quoting, exported and imported again.
    const wl::CsvRead read = wl::readCsv(text);
    QList<wl::ExportRow> rows;
    for (qsizetype i = 0; i < plan.entries.size(); ++i) {
        const wl::ImportEntry& e = plan.entries[i];
        const QString field = i < read.records.size() ? read.records[i].fields.last() : QString();
        rows.append({e.code, companyName(field), e.holding, e.upper, e.lower});
    }
    const QByteArray exported = wl::exportCsv(rows);
    // Each name, and a name beginning like a formula or like its guard
    // above all, reads back as itself.
    const wl::CsvRead exportedRead = wl::readCsv(core::decodeUtf8Lenient(exported.mid(3)));
    FUZZ_CHECK(exportedRead.openQuoteLine == 0 && exportedRead.records.size() == rows.size() + 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& fields = exportedRead.records[i + 1].fields;
        FUZZ_CHECK(fields.size() == 6);
        FUZZ_CHECK(wl::csvText(fields[0]) == rows[i].code);
        FUZZ_CHECK_MSG(wl::csvText(fields[1]) == rows[i].name, fuzzsupport::shown(rows[i].name));
    }
    const wl::ImportPlan again =
        wl::planImport(exported, &master(), tickora::platform::shiftJisDecoder());
    checkPlan(again);
    FUZZ_CHECK_MSG(again.refusal.isEmpty(), again.refusal);
    FUZZ_CHECK(again.encoding == wl::ImportPlan::Encoding::Utf8);
    FUZZ_CHECK_MSG(again.entries == plan.entries, wl::planSummary(again));
    FUZZ_CHECK(again.skipped.isEmpty() && again.repeated.isEmpty() && again.beyond.isEmpty() &&
               again.unread == 0);
    // Those beyond the first companies were not written.
    QStringList unlisted;
    for (const wl::ImportEntry& e : plan.entries)
        if (plan.unlisted.contains(e.code))
            unlisted << e.code;
    FUZZ_CHECK(again.unlisted == unlisted);
    return 0;
}
