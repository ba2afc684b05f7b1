/*
 * Answers HTTP requests for quotes, votes, feeds and two web pages. The constructor indexes the
 * companies by symbol and installs a handler that shows each request to the observer, then routes
 * it by path and method to the function that writes the reply. Quotes and feeds are worked out
 * anew from the clock on each request, while votes live in a table that is filled on first use and
 * changed by posts. Errors go out as JSON, except that an unknown company page gets an HTML reply.
 */
#include "sample_service.h"

#include "feed_model.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace tickora::sample {

namespace {

using httpd::HttpRequest;
using httpd::HttpResponder;

const QString kNotFound = QStringLiteral("見つかりません。");
const QString kUnknownSymbol = QStringLiteral("銘柄が見つかりません。");
const QString kNoSymbol = QStringLiteral("銘柄を指定してください。");
const QString kUnknownCode = QStringLiteral("登録されていない証券コードです。");
const QString kNoCode = QStringLiteral("証券コードを指定してください。");
const QString kBadBody = QStringLiteral("リクエストの形式が正しくありません。");
const QString kBadVote = QStringLiteral("投票は buy または sell で指定してください。");
const QString kBadMethod = QStringLiteral("このメソッドには対応していません。");
const QString kIrDown =
    QStringLiteral("重要IRを取得できませんでした。しばらくしてから再度お試しください。");

const QByteArray kHtml = "text/html; charset=utf-8";

// HEAD runs the same handlers as GET and so gets the same status; the full body is handed to the
// responder in both cases.
bool isGet(const HttpRequest& request)
{
    return request.method == "GET" || request.method == "HEAD";
}

// Callers write "return fail(...)", which answers and leaves in one statement, so that no second
// reply follows for the same request.
void fail(HttpResponder& responder, int status, const QString& message,
          const httpd::HttpHeaders& headers = {})
{
    responder.respondJson(status, QJsonObject{{"ok", false}, {"error", message}}, headers);
}

// HTTP requires an Allow header with status 405. The list is passed by hand and has to match the
// methods that the route accepts.
void methodNotAllowed(HttpResponder& responder, const QByteArray& allow)
{
    fail(responder, 405, kBadMethod, {{"Allow", allow}});
}

// To one decimal, without binary leftovers such as 50.900000000000006.
double roundToTenth(double value)
{
    return std::round(value * 10) / 10;
}

// 2,850 or 1,234.5: grouped, with the one decimal a price may have.
QString priceText(double price)
{
    // A fixed locale keeps the comma and point the same whatever the machine's settings are.
    static const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    return grouping.toString(price, 'f', price == std::floor(price) ? 0 : 1);
}

QString queryValue(const HttpRequest& request, const QString& key)
{
    // A missing key yields an empty string, so callers treat missing and blank values alike.
    return request.query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
}

// The title is escaped here but the content goes in as it is, so callers must escape any data they
// put into it. Both are filled in by one arg() call, which leaves a "%1" inside the content alone.
QString page(const QString& title, const QString& content)
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
               "<title>%1</title><style>"
               "body{font-family:sans-serif;margin:2em auto;max-width:40em;color:#344054}"
               "h1{font-size:1.4em}table{border-collapse:collapse}"
               "td,th{padding:.3em .8em;border-bottom:1px solid #eaecf0;text-align:left}"
               ".up{color:#d92d20}.down{color:#1570ef}code{background:#f2f4f7;padding:0 .2em}"
               "</style></head><body>\n%2\n</body></html>\n")
        .arg(title.toHtmlEscaped(), content);
}

} // namespace

SampleService::SampleService(company::CompanyMaster master, QObject* parent)
    : QObject(parent), m_server(new httpd::HttpServer(this)), m_master(std::move(master)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    const auto& rows = m_master.rows();
    // Each row can be found by its code with ".T" and by its own symbol. insert() replaces an
    // existing entry, so on a clash the later one wins. Row numbers stay valid because m_master is
    // not changed after construction.
    for (int i = 0; i < int(rows.size()); ++i) {
        const company::Company& c = rows[size_t(i)];
        if (!c.code.isEmpty())
            m_bySymbol.insert(c.displayCode() + QStringLiteral(".T"), i);
        if (!c.symbol.isEmpty())
            m_bySymbol.insert(c.symbol.toUpper(), i);
    }
    m_server->setHandler([this](const HttpRequest& request, HttpResponder& responder) {
        // Tested on each request because calling an empty std::function throws. An observer can
        // therefore be set or removed while the service runs.
        if (m_observer)
            m_observer(request);
        handle(request, responder);
    });
}

bool SampleService::listen(quint16 port)
{
    return m_server->listen(port);
}

bool SampleService::listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port,
                              const QList<QSslCertificate>& chain)
{
    return m_server->listenTls(certificate, key, port, chain);
}

void SampleService::setClock(Clock clock)
{
    // An empty clock brings back the system time, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
}

void SampleService::setFeedIntervalSeconds(int seconds)
{
    // Zero and negative values become 1, so the feed functions receive a positive interval.
    m_feedInterval = std::max(1, seconds);
}

// Returns null for an empty or unknown code. The pointer comes from the master and is not the
// caller's to delete.
const company::Company* SampleService::companyByCode(const QString& code) const
{
    if (code.isEmpty())
        return nullptr;
    return m_master.byCode(code.toUpper());
}

// Creates the entry with its starting votes on first use, so even reading can add to the table.
// Counts are kept under the exact text given, so callers settle trimming and case first. The
// reference must not be held across another call, since an insertion may move the entries.
VoteCounts& SampleService::votesFor(const QString& code)
{
    auto it = m_votes.find(code);
    if (it == m_votes.end())
        it = m_votes.insert(code, initialVotes(code));
    return *it;
}

QJsonObject SampleService::voteJson(const QString& code)
{
    const VoteCounts& v = votesFor(code);
    const qint64 total = v.buy + v.sell;
    const double buy = total > 0 ? roundToTenth(double(v.buy) * 100 / double(total)) : 0;
    // Derived from the rounded buy share so that the two add up to 100. With 1 buy vote in 16, buy
    // is 6.3 and sell 93.7; rounding 93.75 on its own would give 93.8 and a sum of 100.1.
    const double sell = total > 0 ? roundToTenth(100 - buy) : 0;
    return QJsonObject{{"code", code}, {"buy_pct", buy}, {"sell_pct", sell}, {"total", total}};
}

// The path is matched before the method, so an unknown path gets 404 whatever the method, and a
// known one gets 405 for a wrong method. Apart from the company pages, paths must match exactly,
// without a trailing slash.
void SampleService::handle(const HttpRequest& request, HttpResponder& responder)
{
    const QString path = QString::fromUtf8(request.path);

    if (path == QLatin1String("/api/quote")) {
        if (!isGet(request))
            return methodNotAllowed(responder, "GET, HEAD");
        return quote(request, responder);
    }
    if (path == QLatin1String("/api/stock-vote")) {
        if (isGet(request))
            return voteSummary(request, responder);
        if (request.method == "POST")
            return castVote(request, responder);
        return methodNotAllowed(responder, "GET, HEAD, POST");
    }
    if (path == QLatin1String("/api/important-ir-notices")) {
        if (!isGet(request))
            return methodNotAllowed(responder, "GET, HEAD");
        // Checked after the method, so a POST still gets 405 while failures are switched on.
        if (m_failIr)
            return fail(responder, 500, kIrDown);
        responder.respondJson(
            200, QJsonObject{{"ok", true},
                             {"items", irItemsAt(m_master.rows(), m_clock(), m_feedInterval)}});
        return;
    }
    if (path == QLatin1String("/api/tickora/notices")) {
        if (!isGet(request))
            return methodNotAllowed(responder, "GET, HEAD");
        responder.respondJson(
            200, QJsonObject{{"ok", true},
                             {"items", noticesAt(m_master.rows(), m_clock(), m_feedInterval)}});
        return;
    }
    if (path == QLatin1String("/")) {
        if (!isGet(request))
            return methodNotAllowed(responder, "GET, HEAD");
        return homePage(responder);
    }
    const QString cardPrefix = QStringLiteral("/fundamental/html/");
    const QString cardSuffix = QStringLiteral(".html");
    // The size test demands at least one character between prefix and suffix:
    // "/fundamental/html/.html" has 23 characters, just their sum, and falls through to the 404.
    // "/fundamental/html/7203.html" has 27, and mid(18, 4) yields "7203".
    if (path.startsWith(cardPrefix) && path.endsWith(cardSuffix) &&
        path.size() > cardPrefix.size() + cardSuffix.size()) {
        if (!isGet(request))
            return methodNotAllowed(responder, "GET, HEAD");
        return companyPage(
            path.mid(cardPrefix.size(), path.size() - cardPrefix.size() - cardSuffix.size()),
            responder);
    }
    fail(responder, 404, kNotFound);
}

void SampleService::quote(const HttpRequest& request, HttpResponder& responder)
{
    // Upper-cased because the constructor's index is searched by exact text.
    const QString symbol = queryValue(request, QStringLiteral("symbol")).toUpper();
    if (symbol.isEmpty())
        return fail(responder, 400, kNoSymbol);
    const auto it = m_bySymbol.constFind(symbol);
    if (it == m_bySymbol.constEnd())
        return fail(responder, 404, kUnknownSymbol);

    const company::Company& c = m_master.rows()[size_t(*it)];
    // The code seeds the price, so both symbols of a company lead to the same quote, which also
    // agrees with its web page at the same moment. A row without a code is seeded by its symbol
    // instead, while the reply's "code" field still comes from the row.
    const QString code = c.code.isEmpty() ? symbol : c.displayCode();
    const Quote q = quoteAt(code, m_clock());
    responder.respondJson(200, QJsonObject{{"ok", true},
                                           {"symbol", symbol},
                                           {"code", c.displayCode()},
                                           {"name", c.name},
                                           {"currency", "JPY"},
                                           {"price", q.price},
                                           {"prev", q.prev},
                                           {"change", q.change},
                                           {"changePct", q.changePct},
                                           {"updatedAt", jstText(q.updatedAt)}});
}

void SampleService::voteSummary(const HttpRequest& request, HttpResponder& responder)
{
    const QString code = queryValue(request, QStringLiteral("code")).toUpper();
    if (code.isEmpty())
        return fail(responder, 400, kNoCode);
    // Must come before voteJson(), which would otherwise create an entry with starting votes for
    // any text a client sends.
    if (!companyByCode(code))
        return fail(responder, 404, kUnknownCode);
    // Unlike the other JSON replies, a successful one here carries no "ok" field.
    responder.respondJson(200, voteJson(code));
}

// Checks the body, then the code, then the vote, and answers with the first failure. Each accepted
// post adds one vote, repeated ones included. An unknown code gives 400 here but 404 in
// voteSummary().
void SampleService::castVote(const HttpRequest& request, HttpResponder& responder)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // Valid JSON that is not an object, such as an array, is refused too.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail(responder, 400, kBadBody);
    const QJsonObject body = doc.object();

    const QJsonValue codeValue = body.value(QLatin1String("code"));
    QString code;
    // The code may be a string or a whole number: 7203 becomes "7203". A fraction such as 7203.5,
    // or any other type, leaves it empty and is answered as a missing code.
    if (codeValue.isString())
        code = codeValue.toString().trimmed().toUpper();
    else if (codeValue.isDouble() && codeValue.toDouble() == std::floor(codeValue.toDouble()))
        code = QString::number(codeValue.toInteger());
    if (code.isEmpty())
        return fail(responder, 400, kNoCode);
    if (!companyByCode(code))
        return fail(responder, 400, kUnknownCode);

    // A value that is not a string turns into an empty one and is refused below. The comparison is
    // case-sensitive, so "Buy" is refused as well.
    const QString vote = body.value(QLatin1String("vote")).toString();
    // A reference, so the increments change the table itself. A refused vote may still create the
    // entry, but with the same starting counts that a later read would give it.
    VoteCounts& counts = votesFor(code);
    if (vote == QLatin1String("buy"))
        ++counts.buy;
    else if (vote == QLatin1String("sell"))
        ++counts.sell;
    else
        return fail(responder, 400, kBadVote);
    // The new counts are not sent back; a client has to ask for the summary to see them.
    responder.respondJson(200, QJsonObject{{"ok", true}});
}

void SampleService::homePage(HttpResponder& responder)
{
    QString rows;
    int shown = 0;
    for (const company::Company& c : m_master.rows()) {
        if (c.code.isEmpty())
            continue;
        const QString code = c.displayCode();
        // The code is percent-encoded for the link but HTML-escaped for the text. All three values
        // go into one arg() call, because with chained calls a "%20" from the encoding could be
        // taken for a placeholder.
        rows += QStringLiteral("<li><a href=\"/fundamental/html/%1.html\">%2 %3</a></li>\n")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(code)), code.toHtmlEscaped(),
                         c.name.toHtmlEscaped());
        // Counts just the rows listed, so those skipped for lack of a code do not use up the limit
        // of 30. The heading below gives the size of the whole master.
        if (++shown == 30)
            break;
    }
    const QString content =
        QStringLiteral(
            "<h1>ORIVEX サンプルサービス</h1>\n"
            "<p>ORVI Tickora の動作確認用に、株価・みんなの評価・重要IR・お知らせを返す"
            "ローカルのサービスです。株価と開示は架空のものです。</p>\n"
            "<h2>API</h2><ul>\n"
            "<li><code>GET /api/quote?symbol=7203.T</code></li>\n"
            "<li><code>GET /api/stock-vote?code=7203</code> / <code>POST "
            "/api/stock-vote</code></li>\n"
            "<li><a href=\"/api/important-ir-notices\"><code>GET "
            "/api/important-ir-notices</code></a></li>\n"
            "<li><a href=\"/api/tickora/notices\"><code>GET /api/tickora/notices</code></a></li>\n"
            "</ul>\n<h2>銘柄（%1社）</h2><ul>\n%2</ul>")
            .arg(QString::number(m_master.rows().size()), rows);
    responder.respond(200, page(QStringLiteral("ORIVEX サンプルサービス"), content).toUtf8(),
                      kHtml);
}

void SampleService::companyPage(const QString& code, HttpResponder& responder)
{
    const company::Company* c = companyByCode(code);
    if (!c) {
        // Answered in HTML rather than through fail(), because this address is opened in a
        // browser.
        responder.respond(
            404,
            page(kNotFound, QStringLiteral("<h1>%1</h1><p>%2</p>").arg(kNotFound, kUnknownCode))
                .toUtf8(),
            kHtml);
        return;
    }
    // The master's own spelling is used from here on, so the quote and the votes do not depend on
    // how the address was typed.
    const QString display = c->displayCode();
    const Quote q = quoteAt(display, m_clock());
    // Goes through the same function as the vote endpoint, so page and API show the same rounding.
    const QJsonObject votes = voteJson(display);
    // An unchanged price gets an empty class and keeps the page's normal colour.
    const QString cls = q.change > 0   ? QStringLiteral("up")
                        : q.change < 0 ? QStringLiteral("down")
                                       : QString();
    // All eleven values are filled in by a single arg() call, so a percent sign in a company name
    // is not mistaken for a placeholder. In "%10%" the number is read as ten and the last sign is
    // printed. A rise gets its plus sign by hand, while a fall brings its own minus.
    const QString content =
        QStringLiteral(
            "<h1>%1（%2）</h1>\n<table>\n"
            "<tr><th>現在値</th><td>%3 円</td></tr>\n"
            "<tr><th>前日終値</th><td>%4 円</td></tr>\n"
            "<tr><th>前日比</th><td class=\"%5\">%6（%7%）</td></tr>\n"
            "<tr><th>更新</th><td>%8</td></tr>\n"
            "<tr><th>みんなの評価</th><td>買いたい %9% / 売りたい %10%（%11票）</td></tr>\n"
            "</table>\n<p><a href=\"/\">トップへ</a></p>")
            .arg(c->name.toHtmlEscaped(), display.toHtmlEscaped(), priceText(q.price),
                 priceText(q.prev), cls,
                 (q.change > 0 ? QStringLiteral("+") : QString()) + QString::number(q.change),
                 QString::number(q.changePct, 'f', 2), jstText(q.updatedAt),
                 QString::number(votes.value(QLatin1String("buy_pct")).toDouble()),
                 QString::number(votes.value(QLatin1String("sell_pct")).toDouble()),
                 QString::number(votes.value(QLatin1String("total")).toInteger()));
    // The name is passed unescaped here because page() escapes the title; escaping it twice would
    // show entities such as "&amp;" in the title.
    responder.respond(200, page(c->name + QStringLiteral(" - ORIVEX"), content).toUtf8(), kHtml);
}

} // namespace tickora::sample
