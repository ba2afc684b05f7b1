#include "watchlist/portfolio_csv.h"

#include "company/company_master.h"
#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "core/number_format.h"
#include "core/text.h"
#include "watchlist/csv.h"
#include "watchlist/price_alerts.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <array>
#include <cmath>

namespace tickora::watchlist {

namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
const QStringList kExportHeader{QStringLiteral("証券コード"),   QStringLiteral("銘柄名"),
                                QStringLiteral("保有株数"),     QStringLiteral("平均取得単価"),
                                QStringLiteral("上限アラート"), QStringLiteral("下限アラート")};

const QString kTooLarge = QStringLiteral("ファイルが大きすぎます（1 MiB まで）。");
const QString kNotCsv = QStringLiteral("CSVファイルではありません。");
const QString kNoShiftJis =
    QStringLiteral("Shift_JIS のファイルを読めません。UTF-8 で保存し直してください。");
const QString kUnknownEncoding =
    QStringLiteral("文字コードが UTF-8 でも Shift_JIS でもありません。");
const QString kEmpty = QStringLiteral("CSVファイルが空です。");
const QString kNoCodeColumn = QStringLiteral("証券コードの列がありません。");

enum Column { Code, Shares, Cost, Upper, Lower, ColumnCount };

// Header names as headerKey() leaves them.
const QHash<QString, Column>& columnNames()
{
    static const QHash<QString, Column> names{
        {QStringLiteral("証券コード"), Code},    {QStringLiteral("銘柄コード"), Code},
        {QStringLiteral("コード"), Code},        {QStringLiteral("code"), Code},
        {QStringLiteral("保有株数"), Shares},    {QStringLiteral("保有数"), Shares},
        {QStringLiteral("数量"), Shares},        {QStringLiteral("shares"), Shares},
        {QStringLiteral("平均取得単価"), Cost},  {QStringLiteral("取得単価"), Cost},
        {QStringLiteral("平均取得価額"), Cost},  {QStringLiteral("cost"), Cost},
        {QStringLiteral("上限アラート"), Upper}, {QStringLiteral("上限"), Upper},
        {QStringLiteral("upper"), Upper},        {QStringLiteral("下限アラート"), Lower},
        {QStringLiteral("下限"), Lower},         {QStringLiteral("lower"), Lower},
    };
    return names;
}

// Header names and codes are short, so a longer field is neither. It is
// not normalised either: Qt takes seconds over a long text of characters
// that expand (U+FDFA is eighteen), and a file may hold one.
constexpr qsizetype kLongestName = 32;

QString normalizedShort(const QString& field)
{
    const QString trimmed = core::trimWhitespace(field);
    if (trimmed.size() > kLongestName)
        return QString();
    return core::trimWhitespace(trimmed.normalized(QString::NormalizationForm_KC));
}

QString headerKey(const QString& name)
{
    return normalizedShort(name).toCaseFolded();
}

bool isBlank(const QString& field)
{
    return core::trimWhitespace(field).isEmpty();
}

bool isBlank(const CsvRecord& record)
{
    for (const QString& field : record.fields) {
        if (!isBlank(field))
            return false;
    }
    return true;
}

QString levelNumeral(std::optional<double> level)
{
    if (!level || !std::isfinite(*level) || *level <= 0)
        return QString();
    return QString::number(*level, 'f', QLocale::FloatingPointShortest);
}

// "1,000": counts in the summary are grouped as prices are.
QString grouped(qint64 count)
{
    QString text = QString::number(count);
    for (qsizetype at = text.size() - 3; at > 0; at -= 3)
        text.insert(at, u',');
    return text;
}

struct Decoded {
    QString text;
    QString refusal;
    ImportPlan::Encoding encoding = ImportPlan::Encoding::None;
};

Decoded decode(const QByteArray& bytes, ShiftJisDecoder decodeShiftJis)
{
    Decoded out;
    if (bytes.size() > kMaxImportBytes) {
        out.refusal = kTooLarge;
        return out;
    }
    if (bytes.contains('\0')) {
        out.refusal = kNotCsv;
        return out;
    }
    if (core::firstInvalidUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))) < 0) {
        // The mark is dropped here, once: a decoder that drops it by itself
        // would drop it unseen, and one that keeps it would glue it to the
        // first column's name.
        const QByteArray body = bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes;
        out.text = core::decodeUtf8Lenient(body);
        out.encoding = ImportPlan::Encoding::Utf8;
    } else {
        if (!decodeShiftJis) {
            out.refusal = kNoShiftJis;
            return out;
        }
        std::optional<QString> text = decodeShiftJis(bytes);
        if (!text) {
            out.refusal = kUnknownEncoding;
            return out;
        }
        out.text = std::move(*text);
        out.encoding = ImportPlan::Encoding::ShiftJis;
    }
    qsizetype controls = 0;
    for (const QChar c : std::as_const(out.text)) {
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\r' && c != u'\n')
            ++controls;
    }
    if (controls * 10 >= out.text.size() && controls > 0) {
        out.refusal = kNotCsv;
        out.text.clear();
    }
    return out;
}

// "7203" from " ７２０３.t ", or nothing for what is no code.
std::optional<QString> readCode(const QString& field)
{
    QString code = normalizedShort(field).toUpper();
    if (code.endsWith(QStringLiteral(".T")))
        code.chop(2);
    if (code.size() != 4)
        return std::nullopt;
    for (const QChar c : std::as_const(code)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return std::nullopt;
    }
    return code;
}

// One record after the header: its entry, or the reason it is skipped.
QString readEntry(const QStringList& fields, const std::array<qsizetype, ColumnCount>& columns,
                  ImportEntry& entry)
{
    const auto field = [&](Column column) {
        const qsizetype at = columns[column];
        // A text the export guarded against spreadsheets reads as it was.
        return at >= 0 && at < fields.size() ? csvText(fields[at]) : QString();
    };
    if (isBlank(field(Code)))
        return QStringLiteral("コードがありません");
    const std::optional<QString> code = readCode(field(Code));
    if (!code)
        return QStringLiteral("コードが不正");
    entry.code = *code;

    const QString shares = field(Shares);
    const QString cost = field(Cost);
    if (isBlank(shares) != isBlank(cost))
        return QStringLiteral("株数と取得単価の片方だけ");
    if (!isBlank(shares)) {
        const std::optional<qint64> count = readShares(shares);
        if (!count)
            return QStringLiteral("株数が不正");
        const std::optional<qint64> cents = readCostCents(cost);
        if (!cents)
            return QStringLiteral("取得単価が不正");
        entry.holding = Holding{*count, *cents};
    }

    const LevelInput upper = readLevelInput(field(Upper));
    if (!upper.ok)
        return QStringLiteral("上限アラートが不正");
    const LevelInput lower = readLevelInput(field(Lower));
    if (!lower.ok)
        return QStringLiteral("下限アラートが不正");
    if (upper.value && lower.value && *lower.value >= *upper.value)
        return QStringLiteral("下限が上限以上");
    entry.upper = upper.value;
    entry.lower = lower.value;
    return QString();
}

ImportPlan refused(const QString& why)
{
    ImportPlan plan;
    plan.refusal = why;
    return plan;
}

QString openQuote(int line)
{
    return QStringLiteral("%1行目の引用符（\"）が閉じていません。").arg(grouped(line));
}

// Up to five items joined by "、", and "ほか N<unit>" for the rest.
QString shortList(const QStringList& items, const QString& unit)
{
    constexpr qsizetype kShown = 5;
    QStringList shown = items.mid(0, kShown);
    if (items.size() > kShown)
        shown << QStringLiteral("ほか%1").arg(grouped(items.size() - kShown)) + unit;
    return shown.join(u'、');
}

// "100株 2,500円".
QString holdingText(const Holding& holding)
{
    return grouped(holding.shares) + QStringLiteral("株 ") + costText(holding.costCents) + u'円';
}

// "上限 8,000円・下限 7,000円".
QString alertText(const PriceLevels& levels)
{
    QStringList parts;
    if (levels.upper)
        parts << QStringLiteral("上限 ") + core::formatPrice(*levels.upper) + u'円';
    if (levels.lower)
        parts << QStringLiteral("下限 ") + core::formatPrice(*levels.lower) + u'円';
    return parts.join(u'・');
}

} // namespace

QByteArray exportCsv(const QList<ExportRow>& rows)
{
    QString text = csvRecord(kExportHeader);
    for (const ExportRow& row : rows) {
        // The texts guarded against spreadsheet formulas; the figures,
        // never negative, plain.
        const QStringList fields{
            csvTextField(row.code),
            csvTextField(row.name),
            csvField(row.holding ? QString::number(row.holding->shares) : QString()),
            csvField(row.holding ? centsNumeral(row.holding->costCents) : QString()),
            csvField(levelNumeral(row.upper)),
            csvField(levelNumeral(row.lower))};
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return kBom + text.toUtf8();
}

ImportPlan planImport(const QByteArray& bytes, const company::CompanyMaster* master,
                      ShiftJisDecoder decodeShiftJis)
{
    const Decoded decoded = decode(bytes, decodeShiftJis);
    if (!decoded.refusal.isEmpty())
        return refused(decoded.refusal);

    CsvReader reader(decoded.text);
    std::optional<CsvRecord> header;
    while ((header = reader.next()) && isBlank(*header)) {
    }
    if (reader.openQuoteLine() > 0)
        return refused(openQuote(reader.openQuoteLine()));
    if (!header)
        return refused(kEmpty);
    std::array<qsizetype, ColumnCount> columns;
    columns.fill(-1);
    for (qsizetype i = 0; i < header->fields.size(); ++i) {
        const auto it = columnNames().constFind(headerKey(header->fields[i]));
        if (it != columnNames().cend() && columns[*it] < 0)
            columns[*it] = i;
    }
    if (columns[Code] < 0)
        return refused(kNoCodeColumn);

    ImportPlan plan;
    plan.encoding = decoded.encoding;
    // Where each code's entry is: among the entries, or (from
    // kMaxImportCompanies on) among those beyond.
    QHash<QString, qsizetype> entryAt;
    QList<int> times;
    int records = 0;
    while (const std::optional<CsvRecord> record = reader.next()) {
        if (isBlank(*record))
            continue;
        if (records == kMaxImportRecords) {
            ++plan.unread;
            continue;
        }
        ++records;
        ImportEntry entry;
        const QString reason = readEntry(record->fields, columns, entry);
        if (!reason.isEmpty()) {
            plan.skipped.append({record->line, reason});
        } else if (const auto at = entryAt.constFind(entry.code); at != entryAt.cend()) {
            (*at < kMaxImportCompanies ? plan.entries[*at]
                                       : plan.beyond[*at - kMaxImportCompanies]) = entry;
            ++times[*at];
        } else {
            entryAt.insert(entry.code, times.size());
            (plan.entries.size() < kMaxImportCompanies ? plan.entries : plan.beyond).append(entry);
            times.append(1);
        }
    }
    // A quote left open anywhere, even among the records not read, means
    // the file is not what its author thinks it is.
    if (reader.openQuoteLine() > 0)
        return refused(openQuote(reader.openQuoteLine()));

    for (qsizetype i = 0; i < times.size(); ++i) {
        const QString& code = i < kMaxImportCompanies ? plan.entries[i].code
                                                      : plan.beyond[i - kMaxImportCompanies].code;
        if (times[i] > 1)
            plan.repeated.append({code, times[i]});
        if (master && !master->byCode(code))
            plan.unlisted.append(code);
    }
    return plan;
}

ImportOutcome importOutcome(const ImportPlan& plan, ImportMode mode, const QStringList& listed)
{
    ImportOutcome out;
    out.mode = mode;
    if (mode == ImportMode::Replace) {
        out.taken = plan.entries;
        for (const ImportEntry& entry : plan.entries)
            out.codes << entry.code;
        for (const QString& code : listed)
            if (!out.codes.contains(code))
                out.removed << code;
        return out;
    }
    out.codes = listed;
    for (const QList<ImportEntry>* part : {&plan.entries, &plan.beyond}) {
        for (const ImportEntry& entry : *part) {
            if (!out.codes.contains(entry.code)) {
                if (out.codes.size() >= Watchlist::kMaxCompanies) {
                    out.left << entry.code;
                    continue;
                }
                out.codes << entry.code;
            }
            out.taken << entry;
        }
    }
    return out;
}

QString planSummary(const ImportPlan& plan)
{
    return planSummary(plan, importOutcome(plan, ImportMode::Replace, {}));
}

QString planSummary(const ImportPlan& plan, const ImportOutcome& outcome)
{
    if (!plan.refusal.isEmpty())
        return plan.refusal;
    QSet<QString> taken;
    for (const ImportEntry& entry : outcome.taken)
        taken.insert(entry.code);
    QStringList lines;
    QStringList skipped;
    for (const SkippedLine& s : plan.skipped)
        skipped << QStringLiteral("%1行目 ").arg(grouped(s.line)) + s.reason;
    if (!plan.entries.isEmpty()) {
        QString line = QStringLiteral("%1社を読み込みます").arg(grouped(outcome.taken.size()));
        if (!skipped.isEmpty())
            line += QStringLiteral("（%1行を読み飛ばします: ").arg(grouped(skipped.size())) +
                    shortList(skipped, QStringLiteral("行")) + u'）';
        lines << line;
    } else {
        lines << QStringLiteral("読み込める行がありません。");
        if (!skipped.isEmpty())
            lines << shortList(skipped, QStringLiteral("行"));
    }
    QStringList repeats;
    for (const RepeatedCode& r : plan.repeated)
        if (taken.contains(r.code))
            repeats << QStringLiteral("%1 が%2回").arg(r.code).arg(r.times);
    if (!repeats.isEmpty())
        lines << shortList(repeats, QStringLiteral("社も複数回")) +
                     QStringLiteral("あります（後の行を使います）");
    QStringList unlisted;
    for (const QString& code : plan.unlisted)
        if (taken.contains(code))
            unlisted << code;
    if (!unlisted.isEmpty())
        lines << QStringLiteral("企業マスターにないコード: ") +
                     shortList(unlisted, QStringLiteral("社")) +
                     QStringLiteral("（コードのまま読み込みます）");
    // Added, a company beyond the first ones is taken or does not fit, and
    // the adding block says which.
    if (outcome.mode == ImportMode::Replace && !plan.beyond.isEmpty())
        lines << QStringLiteral("%1社を超える%2社は読み込みません")
                     .arg(kMaxImportCompanies)
                     .arg(grouped(plan.beyond.size()));
    if (plan.unread > 0)
        lines << QStringLiteral("%1行を超える%2行は読みません")
                     .arg(grouped(kMaxImportRecords))
                     .arg(grouped(plan.unread));
    return lines.join(u'\n');
}

QList<ReplacedHolding> replacedHoldings(const QList<ImportEntry>& taken,
                                        const QMap<QString, Holding>& held)
{
    QList<ReplacedHolding> out;
    for (const ImportEntry& entry : taken) {
        const auto now = held.constFind(entry.code);
        if (entry.holding && now != held.cend() && !(*now == *entry.holding))
            out.append({entry.code, *now, *entry.holding});
    }
    return out;
}

QString replacedHoldingsText(const QList<ReplacedHolding>& replaced)
{
    if (replaced.isEmpty())
        return QString();
    QStringList lines{
        QStringLiteral("%1社の保有をファイルの値に置き換えます:").arg(grouped(replaced.size()))};
    for (const ReplacedHolding& r : replaced)
        lines << r.code + QStringLiteral(": ") + holdingText(r.before) + QStringLiteral(" → ") +
                     holdingText(r.after);
    return lines.join(u'\n');
}

QString outcomeText(const ImportPlan& plan, const ImportOutcome& outcome,
                    const QMap<QString, PriceLevels>& levels, const QMap<QString, Holding>& held)
{
    QStringList block;
    if (!outcome.left.isEmpty())
        block << QStringLiteral("%1社はウォッチリストに入りきらず読み込みません（")
                         .arg(grouped(outcome.left.size())) +
                     shortList(outcome.left, QStringLiteral("社")) + u'）';
    if (!outcome.removed.isEmpty())
        block << QStringLiteral("ウォッチリストから外れる%1社（")
                         .arg(grouped(outcome.removed.size())) +
                     shortList(outcome.removed, QStringLiteral("社")) + u'）';
    if (outcome.mode == ImportMode::Replace) {
        // What goes with the companies that leave, and what a company the
        // file names loses when the file leaves it out.
        QHash<QString, const ImportEntry*> taken;
        for (const ImportEntry& entry : outcome.taken)
            taken.insert(entry.code, &entry);
        QStringList alerts;
        for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
            const ImportEntry* entry = taken.value(it.key());
            const QString what = alertText(*it);
            if ((!entry || (!entry->upper && !entry->lower)) && !what.isEmpty())
                alerts << it.key() + u'（' + what + u'）';
        }
        if (!alerts.isEmpty())
            block << QStringLiteral("価格アラートも消えます: ") +
                         shortList(alerts, QStringLiteral("社"));
        QStringList holdings;
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            const ImportEntry* entry = taken.value(it.key());
            if (!entry || !entry->holding)
                holdings << it.key() + u'（' + holdingText(*it) + u'）';
        }
        if (!holdings.isEmpty())
            block << QStringLiteral("保有も消えます: ") + shortList(holdings, QStringLiteral("社"));
    }
    const QString replaced = replacedHoldingsText(replacedHoldings(outcome.taken, held));
    if (!replaced.isEmpty())
        block << replaced;
    const QString summary = planSummary(plan, outcome);
    return block.isEmpty() ? summary : summary + QStringLiteral("\n\n") + block.join(u'\n');
}

} // namespace tickora::watchlist
