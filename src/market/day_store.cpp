/*
 * Turns one trading day's price series into text and back, and thins the folder that holds the
 * files. writeFile saves what write builds and readFile parses with read, so the two sides share
 * the keywords, the field order and the rule for storable codes. A company line opens a block, and
 * what follows belongs to it until the next one. The dated file name is the only link between a
 * file and its age, which removeOld uses. Nothing is remembered between calls, and neither reading
 * nor writing removes old files.
 */
#include "market/day_store.h"

#include "market/exchange_calendar.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace tickora::market::day_store {

namespace {

const QByteArray kMagic = QByteArrayLiteral("tickora-day");
const QByteArray kCompany = QByteArrayLiteral("company");
const QByteArray kPrev = QByteArrayLiteral("prev");
const QByteArray kGap = QByteArrayLiteral("gap");
const QString kPrefix = QStringLiteral("day-");
const QString kSuffix = QStringLiteral(".txt");
constexpr int kLastSecond = 24 * 3600 - 1;

// Spelled out as ranges because QChar's own letter and digit tests also accept other scripts,
// which toLatin1 could not write.
bool isAsciiAlnum(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> usablePrice(QByteArrayView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The fields of a line, split at single spaces (runs of spaces and tabs
// taken as one).
QList<QByteArrayView> fields(QByteArrayView line)
{
    QList<QByteArrayView> out;
    qsizetype i = 0;
    // Valid lines have at most three fields, so a fourth is enough to show that a line is too
    // long. The views point into the caller's text and must not outlive it.
    while (i < line.size() && out.size() < 4) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        qsizetype j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i)
            out.append(line.sliced(i, j - i));
        i = j;
    }
    return out;
}

} // namespace

bool isStorableCode(const QString& code)
{
    return !code.isEmpty() && code.size() <= 8 &&
           std::all_of(code.begin(), code.end(), isAsciiAlnum);
}

QString fileName(QDate day)
{
    // The ISO date takes ten characters, the width dayOfFileName and toRemove count on.
    return kPrefix + day.toString(Qt::ISODate) + kSuffix;
}

std::optional<QDate> dayOfFileName(const QString& name)
{
    // "day-" + yyyy-MM-dd + ".txt"
    if (name.size() != kPrefix.size() + 10 + kSuffix.size() || !name.startsWith(kPrefix) ||
        !name.endsWith(kSuffix))
        return std::nullopt;
    const QString date = name.mid(kPrefix.size(), 10);
    for (int i = 0; i < date.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        // isDigit accepts digits of other scripts too, hence the ASCII limit. This checks the
        // shape only; a date such as 2026-02-30 is refused by the isValid test below.
        if (dash ? date[i] != QLatin1Char('-') : !date[i].isDigit() || date[i].unicode() > 127)
            return std::nullopt;
    }
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QByteArray write(QDate day, const Day& series)
{
    QStringList codes = series.keys();
    // A QHash has no stable order; sorting gives the same series the same bytes.
    codes.sort();
    QByteArray out;
    qsizetype points = 0;
    for (const DaySeries& s : series)
        points += s.points.size();
    out.reserve(32 + codes.size() * 40 + points * 16);
    out += kMagic + ' ' + QByteArray::number(kFormatVersion) + ' ' +
           day.toString(Qt::ISODate).toLatin1() + '\n';
    for (const QString& code : std::as_const(codes)) {
        if (!isStorableCode(code))
            continue;
        const DaySeries& s = series[code];
        out += kCompany + ' ' + code.toLatin1() + '\n';
        if (s.prev && std::isfinite(*s.prev) && *s.prev > 0)
            out += kPrev + ' ' + number(*s.prev) + '\n';
        for (const DayPoint& p : s.points) {
            out += QByteArray::number(p.second);
            out += ' ';
            out += number(p.price);
            if (!p.joined)
                out += ' ' + kGap;
            out += '\n';
        }
    }
    return out;
}

Day read(const QByteArray& text, QDate day)
{
    Day out;
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // A last line without its line end was cut off while written.
    const qsizetype end = rest.lastIndexOf('\n');
    if (end < 0)
        return out;
    // From here the text ends with a line end, so the search for '\n' in the loop cannot fail.
    rest = rest.first(end + 1);

    bool headerSeen = false;
    DaySeries* current = nullptr;
    while (!rest.isEmpty()) {
        const qsizetype nl = rest.indexOf('\n');
        QByteArrayView line = rest.first(nl);
        rest = rest.sliced(nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArrayView> f = fields(line);
        if (!headerSeen) {
            if (f.size() != 3 || f[0] != kMagic || f[1] != QByteArray::number(kFormatVersion) ||
                QDate::fromString(QString::fromLatin1(f[2]), Qt::ISODate) != day)
                return out;
            headerSeen = true;
            continue;
        }
        if (f.isEmpty())
            continue;
        if (f[0] == kCompany) {
            // Cleared before the checks, so that the points after a refused company line are
            // skipped and do not join the previous company's series.
            current = nullptr;
            if (f.size() != 2)
                continue;
            const QString code = QString::fromLatin1(f[1]);
            if (!isStorableCode(code))
                continue;
            // A company named twice continues its first series, even when the company limit is
            // reached.
            auto it = out.find(code);
            if (it == out.end()) {
                if (out.size() >= kMaxCompanies)
                    continue;
                it = out.insert(code, DaySeries{day, std::nullopt, {}});
            }
            // An insert may move the hash's entries. The pointer stays good because only a company
            // line inserts, and it sets the pointer anew.
            current = &it.value();
            continue;
        }
        if (!current)
            continue;
        if (f[0] == kPrev) {
            if (f.size() == 2)
                if (const auto prev = usablePrice(f[1]))
                    current->prev = prev;
            continue;
        }
        if (f.size() != 2 && !(f.size() == 3 && f[2] == kGap))
            continue;
        bool ok = false;
        const int second = f[0].toInt(&ok);
        // toInt accepts a sign, so "+5" and "-0" would pass the range test alone.
        if (!ok || second < 0 || second > kLastSecond || f[0].startsWith('+') ||
            f[0].startsWith('-'))
            continue;
        const auto price = usablePrice(f[1]);
        if (!price || current->points.size() >= kMaxPoints)
            continue;
        // Measured from the last point kept: after 32400, 32410 is dropped and 32415 is taken.
        if (!current->points.isEmpty() && second < current->points.last().second + kMinPointSpacing)
            continue;
        current->points.append(DayPoint{second, *price, f.size() == 2});
    }
    // A first point has none before it to be joined to, whatever its line said.
    for (DaySeries& s : out) {
        if (!s.points.isEmpty())
            s.points.first().joined = false;
    }
    return out;
}

QDate oldestKept(QDate today)
{
    QDate day = today;
    int counted = 0;
    // Five trading days are never more than a fortnight apart.
    for (int i = 0; i < 30; ++i, day = day.addDays(-1)) {
        // Only trading days raise the count: from Wednesday 2026-12-16 it passes 15, 14 and 11,
        // skips the weekend and returns December 10.
        if (isTradingDay(day) && ++counted == kKeptDays)
            return day;
    }
    return day;
}

QStringList toRemove(const QStringList& names, QDate oldest)
{
    QStringList out;
    const int dayNameSize = kPrefix.size() + 10 + kSuffix.size();
    for (const QString& name : names) {
        // A name shorter than a day file's is refused here, so the slice below stays in range.
        std::optional<QDate> day = dayOfFileName(name.left(dayNameSize));
        if (!day)
            continue;
        if (name.size() > dayNameSize) {
            // A temporary file: the day file's name, ".", and letters and digits.
            const QStringView tail = QStringView(name).sliced(dayNameSize);
            if (tail.size() < 2 || tail.size() > 17 || tail[0] != QLatin1Char('.') ||
                !std::all_of(tail.begin() + 1, tail.end(), isAsciiAlnum))
                continue;
        }
        if (*day < oldest)
            out.append(name);
    }
    return out;
}

Day readFile(const QString& folder, QDate day)
{
    QFile file(QDir(folder).filePath(fileName(day)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // If the size limit cuts a longer file inside a line, read drops that partial line.
    return read(file.read(kMaxFileBytes), day);
}

bool writeFile(const QString& folder, QDate day, const Day& series)
{
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and replaces the day's file only in commit, so a
    // failure before that leaves the earlier file as it was.
    QSaveFile file(QDir(folder).filePath(fileName(day)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = write(day, series);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void removeOld(const QString& folder, QDate today)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    // A file that cannot be removed is passed over and comes up again at the next call.
    for (const QString& name : toRemove(names, oldestKept(today)))
        dir.remove(name);
}

} // namespace tickora::market::day_store
