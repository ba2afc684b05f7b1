/*
 * Turns typed, imported or stored share counts and prices into exact integers and back, and keeps
 * a map of holdings by company code in step with the settings. The readers check form and range
 * and give nothing for text that does not pass. The store loads once, in its constructor, through
 * fromText(); after that a change goes to the map first and then through save(), which writes the
 * whole map and tells listeners. Money stays in hundredths of a yen; a double appears only where
 * stored JSON holds a number.
 */
#include "watchlist/holdings.h"

#include "core/json_reader.h"
#include "core/json_text.h"
#include "watchlist/watchlist.h"

#include <QSettings>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tickora::watchlist {

using core::Json;

namespace {

// Digits of any width (ASCII and full-width) as ASCII, grouping commas
// (ASCII and full-width) dropped, white space around trimmed.
QString plainDigits(const QString& text)
{
    QString out;
    for (const QChar c : text.trimmed()) {
        if (c == u',' || c == u'，')
            continue;
        if (c.unicode() >= 0xff10 && c.unicode() <= 0xff19)
            out += QChar(u'0' + (c.unicode() - 0xff10));
        else if (c == u'．')
            out += u'.';
        else
            out += c;
    }
    return out;
}

bool allDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<qint64> readShares(const QString& text)
{
    QString plain = plainDigits(text);
    if (plain.endsWith(u'株'))
        plain.chop(1);
    // Length is checked before conversion: kMaxShares has ten digits, and ten digits cannot
    // overflow a qint64, so toLongLong() needs no error check.
    if (!allDigits(plain) || plain.size() > 10)
        return std::nullopt;
    const qint64 shares = plain.toLongLong();
    if (shares < 1 || shares > kMaxShares)
        return std::nullopt;
    return shares;
}

std::optional<qint64> readCostCents(const QString& text)
{
    QString plain = plainDigits(text);
    if (plain.endsWith(u'円'))
        plain.chop(1);
    const qsizetype point = plain.indexOf(u'.');
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    // A point must have digits on both sides, so "2345." and ".5" are refused. Twelve whole digits
    // leave ample room for the multiplication by 100 below.
    if (!allDigits(whole) || whole.size() > 12 || (point >= 0 && !allDigits(fraction)) ||
        fraction.size() > 2)
        return std::nullopt;
    // "2345.6" gives 2345 × 100 plus "6" padded to "60", so 234560; without the padding the 6
    // would count as six hundredths.
    const qint64 cents = whole.toLongLong() * 100 +
                         (fraction.isEmpty() ? 0 : fraction.leftJustified(2, u'0').toInt());
    if (cents <= 0 || cents > kMaxCostYen * 100)
        return std::nullopt;
    return cents;
}

std::optional<qint64> costCentsFromDouble(double value)
{
    if (!std::isfinite(value) || value <= 0 || value > double(kMaxCostYen))
        return std::nullopt;
    // The value written with no, one or two decimals that reads back as the
    // same double is the decimal it was written from; a value that needs
    // more was never a cost.
    char text[48] = {};
    // For 2345.67 the tries are "2346", "2345.7" and "2345.67"; only the last reads back equal,
    // and readCostCents() makes 234567 of it.
    for (int decimals = 0; decimals <= 2; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (std::strtod(text, nullptr) == value)
            return readCostCents(QString::fromLatin1(text));
    }
    return std::nullopt;
}

QString centsNumeral(qint64 cents)
{
    QString text = QString::number(cents / 100);
    // 234550 leaves 50 and is written ".5"; 234505 leaves 5 and needs the padding to ".05".
    const int fraction = int(cents % 100);
    if (fraction != 0)
        text +=
            u'.' + (fraction % 10 == 0 ? QString::number(fraction / 10)
                                       : QStringLiteral("%1").arg(fraction, 2, 10, QChar(u'0')));
    return text;
}

QString costText(qint64 costCents)
{
    QString whole = QString::number(costCents / 100);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    const QString numeral = centsNumeral(costCents);
    const qsizetype point = numeral.indexOf(u'.');
    return point < 0 ? whole : whole + numeral.mid(point);
}

Holdings::Holdings(QSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_holdings(fromText(settings.value(kKey).toString()))
{
}

std::optional<Holding> Holdings::of(const QString& code) const
{
    const auto it = m_holdings.constFind(code);
    return it == m_holdings.cend() ? std::nullopt : std::optional<Holding>(*it);
}

void Holdings::set(const QString& code, const Holding& holding)
{
    // value() gives a default Holding for an unknown code, so contains() is needed to tell that
    // from a stored one. An unchanged holding causes no write and no signal.
    if (m_holdings.value(code) == holding && m_holdings.contains(code))
        return;
    m_holdings.insert(code, holding);
    save();
}

void Holdings::remove(const QString& code)
{
    if (m_holdings.remove(code) > 0)
        save();
}

void Holdings::replaceAll(const QMap<QString, Holding>& holdings)
{
    if (holdings == m_holdings)
        return;
    m_holdings = holdings;
    save();
}

QMap<QString, Holding> Holdings::fromText(const QString& text)
{
    QMap<QString, Holding> out;
    readStoredCompanies(text, [&out](const QString& code, const Json& value) {
        const Json* shares = core::member(value, "shares");
        const Json* cost = core::member(value, "cost");
        std::optional<qint64> count;
        // Going through readShares() holds stored counts to the same range as typed ones; a
        // negative number fails there on its minus sign.
        if (shares && shares->is_number_integer())
            count = readShares(QString::number(shares->get<qint64>()));
        std::optional<qint64> cents;
        if (cost && cost->is_number())
            cents = costCentsFromDouble(cost->get<double>());
        else if (cost && cost->is_string())
            cents = readCostCents(core::toQString(cost->get<std::string>()));
        if (!count || !cents)
            return false;
        out.insert(code, Holding{*count, *cents});
        return true;
    });
    return out;
}

QString Holdings::toText(const QMap<QString, Holding>& holdings)
{
    // Written by hand: the cost keeps its decimal spelling exactly.
    QStringList entries;
    // Json quotes and escapes the code; what centsNumeral() writes is already a JSON number, so it
    // goes in unquoted and fromText() gets the same hundredths back.
    for (auto it = holdings.cbegin(); it != holdings.cend(); ++it)
        entries << QString::fromStdString(Json(it.key().toStdString()).dump()) +
                       QStringLiteral(":{\"shares\":%1,\"cost\":%2}")
                           .arg(it->shares)
                           .arg(centsNumeral(it->costCents));
    return u'{' + entries.join(u',') + u'}';
}

void Holdings::save()
{
    // The map is already updated here and the signal comes last, so a slot that reads the holdings
    // finds the new state.
    m_settings.setValue(kKey, toText(m_holdings));
    m_settings.sync();
    emit changed();
}

} // namespace tickora::watchlist
