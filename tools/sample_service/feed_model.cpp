/*
 * Builds both feeds as JSON arrays by walking back from the current time slot and making one item
 * per slot. Seeds mixed from the slot number choose company, text and figures, while remainders of
 * the slot number choose member names, letter case and omissions, so an item keeps its form for as
 * long as it stays listed. noticesAt() calls the same irItem() as irItemsAt(), so a mirrored
 * disclosure carries the same ID and content in both feeds. Nothing is stored between calls.
 */
#include "feed_model.h"

#include "market_model.h"

#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tickora::sample {

namespace {

using company::Company;

const QString kOrigin = QStringLiteral("https://orivex.example");
const QString kIrOrigin = QStringLiteral("https://ir.orivex.example");

struct IrKind {
    const char* title;
    const char* body; // %1 the company, %2 a number
    int low;
    int high;
};

const IrKind kIrKinds[] = {
    {"業績予想の修正に関するお知らせ",
     "%1は、最近の業績動向を踏まえ、通期の連結業績予想を修正いたしました。営業利益は前回予想を%2%"
     "上回る見込みです。",
     3, 30},
    {"剰余金の配当（増配）に関するお知らせ",
     "%1は、期末配当を前回予想から1株当たり%2円増額することを決議いたしました。", 2, 40},
    {"自己株式取得に係る事項の決定に関するお知らせ",
     "%1は、発行済株式総数（自己株式を除く）の%2%を上限として、自己株式を取得することを決議いたし"
     "ました。",
     1, 10},
    {"株式分割及び定款の一部変更に関するお知らせ",
     "%1は、普通株式1株につき%2株の割合をもって株式分割を行うことを決議いたしました。", 2, 5},
    {"第3四半期決算短信〔日本基準〕(連結)",
     "%1の第3四半期累計の売上高は前年同期比%2%増となり、営業利益は過去最高を更新しました。", 2, 25},
    {"中期経営計画の策定に関するお知らせ",
     "%1は、2030年度を最終年度とする新たな中期経営計画を策定しました。ROE目標は%2%です。", 8, 20},
    {"資本業務提携に関するお知らせ",
     "%1は、事業拡大を目的として資本業務提携契約を締結し、相手先株式の%2%を取得することを決議いたし"
     "ました。",
     3, 20},
    {"特別利益の計上に関するお知らせ",
     "%1は、投資有価証券の一部売却に伴い、約%2億円の特別利益を計上する見込みとなりました。", 5,
     300},
    {"公開買付けの開始に関するお知らせ",
     "%1は、公開買付けを開始することを決議いたしました。買付価格は直近の株価に%2%"
     "のプレミアムを加えた"
     "水準です。",
     15, 60},
};

struct NoticeText {
    const char* title;
    const char* body; // %1 a date such as 12月17日
};

const NoticeText kAdminTexts[] = {
    {"システムメンテナンスのお知らせ",
     "%1 2:00〜4:00 にシステムメンテナンスを行います。この間、株価と評価は表示されません。"},
    {"利用規約改定のお知らせ",
     "%1 より利用規約を改定します。主な変更点はお知らせページをご覧ください。"},
    {"障害復旧のお知らせ",
     "一部の銘柄で株価が表示されなかった障害は復旧しました。ご不便をおかけし申し訳ありません。"},
};

const NoticeText kUpdateTexts[] = {
    {"新機能：IRセンターで重要度の高い開示がひと目で分かるようになりました",
     "重要度スコアを各カードに表示し、見落としを防ぎます。"},
    {"アップデート：銘柄検索が英字の社名と略称に対応しました",
     "「Toyota」や「MUFG」のような入力でも銘柄を探せます。"},
    {"改善：通知の表示をより見やすくしました", "タイトルと本文を2行に分けて表示します。"},
};

const NoticeText kCampaignTexts[] = {
    {"ORIVEXオンラインセミナーのご案内",
     "「決算短信の読み方」をテーマに無料のオンラインセミナーを開催します。%1 20:00 開始です。"},
    {"アンケートご協力のお願い",
     "サービス改善のためのアンケートを実施しています。所要時間は約3分です。"},
};

const NoticeText kGeneralTexts[] = {
    {"ORIVEXからのお知らせ", "いつもORIVEXをご利用いただきありがとうございます。"},
};

const char* const kPickComments[] = {
    "出来高を伴って上値を試す展開です。",
    "押し目買いの好機との見方があります。",
    "アナリストによる評価の引き上げが相次いでいます。",
    "需給が改善し、反発の兆しが見えます。",
};

// Rounds toward minus infinity where C++ division rounds toward zero, so slots before 1970 keep
// their full length: floorDiv(-1, 60) is -1, while -1 / 60 would be 0 and make slot 0 twice as
// long.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// For b > 0 the result lies in 0 to b - 1, which makes it fit to index a table: positiveMod(-1, 6)
// is 5, where % gives -1.
qint64 positiveMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

// The result points into the caller's vector, which must stay alive and unchanged while the list
// is used.
std::vector<const Company*> withCodes(const std::vector<Company>& companies)
{
    std::vector<const Company*> out;
    for (const Company& c : companies) {
        if (!c.code.isEmpty())
            out.push_back(&c);
    }
    return out;
}

const Company* pick(const std::vector<const Company*>& list, quint64 seed)
{
    // The empty check also prevents a remainder by zero; callers have to handle the null result.
    return list.empty() ? nullptr : list[size_t(seed % list.size())];
}

QString stamp(const QDateTime& moment)
{
    return moment.toTimeZone(jst()).toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Both ends are included, and high must not be below low. For 85 to 99 there are 15 values, so a
// seed with remainder 14 gives 99.
int numberIn(quint64 seed, int low, int high)
{
    return low + int(seed % quint64(high - low + 1));
}

QString priceText(double price)
{
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    // Whole prices drop the decimal: 1234 gives "1,234" and 1234.5 gives "1,234.5".
    const bool whole = price == std::floor(price);
    return grouping.toString(price, 'f', whole ? 0 : 1);
}

QString pctText(double pct)
{
    // Only the plus sign has to be added, as a negative number brings its own: 1.5 gives "+1.50%",
    // 0 gives "0.00%".
    return (pct > 0 ? QStringLiteral("+") : QString()) + QString::number(pct, 'f', 2) +
           QStringLiteral("%");
}

QJsonObject irItem(const std::vector<const Company*>& list, qint64 slot, int interval)
{
    // The constant differs from the one in notice(), so the same slot number is mixed differently
    // for the two feeds. Further draws mix this seed with a number of their own; changing one of
    // these numbers changes the generated items.
    const quint64 seed = mix(quint64(slot), 0x1e);
    const QDateTime published = QDateTime::fromSecsSinceEpoch(slot * interval, jst());
    const Company* company = pick(list, mix(seed, 1));
    const QString code = company ? company->displayCode() : QString();
    // Without a usable company the item is still made, with a neutral name, "misc" in the URL and
    // no "code" member.
    const QString name =
        company && !company->name.isEmpty() ? company->name : QStringLiteral("当社");
    const IrKind& kind = kIrKinds[mix(seed, 2) % std::size(kIrKinds)];

    QJsonObject item;
    // One slot in six, such as slot 5 or 11, goes out without an ID.
    if (positiveMod(slot, 6) != 5)
        item.insert("id", QStringLiteral("ir-") + stamp(published) +
                              (code.isEmpty() ? QString() : QStringLiteral("-") + code));
    item.insert("title", QString::fromUtf8(kind.title));
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in a company name is not taken for a placeholder.
    item.insert("body", QString::fromUtf8(kind.body).arg(
                            name, QString::number(numberIn(mix(seed, 3), kind.low, kind.high))));
    item.insert("url", QStringLiteral("%1/disclosures/%2/%3.pdf")
                           .arg(kIrOrigin, code.isEmpty() ? QStringLiteral("misc") : code,
                                stamp(published)));

    const int score = numberIn(mix(seed, 4), 85, 99);
    // The priority follows the score, in varying letter case, and is
    // sometimes left for the client to work out from the score.
    const bool high = score >= 95;
    switch (positiveMod(slot, 4)) {
    case 0:
        item.insert("priority", high ? "high" : "normal");
        break;
    case 1:
        item.insert("priority", high ? "HIGH" : "Normal");
        break;
    case 2:
        break;
    default:
        item.insert("priority", high ? "High" : "NORMAL");
        break;
    }
    switch (positiveMod(slot, 3)) {
    case 0:
        item.insert("importance_score", score);
        break;
    case 1:
        // Gives a fractional score that stays within 85 to 99: 90 becomes 89.5, but 85 goes up to
        // 85.5.
        item.insert("importance_score", score > 85 ? score - 0.5 : score + 0.5);
        break;
    default:
        item.insert("importance_score", QString::number(score));
        break;
    }
    item.insert("published_at", jstText(published));
    if (!code.isEmpty())
        item.insert("code", positiveMod(slot, 2) == 1 ? code + QStringLiteral(".T") : code);
    return item;
}

QJsonObject notice(const std::vector<const Company*>& list, qint64 slot, const QDateTime& published)
{
    const quint64 seed = mix(quint64(slot), 0x2f);
    // Moves on once per round of eight slots, so each kind shows its next text in the next round:
    // slot 1 uses admin text 0, slot 9 text 1 and slot 17 text 2. Shorter tables wrap around
    // through the remainder taken below.
    const qint64 rotation = positiveMod(slot / 8, 3);
    const QString nextDay =
        published.toTimeZone(jst()).date().addDays(1).toString(QStringLiteral("M月d日"));

    // The type, in the letter case this slot uses, and what it says.
    QString type;
    QString title;
    QString body;
    QString url;
    const qint64 kind = positiveMod(slot, 8);
    // The last entry is empty: such a notice gets the general text and no "type" member.
    const QString kinds[] = {"daily_pick", "admin_message", "update",        "campaign",
                             "Daily_Pick", "UPDATE",        "Admin_Message", QString()};
    type = kinds[kind];
    // Texts are chosen by the lower-case form, while the item sends the type in its original case.
    const QString lower = type.toLower();
    if (lower == QLatin1String("daily_pick")) {
        const Company* company = pick(list, mix(seed, 1));
        if (company) {
            const Quote q = quoteAt(company->displayCode(), published);
            title =
                QStringLiteral("本日の一押し：%1（%2）").arg(company->name, company->displayCode());
            body =
                QStringLiteral("現在値 %1円（前日比 %2）。%3")
                    .arg(priceText(q.price), pctText(q.changePct),
                         QString::fromUtf8(kPickComments[mix(seed, 2) % std::size(kPickComments)]));
            url =
                QStringLiteral("%1/fundamental/html/%2.html").arg(kOrigin, company->displayCode());
        } else {
            title = QStringLiteral("本日の一押し");
            body = QString::fromUtf8(kPickComments[mix(seed, 2) % std::size(kPickComments)]);
            url = kOrigin + QStringLiteral("/");
        }
    } else {
        const NoticeText* text = nullptr;
        if (lower == QLatin1String("admin_message"))
            text = &kAdminTexts[rotation % std::size(kAdminTexts)];
        else if (lower == QLatin1String("update"))
            text = &kUpdateTexts[rotation % std::size(kUpdateTexts)];
        else if (lower == QLatin1String("campaign"))
            text = &kCampaignTexts[rotation % std::size(kCampaignTexts)];
        else
            text = &kGeneralTexts[0];
        title = QString::fromUtf8(text->title);
        body = QString::fromUtf8(text->body);
        // Some texts have no date, and calling arg() on them would only log a warning.
        if (body.contains(QLatin1String("%1")))
            body = body.arg(nextDay);
        url = QStringLiteral("%1/news/%2").arg(kOrigin, stamp(published));
    }

    QJsonObject item;
    const QString id = QStringLiteral("news-%1").arg(stamp(published));
    // Slot 9 shows how the cycles combine: remainder 4 of 5 puts the ID under "key", 1 of 4 gives
    // "headline", 3 of 6 gives "summary" and the priority "High", and 0 of 3 gives "url".
    switch (positiveMod(slot, 5)) {
    case 2:
        break; // no ID: the client derives one
    case 4:
        item.insert("key", id);
        break;
    default:
        item.insert("id", id);
        break;
    }
    if (!type.isEmpty())
        item.insert("type", type);
    item.insert(positiveMod(slot, 4) == 1 ? "headline" : "title", title);
    item.insert(positiveMod(slot, 6) == 3 ? "summary" : "body", body);
    switch (positiveMod(slot, 3)) {
    case 0:
        item.insert("url", url);
        break;
    case 1:
        item.insert("link", url);
        break;
    default:
        break;
    }
    const char* priorities[] = {"high", "low", "normal", "High", "LOW", nullptr};
    // The null entry leaves the priority out in every sixth slot.
    if (const char* priority = priorities[positiveMod(slot, 6)])
        item.insert("priority", priority);
    const char* timeNames[] = {"published_at", "publishedAt", "time"};
    // The time name changes every three slots while the link name changes with each slot, so all
    // nine pairings occur within nine slots.
    item.insert(timeNames[positiveMod(slot / 3, 3)], jstText(published));
    return item;
}

} // namespace

QJsonArray irItemsAt(const std::vector<Company>& companies, const QDateTime& now,
                     int intervalSeconds)
{
    // An interval of zero or less counts as one second, which keeps the divisions valid.
    const int interval = std::max(1, intervalSeconds);
    const auto list = withCodes(companies);
    const qint64 current = floorDiv(now.toSecsSinceEpoch(), interval);
    QJsonArray items;
    // Runs from the current slot down to current - 23, so the list has kIrWindow items even if
    // that reaches before 1970.
    for (qint64 slot = current; slot > current - kIrWindow; --slot)
        items.append(irItem(list, slot, interval));
    return items;
}

QJsonArray noticesAt(const std::vector<Company>& companies, const QDateTime& now,
                     int intervalSeconds)
{
    const int interval = std::max(1, intervalSeconds);
    const auto list = withCodes(companies);
    // Notices come half an interval after the IR items, so the two feeds do
    // not change at the same moment.
    const qint64 offset = interval / 2;
    const qint64 secs = now.toSecsSinceEpoch();
    const qint64 irCurrent = floorDiv(secs, interval);
    // Shifting the clock back by the offset finds the last notice already due. With an interval of
    // 60 and 80 seconds since the epoch, the IR slot is 1 (at 60) but the notice slot is still 0
    // (at 30); notice 1 appears at 90.
    const qint64 noticeCurrent = floorDiv(secs - offset, interval);

    struct Entry {
        qint64 at;
        QJsonObject item;
    };
    std::vector<Entry> entries;
    for (qint64 slot = noticeCurrent; slot > noticeCurrent - kNoticeWindow; --slot) {
        const qint64 at = slot * interval + offset;
        entries.push_back({at, notice(list, slot, QDateTime::fromSecsSinceEpoch(at, jst()))});
    }
    for (qint64 slot = irCurrent; slot > irCurrent - kIrWindow; --slot) {
        QJsonObject mirror = irItem(list, slot, interval);
        // In ten slots, two use "Important_IR", one "IMPORTANT_IR" and seven the lower-case form.
        const qint64 r = positiveMod(slot, 10);
        mirror.insert("type", r == 3 || r == 8 ? QStringLiteral("Important_IR")
                              : r == 7         ? QStringLiteral("IMPORTANT_IR")
                                               : QStringLiteral("important_ir"));
        entries.push_back({slot * interval, mirror});
    }
    // With an interval of one second the offset is 0 and times coincide; the stable sort then
    // keeps the notice ahead of the IR mirror, as they were added in that order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.at > b.at; });
    QJsonArray items;
    for (const Entry& e : entries)
        items.append(e.item);
    return items;
}

} // namespace tickora::sample
