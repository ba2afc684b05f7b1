#pragma once

#include "watchlist/holdings.h"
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
// an empty field; shares are plain digits, the cost its exact decimal
// (centsNumeral) and each level the shortest decimal numeral that reads
// back as the same double, without grouping or exponent, so that the file
// reads back exactly. A level that is not a number above zero, which no
// alert holds, is written empty.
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
    enum class Encoding { None, Utf8, ShiftJis };

    // Not empty: the whole file is refused, for this reason, and nothing
    // else is filled in.
    QString refusal;
    Encoding encoding = Encoding::None;
    // Each company once, where it first appears, with what its last good
    // record says.
    QList<ImportEntry> entries;
    // Records left out, in file order.
    QList<SkippedLine> skipped;
    // Codes on several good records, in the order of their entries.
    QList<RepeatedCode> repeated;
    // Codes of entries that the company master does not list: kept as
    // codes, but named here since a typo looks the same.
    QStringList unlisted;
    // Companies with good records beyond the first kMaxImportCompanies.
    int overLimit = 0;
    // Data records after the first kMaxImportRecords, not looked at.
    int unread = 0;
};

// The import's bounds, which keep any file quick to plan and small in
// memory. A file is refused above kMaxImportBytes before it is decoded; of
// the records after the header, only the first kMaxImportRecords are read
// (the rest are counted), and only the first kMaxImportCompanies companies
// are taken, as many as the watchlist holds.
constexpr qsizetype kMaxImportBytes = 1 << 20;
constexpr int kMaxImportRecords = 1000;
constexpr int kMaxImportCompanies = Watchlist::kMaxCompanies;

// Reads a file chosen by the user.
//
// Encoding: bytes that are well-formed UTF-8 throughout are UTF-8, with
// one leading byte-order mark dropped; anything else is taken for
// Shift_JIS as Japanese brokers write it (decoded by the system's "Shift_JIS"
// converter, which is Windows' CP932 where Qt uses ICU). A file is refused
// when it is larger than kMaxImportBytes, holds a NUL byte, cannot be
// decoded without errors, or decodes to text of which one character in ten
// or more is a control character other than TAB, CR and LF: a CSV file has
// none of those, and each is the mark of a file of another kind.
//
// Records (see csv.h; a quote left open refuses the file with its line) of
// nothing but white space are passed over. The first record left is the
// header: each name is trimmed, NFKC-normalised and case-folded and then
// matched, in Japanese or English, to the column it names, the first
// column of a name winning:
//   code   証券コード 銘柄コード コード code    (required)
//   shares 保有株数 保有数 数量 shares
//   cost   平均取得単価 取得単価 平均取得価額 cost
//   upper  上限アラート 上限 upper
//   lower  下限アラート 下限 lower
// Other columns, 銘柄名/name among them, are ignored: the master names
// the company. A record shorter than the header has its missing fields
// empty.
//
// Each record after the header is one company, or a line skipped with its
// reason, the first that applies:
// - no code field, or an empty one: "コードがありません";
// - a code that is not four ASCII digits or capitals once trimmed,
//   NFKC-normalised, upper-cased and stripped of a trailing ".T":
//   "コードが不正";
// - shares and cost: both empty is no holding; one of them empty is
//   "株数と取得単価の片方だけ"; else readShares and readCostCents must take
//   them ("株数が不正", "取得単価が不正");
// - each level empty or as readLevelInput takes it ("上限アラートが不正",
//   "下限アラートが不正"), the lower one below the upper one when both are
//   there ("下限が上限以上").
// A code on several good records is one entry: the last record wins and
// the plan says so. `master` (may be null) only decides `unlisted`.
ImportPlan planImport(const QByteArray& bytes, const company::CompanyMaster* master);

// The plan in a few lines for the confirmation dialog: the count of
// companies with up to five skipped lines and their reasons ("12社を
// 読み込みます（2行を読み飛ばします: 5行目 株数が不正、9行目 コードが不正）"),
// or "読み込める行がありません。" and the skipped lines after it; then a line
// each for repeated codes, unlisted codes, companies over the limit and
// records not read. A refused file is its refusal.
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

} // namespace tickora::watchlist
