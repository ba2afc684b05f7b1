/*
 * Writes the portfolio as CSV, and turns the bytes of a comma- or tab-separated file into a plan
 * of what an import would take, skip and report. planImport() decodes the bytes, has planText()
 * read the tables with one separator and if need be the other, and returns either a filled plan or
 * one with a refusal alone. importOutcome() sets that plan against the companies already listed,
 * for replacing or for adding, and outcomeText() words both for the user. These functions compute
 * from their arguments and store nothing, so applying an outcome is left to the caller.
 */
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
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <utility>

namespace tickora::watchlist {

namespace {

// exportCsv() puts this mark first so that spreadsheets read the bytes as UTF-8, and decode()
// takes it off again.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
// The order must match the fields exportCsv() writes, and each name must be one that columnNames()
// knows, or an exported file would lose that column when it is read back.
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
const QString kLookedFor = QStringLiteral(
    "探した列名: 証券コード、銘柄コード、コード、銘柄コード・ティッカー、code、ticker");

// What a column can mean. The values index a Columns array, which holds each meaning's position in
// the header or -1, so ColumnCount has to stay last.
enum Column {
    Code,
    Name,
    Shares,
    Quantity,
    Cost,
    Total,
    Price,
    Upper,
    Lower,
    Account,
    Kind,
    ColumnCount
};
using Columns = std::array<qsizetype, ColumnCount>;

// Header names as headerKey() leaves them.
const QHash<QString, Column>& columnNames()
{
    // Built once, on the first call. Each list is split at spaces, so a name may not hold one, and
    // a name has to be case-folded and free of bracketed marks, or no header could ever match it.
    static const QHash<QString, Column> names = [] {
        const std::array<std::pair<Column, const char16_t*>, ColumnCount> lists{{
            {Code, u"証券コード 銘柄コード コード 銘柄コード・ティッカー code ticker"},
            {Name, u"銘柄 銘柄名 name"},
            {Shares, u"保有株数 保有数量 保有数 残高数量 株数 shares"},
            {Quantity, u"数量"},
            {Cost, u"平均取得単価 平均取得価額 取得単価 取得価額 買付単価 cost"},
            {Total, u"取得金額 取得総額 取得価額合計"},
            {Price, u"現在値 現在価格 時価"},
            {Upper, u"上限アラート 上限 upper"},
            {Lower, u"下限アラート 下限 lower"},
            {Account, u"口座 預り区分 口座区分"},
            {Kind, u"種別 区分 商品 取引"},
        }};
        QHash<QString, Column> out;
        for (const auto& [column, list] : lists)
            for (const QString& name : QString::fromUtf16(list).split(u' '))
                out.insert(name, column);
        return out;
    }();
    return names;
}

// Header names and codes are short, so a longer field is neither. It is
// not normalised either: Qt takes seconds over a long text of characters
// that expand (U+FDFA is eighteen), and a file may hold one.
constexpr qsizetype kLongestName = 32;

QString normalizedShort(const QString& field)
{
    // The length is tested before the costly normalisation, and a text that is too long comes back
    // empty, which callers take as no match. Normalising can bring out a space at either end,
    // hence the second trim.
    const QString trimmed = core::trimWhitespace(field);
    if (trimmed.size() > kLongestName)
        return QString();
    return core::trimWhitespace(trimmed.normalized(QString::NormalizationForm_KC));
}

// "保有数量" from " 保有数量［株］ ": width, case, spaces and bracketed unit
// marks do not count.
QString headerKey(const QString& name)
{
    // Normalisation has already turned full-width brackets into ASCII ones, so "［株］" is matched
    // here as "[株]". The brackets 【】 have no such form and need an alternative of their own.
    static const QRegularExpression marks(QStringLiteral(R"(\[[^\]]*\]|\([^)]*\)|【[^】]*】|\s)"));
    return normalizedShort(name).toCaseFolded().remove(marks);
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
    // A level that is absent, not finite or not above zero is exported as an empty field. The
    // shortest spelling writes 8000, not 8000.000000.
    if (!level || !std::isfinite(*level) || *level <= 0)
        return QString();
    return QString::number(*level, 'f', QLocale::FloatingPointShortest);
}

// "1,000": counts in the summary are grouped as prices are.
QString grouped(qint64 count)
{
    QString text = QString::number(count);
    // Working from the right leaves the places still to come unmoved: 1234567 becomes "1234,567",
    // then "1,234,567". The count must not be negative, since a minus sign would be counted as a
    // digit.
    for (qsizetype at = text.size() - 3; at > 0; at -= 3)
        text.insert(at, u',');
    return text;
}

// The outcome of decode(): `text` and `encoding` count only while `refusal` is empty, so a caller
// has to look at `refusal` first.
struct Decoded {
    QString text;
    QString refusal;
    ImportPlan::Encoding encoding = ImportPlan::Encoding::None;
};

Decoded decode(const QByteArray& bytes, ShiftJisDecoder decodeShiftJis)
{
    Decoded out;
    // Tested before any decoding, so an oversized file costs no conversion.
    if (bytes.size() > kMaxImportBytes) {
        out.refusal = kTooLarge;
        return out;
    }
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    // The UTF-16 marks are looked for before zero bytes, because each ASCII character in UTF-16
    // carries one. Without such a mark, a zero byte means that the file is no text.
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE
                                            : QStringConverter::Utf16BE);
        out.text = decoder.decode(bytes.mid(2));
        if (decoder.hasError()) {
            out.refusal = kUnknownEncoding;
            return out;
        }
        out.encoding = ImportPlan::Encoding::Utf16;
    } else if (bytes.contains('\0')) {
        out.refusal = kNotCsv;
        return out;
    } else if (core::firstInvalidUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))) <
               0) {
        // The mark is dropped here, once: a decoder that drops it by itself
        // would drop it unseen, and one that keeps it would glue it to the
        // first column's name.
        const QByteArray body = bytes.startsWith(kBom) ? bytes.mid(kBom.size()) : bytes;
        out.text = core::decodeUtf8Lenient(body);
        out.encoding = ImportPlan::Encoding::Utf8;
    } else {
        // Only bytes that are not valid UTF-8 get here, so a plain ASCII file never needs the
        // Shift_JIS decoder. The caller may pass none, and that has a message of its own, apart
        // from a decoder that fails on the bytes.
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
    // One control character in ten is enough to refuse: 2 among 20 characters are too many, 1
    // among 20 is let through. The second condition lets an empty text pass, which planImport()
    // reports in its own words.
    if (controls * 10 >= out.text.size() && controls > 0) {
        out.refusal = kNotCsv;
        out.text.clear();
    }
    return out;
}

bool isTokyoCode(const QString& code)
{
    // A digit followed by three digits or ASCII capitals, so "130A" passes and "AAPL" does not.
    // isDigit() also accepts digits of other scripts, which the loop then turns down.
    if (code.size() != 4 || !code[0].isDigit())
        return false;
    for (const QChar c : code) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// "7203" from " ７２０３.t ", "7203 トヨタ自動車", "トヨタ自動車(7203)" or
// "7203 東証", or nothing for what is no code.
std::optional<QString> readCode(const QString& field)
{
    // The field as a whole is tried first, and only then the forms that carry a name or a market
    // beside the code. Upper-casing lets "130a" and a trailing ".t" through.
    const QString text = normalizedShort(field);
    QString code = text.toUpper();
    if (code.endsWith(QStringLiteral(".T")))
        code.chop(2);
    if (isTokyoCode(code))
        return code;
    static const QRegularExpression withName(
        QStringLiteral(R"(^(\w{4})(?:\.[Tt])?\s+\S.*$|^.*\S\s*\((\w{4})\)$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = withName.match(text);
    // The two alternatives have one group each, so the last captured group holds the code
    // whichever of them matched: group 1 for "7203 東証", group 2 for "トヨタ自動車(7203)". Four word
    // characters need not be a code, hence the check that follows.
    code = match.captured(match.lastCapturedIndex()).toUpper();
    if (match.hasMatch() && isTokyoCode(code))
        return code;
    return std::nullopt;
}

// "AAPL" or "MSFT マイクロソフト": capitals as written, not a Tokyo code.
bool isForeignTicker(const QString& field)
{
    // One to five capitals, with one or two more allowed after a dot, then optional text after a
    // space. A Tokyo code starts with a digit, so it cannot match. Lower case is not raised here
    // as it is in readCode().
    static const QRegularExpression ticker(
        QStringLiteral(R"(^[A-Z]{1,5}(?:\.[A-Z]{1,2})?(?:\s.*)?$)"));
    return ticker.match(normalizedShort(field)).hasMatch();
}

// "-" and "－" are none, as brokers write it.
QString valueField(const QString& field)
{
    const QString trimmed = core::trimWhitespace(field);
    // The long vowel mark "ー" is easily typed for a dash and counts as one when it stands alone.
    return trimmed == u"-" || trimmed == u"－" || trimmed == u"ー" ? QString() : trimmed;
}

// A total cost in hundredths of a yen: readCostCents' numerals, without its
// bound.
std::optional<qint64> readTotalCents(const QString& field)
{
    QString plain = normalizedShort(field).remove(u',');
    if (plain.endsWith(u'円'))
        plain.chop(1);
    // At most 13 digits before the point keep the amount times 100 well inside 64 bits.
    static const QRegularExpression numeral(QStringLiteral(R"(^(\d{1,13})(?:\.(\d{1,2}))?$)"));
    const QRegularExpressionMatch match = numeral.match(plain);
    if (!match.hasMatch())
        return std::nullopt;
    // The decimals are padded on the right to two digits: "12.5" gives 1200 + 50 = 1250, and "12"
    // without decimals gives 1200 + 0.
    const qint64 cents = match.captured(1).toLongLong() * 100 +
                         match.captured(2).leftJustified(2, u'0').toLongLong();
    return cents > 0 ? std::optional<qint64>(cents) : std::nullopt;
}

// a / b rounded half up, both above zero.
qint64 divideHalfUp(qint64 a, qint64 b)
{
    // The remainder decides without any fraction: 7 / 2 leaves 1, and 2 * 1 >= 2 rounds up to 4,
    // while 10 / 3 leaves 1, and 2 * 1 < 3 stays at 3.
    return a / b + (2 * (a % b) >= b ? 1 : 0);
}

// One record of a table: its entry, or the reason it is skipped. A cost
// that had to be read as a total sets `costWasTotal`.
QString readEntry(const QStringList& fields, const Columns& columns, ImportEntry& entry,
                  bool& costWasTotal)
{
    // A column the header lacks (-1) and a record shorter than the header both read as an empty
    // field, so the steps below need no bounds checks of their own.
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
    // Filled in before the later checks have passed, so a caller that gets a reason back has to
    // drop the entry.
    entry.code = *code;

    // The vaguer heading "数量" serves only when no clearer share column exists. In the same way the
    // total is used only when there is no column for the cost per share.
    const QString shares = valueField(field(columns[Shares] >= 0 ? Shares : Quantity));
    const bool byTotal = columns[Cost] < 0 && columns[Total] >= 0;
    const QString cost = valueField(field(byTotal ? Total : Cost));
    // Both empty is fine: the row then names a company without a holding and may still carry alert
    // levels.
    if (shares.isEmpty() != cost.isEmpty())
        return QStringLiteral("株数と取得単価の片方だけ");
    if (!shares.isEmpty()) {
        const std::optional<qint64> count = readShares(shares);
        if (!count)
            return QStringLiteral("株数が不正");
        std::optional<qint64> cents;
        const std::optional<qint64> price = readCostCents(valueField(field(Price)));
        const std::optional<qint64> perShare = byTotal ? std::nullopt : readCostCents(cost);
        // A cost above twenty times the current price is taken for the whole amount paid. With 100
        // shares, a price of 2500 and a cost of 250000, the cost exceeds 50000 and is divided by
        // the shares, which gives 2500 each. Without a readable price there is nothing to compare
        // with, and the cost stands as written.
        costWasTotal = !byTotal && perShare && price && *perShare > 20 * *price;
        if (byTotal || costWasTotal) {
            const std::optional<qint64> total = readTotalCents(cost);
            // readTotalCents() sets no limit per share, so the quotient is held to kMaxCostYen
            // here, in hundredths of a yen.
            if (total && divideHalfUp(*total, *count) <= kMaxCostYen * 100)
                cents = divideHalfUp(*total, *count);
        } else {
            cents = perShare;
        }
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
    // Equal levels are refused too: the lower one has to lie strictly below the upper one.
    if (upper.value && lower.value && *lower.value >= *upper.value)
        return QStringLiteral("下限が上限以上");
    entry.upper = upper.value;
    entry.lower = lower.value;
    return QString();
}

// The columns a header names, or nothing for a record that is no header;
// `twice` gets the names given to more than one column.
std::optional<Columns> headerColumns(const CsvRecord& record, QStringList& twice)
{
    Columns columns;
    // -1 marks a column the header does not have. Position 0 is a real column, so it could not
    // serve for that.
    columns.fill(-1);
    QSet<QString> seen;
    for (qsizetype i = 0; i < record.fields.size(); ++i) {
        const QString key = headerKey(record.fields[i]);
        const auto it = columnNames().constFind(key);
        if (it == columnNames().cend())
            continue;
        // Reported only when the same name comes twice. Two different names for one meaning, such
        // as "株数" and "保有数量", pass without a note. In both cases the leftmost column is kept.
        if (seen.contains(key) && !twice.contains(key))
            twice << key;
        seen.insert(key);
        if (columns[*it] < 0)
            columns[*it] = i;
    }
    // The code column alone decides what is a header, since no row could be tied to a company
    // without it.
    if (columns[Code] < 0)
        return std::nullopt;
    return columns;
}

// The record's only text ("■特定口座", "＜NISA口座＞"), when it is a title.
QString titleOf(const CsvRecord& record)
{
    QString only;
    for (const QString& field : record.fields) {
        if (isBlank(field))
            continue;
        // A second field with text makes the record data, not a title.
        if (!only.isEmpty())
            return QString();
        only = normalizedShort(field);
    }
    // Compared after normalisation, so "＜" and "［" are found as "<" and "[". The word "口座"
    // anywhere in the text makes it a title even without a mark.
    static const QString marks = QStringLiteral("■□◆◇●○◎★☆【[<《〈");
    return !only.isEmpty() && (marks.contains(only[0]) || only.contains(u"口座")) ? only
                                                                                  : QString();
}

// "合計", "小計", "総合計" or "total" in the first field with text.
bool isTotalRow(const CsvRecord& record)
{
    for (const QString& field : record.fields) {
        if (isBlank(field))
            continue;
        const QString key = headerKey(field);
        // The first field with text decides alone, so a name further right that starts like a
        // total does not end the table.
        return key.startsWith(u"合計") || key.startsWith(u"小計") || key.startsWith(u"総合計") ||
               key.startsWith(u"total");
    }
    return false;
}

// Why a record of a table is no holding of a Tokyo listing, or nothing.
QString notHolding(const CsvRecord& record, const Columns& columns, const QString& title)
{
    // The table's title is judged together with the row's account and kind, so a title that holds
    // "信用" rules out every row beneath it. The tests run in order, and the first that fits gives
    // the reason.
    QString kind = title;
    for (const Column column : {Account, Kind})
        if (columns[column] >= 0 && columns[column] < record.fields.size())
            kind += u' ' + record.fields[columns[column]];
    if (kind.contains(u"信用"))
        return QStringLiteral("信用取引");
    if (kind.contains(u"投資信託") || kind.contains(u"投信"))
        return QStringLiteral("投資信託");
    if (kind.contains(u"債券"))
        return QStringLiteral("債券");
    // A header always has a code column, so only the upper bound needs testing, for records
    // shorter than the header. The raw field is passed, without csvText().
    if (columns[Code] < record.fields.size() && isForeignTicker(record.fields[columns[Code]]))
        return QStringLiteral("外国株");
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
    // Of seven items, five are shown and "ほか2" with the unit stands for the other two.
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
    // Empty when neither level is set, which outcomeText() uses to leave such a company out.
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
        // Joined by hand, because csvRecord() would pass the fields through csvField() again and
        // double the quotes they already have.
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return kBom + text.toUtf8();
}

namespace {

// One company as the tables give it: its entry (levels from its last good
// record) and a holding for each table and account it is held in.
struct Named {
    // Its holding is provisional while records are read. planText() sets it anew from `holdings`
    // at the end.
    ImportEntry entry;
    // Runs parallel to `holdings`: the holding at an index belongs to the account at the same
    // index, so both must grow together.
    QStringList accounts;
    QList<std::optional<Holding>> holdings;
    int times = 1; // good records in the same table and account
};

// The holdings of several accounts as one: shares summed, the cost their
// share-weighted average rounded half up; nothing for more shares than
// anybody holds.
std::optional<Holding> merged(const QList<std::optional<Holding>>& holdings)
{
    qint64 shares = 0;
    for (const std::optional<Holding>& h : holdings)
        shares += h ? h->shares : 0;
    // Zero shares must leave here, as the sum is the divisor below.
    if (shares == 0 || shares > kMaxShares)
        return std::nullopt;
    // Shares times cents can pass 2^63: each product is taken as
    // (shares * high) * 10^5 + shares * low, every step well inside 64 bits,
    // and divided with its remainder kept, so the average is exact.
    constexpr qint64 kSplit = 100'000;
    // `whole` and `rest` are the quotient and remainder of the products so far, divided by all
    // shares, with `rest` kept below `shares` after each round.
    qint64 whole = 0;
    qint64 rest = 0;
    for (const std::optional<Holding>& h : holdings) {
        if (!h)
            continue;
        // Take 100 shares at 250000 and 200 at 280000, so `shares` is 300. The first round has
        // high 200 and low 25000000, which gives whole 83333 and rest 100. The second has high 400
        // and low 26000000, which adds 186666 and brings rest to 300. That carries one more into
        // whole, and the average is exactly 270000.
        const qint64 high = h->shares * (h->costCents / kSplit);
        const qint64 low = h->shares * (h->costCents % kSplit) + (high % shares) * kSplit;
        whole += (high / shares) * kSplit + low / shares;
        rest += low % shares;
        whole += rest / shares;
        rest %= shares;
    }
    return Holding{shares, whole + (2 * rest >= shares ? 1 : 0)};
}

// The file's records with one separator; nothing when it has no header.
std::optional<ImportPlan> planText(const QString& text, QChar separator,
                                   const company::CompanyMaster* master)
{
    // One pass over the records with a little state. `columns` is set while the reading is inside
    // a table; a header opens one, and a title, a total row, the next header or foreign text after
    // a blank line closes it. Records outside a table are passed over.
    CsvReader reader(text, separator);
    ImportPlan plan;
    QList<Named> companies;
    // Maps a code to its index in `companies`, which keeps the order of first appearance. An index
    // stays good while the list grows.
    QHash<QString, qsizetype> companyAt;
    QMap<QString, int> notHoldings;
    QStringList asTotal;
    int tables = 0;
    int records = 0;
    std::optional<Columns> columns;
    qsizetype headerSize = 0;
    int headerLine = 0;
    int rows = 0;
    QString title; // the last title line, until a table takes it
    QString tableTitle;
    bool afterBlank = false;
    // `rows` is raised before a row is judged, so a table whose rows are all skipped is not noted
    // as empty. Harmless when no table is open.
    const auto endTable = [&] {
        if (columns && rows == 0)
            plan.notes << QStringLiteral("%1行目の見出しの後にデータの行がありません")
                              .arg(grouped(headerLine));
        columns.reset();
    };
    while (const std::optional<CsvRecord> record = reader.next()) {
        if (isBlank(*record)) {
            // A blank line does not end a table by itself. It only makes the next record show that
            // it still belongs to it.
            afterBlank = columns.has_value();
            continue;
        }
        QStringList twice;
        // Tested before titles and totals, and inside a table too, so a file may hold several
        // tables one below the other, each with its own column order.
        if (const std::optional<Columns> header = headerColumns(*record, twice)) {
            // Has to run before the new header's values are set, because its note needs the old
            // headerLine and rows.
            endTable();
            columns = header;
            headerSize = record->fields.size();
            headerLine = record->line;
            rows = 0;
            afterBlank = false;
            // The title is used up here, so a later table without a title does not inherit it.
            tableTitle = std::exchange(title, QString());
            ++tables;
            if (!twice.isEmpty())
                plan.notes << QStringLiteral(
                                  "%1行目の見出しに同じ名前の列があります: %2（左の列を使います）")
                                  .arg(grouped(record->line), twice.join(u'、'));
            continue;
        }
        const QString titled = titleOf(*record);
        if (!titled.isEmpty() || isTotalRow(*record)) {
            endTable();
            if (!titled.isEmpty())
                title = titled;
            continue;
        }
        if (!columns)
            continue;
        const QString codeField =
            (*columns)[Code] < record->fields.size() ? record->fields[(*columns)[Code]] : QString();
        // After a blank line, a record whose code field is neither a code nor a foreign ticker is
        // taken for text below the table and ends it. Without the blank line the same record stays
        // a row and is reported as skipped with its reason.
        if (afterBlank && !readCode(codeField) && !isForeignTicker(codeField)) {
            endTable();
            continue;
        }
        afterBlank = false;
        ++rows;
        // Rows that are skipped or are no holdings count toward the limit as well. Past it, rows
        // are still counted so that the summary can say how many were left unread.
        if (records == kMaxImportRecords) {
            ++plan.unread;
            continue;
        }
        ++records;
        if (const QString why = notHolding(*record, *columns, tableTitle); !why.isEmpty()) {
            ++notHoldings[why];
            continue;
        }
        // Text beyond the last heading hints at shifted fields, for example from an unquoted
        // "1,000" that became two. Reading by position would then give wrong figures, so the row
        // is skipped. Blank fields at the end do no harm.
        bool extra = false;
        for (qsizetype i = headerSize; i < record->fields.size(); ++i)
            extra = extra || !isBlank(record->fields[i]);
        ImportEntry entry;
        bool costWasTotal = false;
        const QString reason = extra ? QStringLiteral("項目が見出しより多い")
                                     : readEntry(record->fields, *columns, entry, costWasTotal);
        if (!reason.isEmpty()) {
            plan.skipped.append({record->line, reason});
            continue;
        }
        if (costWasTotal)
            asTotal << QStringLiteral("%1行目 %2").arg(grouped(record->line), entry.code);
        // The table's number is part of the key, so one account name in two tables makes two
        // holdings that are summed, while the same code twice under one key is a repeat. A tab
        // separates the two parts.
        const QString account =
            QString::number(tables) + u'\t' +
            ((*columns)[Account] >= 0 && (*columns)[Account] < record->fields.size()
                 ? core::trimWhitespace(record->fields[(*columns)[Account]])
                 : QString());
        const auto at = companyAt.constFind(entry.code);
        if (at == companyAt.cend()) {
            companyAt.insert(entry.code, companies.size());
            companies.append({entry, {account}, {entry.holding}});
            continue;
        }
        Named& company = companies[*at];
        const std::optional<Holding> holding = entry.holding;
        // The whole entry is replaced, so the levels come from the latest good record even if it
        // has none.
        company.entry = entry;
        // A repeat overwrites instead of adding, and one without shares clears what the earlier
        // record gave. Another account is kept beside the first and merged after the loop.
        if (const qsizetype i = company.accounts.indexOf(account); i >= 0) {
            company.holdings[i] = holding;
            ++company.times;
        } else {
            company.accounts << account;
            company.holdings << holding;
        }
    }
    // The last table has no record after it to close it, so its check for missing rows is made
    // here.
    endTable();
    // An open quote outweighs whatever was gathered before it. It is checked before the number of
    // tables, so it is reported even when no header was found.
    if (reader.openQuoteLine() > 0) {
        plan.refusal = openQuote(reader.openQuoteLine());
        return plan;
    }
    if (tables == 0)
        return std::nullopt;

    if (tables > 1)
        plan.notes.prepend(QStringLiteral("%1個の表を読みました").arg(tables));
    QStringList reasons;
    int passed = 0;
    for (auto it = notHoldings.cbegin(); it != notHoldings.cend(); ++it) {
        reasons << QStringLiteral("%1 %2行").arg(it.key(), grouped(it.value()));
        passed += it.value();
    }
    if (passed > 0)
        plan.notes << QStringLiteral("東証の現物株でない%1行を読み飛ばします（%2）")
                          .arg(grouped(passed), reasons.join(u'、'));
    if (!asTotal.isEmpty())
        plan.notes << QStringLiteral(
                          "取得単価が現在値の20倍を超えるため取得金額として読みました: ") +
                          shortList(asTotal, QStringLiteral("行"));
    // Runs in the order of first appearance: the first kMaxImportCompanies companies go to
    // `entries`, the others to `beyond`.
    for (Named& company : companies) {
        int held = 0;
        for (const std::optional<Holding>& h : std::as_const(company.holdings))
            held += h ? 1 : 0;
        // Accounts without shares do not count, so a company held in one account and merely named
        // in another gets no note about summing.
        if (held > 1) {
            // merged() gives nothing when the sum passes kMaxShares. The company stays in the plan
            // with its levels, and the note says that the holding is not read.
            company.entry.holding = merged(company.holdings);
            const company::Company* known = master ? master->byCode(company.entry.code) : nullptr;
            plan.notes << company.entry.code + (known ? u' ' + known->name : QString()) +
                              QStringLiteral(": %1口座を合算").arg(held) +
                              (company.entry.holding
                                   ? QString()
                                   : QStringLiteral("（株数が多すぎるため保有は読み込みません）"));
        } else {
            // At most one holding exists here, and the loop finds it whichever account it stands
            // in.
            company.entry.holding = std::nullopt;
            for (const std::optional<Holding>& h : std::as_const(company.holdings))
                company.entry.holding = h ? h : company.entry.holding;
        }
        (plan.entries.size() < kMaxImportCompanies ? plan.entries : plan.beyond)
            .append(company.entry);
        if (company.times > 1)
            plan.repeated.append({company.entry.code, company.times});
        // Without a master nothing can be looked up, so no code is reported as unlisted.
        if (master && !master->byCode(company.entry.code))
            plan.unlisted.append(company.entry.code);
    }
    return plan;
}

} // namespace

ImportPlan planImport(const QByteArray& bytes, const company::CompanyMaster* master,
                      ShiftJisDecoder decodeShiftJis)
{
    const Decoded decoded = decode(bytes, decodeShiftJis);
    if (!decoded.refusal.isEmpty())
        return refused(decoded.refusal);
    // Commas and white space alone count as an empty file, which gets a clearer message than a
    // missing code column.
    if (core::trimWhitespace(QString(decoded.text).remove(u',')).isEmpty())
        return refused(kEmpty);
    std::optional<ImportPlan> plan = planText(decoded.text, u',', master);
    // A tab reading is tried when commas gave no header or ended in an open quote. It wins when it
    // has no refusal itself, or when commas found no header at all. If both were refused, the
    // message of the comma reading stays.
    if (!plan || !plan->refusal.isEmpty()) {
        std::optional<ImportPlan> tabbed = planText(decoded.text, u'\t', master);
        if (tabbed && (tabbed->refusal.isEmpty() || !plan))
            plan = tabbed;
    }
    if (!plan)
        return refused(kNoCodeColumn + u'\n' + kLookedFor);
    // refused() builds a new plan, so entries and notes gathered before the open quote do not
    // reach the caller.
    if (!plan->refusal.isEmpty())
        return refused(plan->refusal);
    plan->encoding = decoded.encoding;
    return *plan;
}

ImportOutcome importOutcome(const ImportPlan& plan, ImportMode mode, const QStringList& listed)
{
    ImportOutcome out;
    out.mode = mode;
    // Replacing takes `entries` alone and leaves `beyond` out. The new list follows the file's
    // order, and each listed company that the file does not name is removed.
    if (mode == ImportMode::Replace) {
        out.taken = plan.entries;
        for (const ImportEntry& entry : plan.entries)
            out.codes << entry.code;
        for (const QString& code : listed)
            if (!out.codes.contains(code))
                out.removed << code;
        return out;
    }
    // Adding keeps the listed companies first, in their order, and goes through `beyond` too,
    // since companies already listed may leave places for it.
    out.codes = listed;
    for (const QList<ImportEntry>* part : {&plan.entries, &plan.beyond}) {
        for (const ImportEntry& entry : *part) {
            // A company already listed needs no new place, so it is taken even when the list is
            // full. That is why the loop goes on after the limit instead of stopping.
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
    // Without a list to compare with, the plan is worded as if it replaced an empty one.
    return planSummary(plan, importOutcome(plan, ImportMode::Replace, {}));
}

QString planSummary(const ImportPlan& plan, const ImportOutcome& outcome)
{
    if (!plan.refusal.isEmpty())
        return plan.refusal;
    // Repeats and unlisted codes are reported just for companies that are taken, so the text does
    // not warn about one that is left out anyway.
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
    lines << plan.notes;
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
    if (outcome.mode == ImportMode::Replace && !plan.beyond.isEmpty()) {
        QStringList codes;
        for (const ImportEntry& entry : plan.beyond)
            codes << entry.code;
        lines << QStringLiteral("%1社を超える%2社は読み込みません（")
                         .arg(kMaxImportCompanies)
                         .arg(grouped(plan.beyond.size())) +
                     shortList(codes, QStringLiteral("社")) + u'）';
    }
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
        // Listed only when both sides have a holding and they differ. A company new to the
        // holdings, one with the same figures and one the file gives no shares for are left out.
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
            // Lost when the company leaves the list, or stays while the file gives it neither
            // level.
            if ((!entry || (!entry->upper && !entry->lower)) && !what.isEmpty())
                alerts << it.key() + u'（' + what + u'）';
        }
        if (!alerts.isEmpty())
            block << QStringLiteral("価格アラートも消えます: ") +
                         shortList(alerts, QStringLiteral("社"));
        QStringList holdings;
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            const ImportEntry* entry = taken.value(it.key());
            // A company that stays is named too when its row in the file has no shares, since its
            // holding goes as well.
            if (!entry || !entry->holding)
                holdings << it.key() + u'（' + holdingText(*it) + u'）';
        }
        if (!holdings.isEmpty())
            block << QStringLiteral("保有も消えます: ") + shortList(holdings, QStringLiteral("社"));
    }
    // Made for both modes, since adding can also overwrite the holding of a company already held.
    const QString replaced = replacedHoldingsText(replacedHoldings(outcome.taken, held));
    if (!replaced.isEmpty())
        block << replaced;
    // The summary stands first and the effects on the present list follow after an empty line.
    // With no effects the summary is the whole text.
    const QString summary = planSummary(plan, outcome);
    return block.isEmpty() ? summary : summary + QStringLiteral("\n\n") + block.join(u'\n');
}

} // namespace tickora::watchlist
