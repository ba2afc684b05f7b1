#pragma once

#include "watchlist/holdings.h"
#include "watchlist/price_alerts.h"
#include "watchlist/watchlist.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace tickora::company {
class CompanyMaster;
}

namespace tickora::watchlist {

// The watchlist with its holdings and price levels as a CSV file, for a
// spreadsheet or another computer, and such a file (ours, or a broker's
// download with a few columns renamed) read back as a plan the user
// confirms before anything changes.

// One watchlist company as the export writes it.
struct ExportRow {
    QString code;
    QString name;
    std::optional<Holding> holding;
    std::optional<double> upper;
    std::optional<double> lower;
};

// The export: UTF-8 with a byte-order mark (without one, spreadsheets on
// Windows read the names as Shift_JIS), the header line
// 証券コード,銘柄名,保有株数,平均取得単価,上限アラート,下限アラート and one record per
// row in the order given, every record ended with CRLF. What a row lacks is
// an empty field; the code and the name are text cells (csvTextField(),
// so that a name beginning like a formula is not run as one), shares are
// plain digits, the cost its exact decimal (centsNumeral) and each level
// the shortest decimal numeral that reads back as the same double, without
// grouping or exponent, so that the file reads back exactly. A level that
// is not a number above zero, which no alert holds, is written empty. No
// figure is negative, so none needs the texts' guard.
QByteArray exportCsv(const QList<ExportRow>& rows);

// One company a file names, with what it says of it.
struct ImportEntry {
    QString code; // four ASCII digits or capital letters
    std::optional<Holding> holding;
    std::optional<double> upper;
    std::optional<double> lower;

    bool operator==(const ImportEntry& o) const
    {
        return code == o.code && holding == o.holding && upper == o.upper && lower == o.lower;
    }
};

// A record left out, and why: "株数が不正" and the like.
struct SkippedLine {
    int line = 0;
    QString reason;

    bool operator==(const SkippedLine& o) const { return line == o.line && reason == o.reason; }
};

// A code on more than one good record.
struct RepeatedCode {
    QString code;
    int times = 0;

    bool operator==(const RepeatedCode& o) const { return code == o.code && times == o.times; }
};

// What importing a file would do. Nothing is changed by making one: the
// caller shows planSummary(), and applies the entries once the user agrees.
struct ImportPlan {
    enum class Encoding { None, Utf8, ShiftJis, Utf16 };

    // Not empty: the whole file is refused, for this reason, and nothing
    // else is filled in.
    QString refusal;
    Encoding encoding = Encoding::None;
    // Each company once, where it first appears, with what its last good
    // record says and its holdings of every table and account summed.
    QList<ImportEntry> entries;
    // Records left out, in file order.
    QList<SkippedLine> skipped;
    // Companies with good records beyond the first kMaxImportCompanies,
    // in the same way: replacing the watchlist leaves them out, adding to
    // it takes those it lists already, which need no room of their own.
    QList<ImportEntry> beyond;
    // Codes on several good records of one table and account (the last
    // wins), in the order of their entries, then of those beyond.
    QList<RepeatedCode> repeated;
    // Codes of entries (and of those beyond) that the company master does
    // not list: kept as codes, but named here since a typo looks the same.
    QStringList unlisted;
    // Data records after the first kMaxImportRecords, not looked at.
    int unread = 0;
    // What else the summary says of the file, a line each: the tables
    // read, rows that are no holdings (margin positions, foreign shares,
    // funds), companies summed over accounts, costs read as totals, and
    // headers that could not be used as they are.
    QStringList notes;
};

// The import's bounds, which keep any file quick to plan and small in
// memory. A file is refused above kMaxImportBytes before it is decoded; of
// the records after the header, only the first kMaxImportRecords are read
// (the rest are counted), and only the first kMaxImportCompanies companies
// are taken, as many as the watchlist holds.
constexpr qsizetype kMaxImportBytes = 1 << 20;
constexpr int kMaxImportRecords = 1000;
constexpr int kMaxImportCompanies = Watchlist::kMaxCompanies;

// Shift_JIS bytes as text, or nothing when they are not Shift_JIS (a byte
// out of place, a lead byte cut off at the end, a pair nothing maps). The
// converter is the system's, which this library does not reach:
// platform::shiftJisDecoder() gives it.
using ShiftJisDecoder = std::optional<QString> (*)(const QByteArray& bytes);

// Reads a file chosen by the user, ours or a broker's download.
//
// Encoding: a UTF-16 byte-order mark (a spreadsheet's "Unicode text") makes
// the file UTF-16; bytes that are well-formed UTF-8 throughout are UTF-8,
// with one leading byte-order mark dropped; anything else is taken for
// Shift_JIS as Japanese brokers write it (Windows' CP932, Windows' own
// characters such as ① and 髙 included) and decoded by `decodeShiftJis`;
// without one, such a file is refused as unreadable. A file is refused
// when it is larger than kMaxImportBytes, holds a NUL byte (UTF-16 aside),
// cannot be decoded without errors, or decodes to text of which one
// character in ten or more is a control character other than TAB, CR and
// LF: a CSV file has none of those, and each is the mark of a file of
// another kind.
//
// Tables: a header is a record with a field that names the code column;
// records before it (a broker's summary lines) are passed over. Its
// records are read up to a title line ("■NISA口座"), a total row
// ("合計"), the next header, or a blank line followed by something that
// is not a row; then the next header starts the next table. Fields are
// separated by commas, or by tabs when no header is found that way. A
// quote left open (see csv.h) refuses the file with its line. Each header
// name is trimmed, NFKC-normalised, case-folded and stripped of spaces and
// bracketed unit marks ("[円]", "(株)") and then matched to the column it
// names, the first column of a name winning:
//   code   証券コード 銘柄コード コード 銘柄コード・ティッカー code ticker
//   name   銘柄 銘柄名 name
//   shares 保有株数 保有数量 保有数 残高数量 株数 shares; 数量 without those
//   cost   平均取得単価 平均取得価額 取得単価 取得価額 買付単価 cost
//   total  取得金額 取得総額 取得価額合計 (the cost, divided by the shares)
//   price  現在値 現在価格 時価 (a cost above 20 times it is a total)
//   upper  上限アラート 上限 upper
//   lower  下限アラート 下限 lower
//   account 口座 預り区分 口座区分
//   kind   種別 区分 商品 取引
// Other columns are ignored: the master names the company.
// Each field is read as csvText() has it, so a cell the export guarded
// reads back as it was.
//
// Each record of a table is one company, no holding, or a line skipped
// with its reason, the first that applies:
// - a margin position (a table titled 信用, or 信用 in its kind column),
//   a fund or bond (投資信託, 投信, 債券) or a foreign ticker ("AAPL"):
//   counted in the notes, no error;
// - more non-empty fields than its header: "項目が見出しより多い" (fewer
//   are read as empty);
// - no code field, or an empty one: "コードがありません";
// - a code that is not four ASCII digits or capitals, the first a digit,
//   once NFKC-normalised, upper-cased and stripped of a market suffix
//   (".T", " 東証") or a name ("7203 トヨタ自動車", "トヨタ自動車(7203)"):
//   "コードが不正";
// - shares and cost ("-" is empty): both empty is no holding; one of them
//   empty is "株数と取得単価の片方だけ"; else readShares and readCostCents
//   must take them ("株数が不正", "取得単価が不正");
// - each level empty or as readLevelInput takes it ("上限アラートが不正",
//   "下限アラートが不正"), the lower one below the upper one when both are
//   there ("下限が上限以上").
// A code on several good records is one entry. Within one table and
// account the last record wins and the plan says so; the holdings of
// different tables or accounts are summed, at the share-weighted average
// cost rounded half up to the hundredth. `master` (may be null) decides
// `unlisted` and names the companies in the notes.
ImportPlan planImport(const QByteArray& bytes, const company::CompanyMaster* master,
                      ShiftJisDecoder decodeShiftJis);

// The two ways to import a plan: the file's companies become the
// watchlist, or are added to it.
enum class ImportMode { Replace, Add };

// What importing a plan one way comes to, given the codes listed now.
struct ImportOutcome {
    ImportMode mode = ImportMode::Add;
    // The watchlist after it.
    QStringList codes;
    // The entries it takes, in the file's order.
    QList<ImportEntry> taken;
    // Adding: new companies for which the watchlist has no room.
    QStringList left;
    // Replacing: listed companies the file does not name, which leave.
    QStringList removed;
};

// Replacing takes the plan's entries and nothing beyond them. Adding keeps
// `listed` and takes, of the entries and those beyond, each company listed
// already and each new one while the watchlist has room.
ImportOutcome importOutcome(const ImportPlan& plan, ImportMode mode, const QStringList& listed);

// The plan in a few lines for the confirmation dialog: the count of
// companies `outcome` takes with up to five skipped lines and their
// reasons ("12社を読み込みます（2行を読み飛ばします: 5行目 株数が不正、9行目
// コードが不正）"), or "読み込める行がありません。" and the skipped lines after
// it; then the plan's notes, a line each for the repeated and the unlisted
// codes it takes, companies over the limit (replacing, with their codes)
// and records not read. A refused file
// is its refusal. Without an outcome: as replacing an empty watchlist.
QString planSummary(const ImportPlan& plan, const ImportOutcome& outcome);
QString planSummary(const ImportPlan& plan);

// A holding an import would change: the one held now and the one the
// file gives.
struct ReplacedHolding {
    QString code;
    Holding before;
    Holding after;

    bool operator==(const ReplacedHolding& o) const
    {
        return code == o.code && before == o.before && after == o.after;
    }
};

// The holdings that the entries an import takes would replace: each entry
// with a holding for a company `held` now, when the two differ, in the
// entries' order. An entry without a holding leaves the one held alone.
QList<ReplacedHolding> replacedHoldings(const QList<ImportEntry>& taken,
                                        const QMap<QString, Holding>& held);

// For the confirmation dialog: "2社の保有をファイルの値に置き換えます:" and a
// line each, "7203: 100株 2,500円 → 300株 2,800円"; empty for none.
QString replacedHoldingsText(const QList<ReplacedHolding>& replaced);

// The whole plan for one choice of the confirmation dialog: planSummary()
// and, after an empty line, what the choice changes besides, given the
// price levels and holdings kept now. Adding: "10社はウォッチリストに入りきらず
// 読み込みません（6501、…ほか5社）" and the holdings it replaces. Replacing:
// "ウォッチリストから外れる3社（9432、…）", the levels and holdings that go
// ("価格アラートも消えます: 9432（下限 7,000円）", "保有も消えます: 9432（100株
// 2,500円）"; a company the file names without them loses them too) and
// the holdings it replaces.
QString outcomeText(const ImportPlan& plan, const ImportOutcome& outcome,
                    const QMap<QString, PriceLevels>& levels, const QMap<QString, Holding>& held);

} // namespace tickora::watchlist
