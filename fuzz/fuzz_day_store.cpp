// A day's stored prices: a file in the user's data folder that anything may
// have cut short or changed between runs, read back with `day_store::read`.
// What is read keeps the store's promises, and writing it and reading it
// again gives the same day.

#include "fuzz_check.h"
#include "market/day_store.h"

#include <QDate>
#include <cmath>
#include <cstdint>

namespace day_store = tickora::market::day_store;
using tickora::market::DaySeries;

namespace {

const QDate kDay(2026, 12, 16);

void checkKept(const day_store::Day& day)
{
    FUZZ_CHECK(day.size() <= day_store::kMaxCompanies);
    for (auto it = day.cbegin(); it != day.cend(); ++it) {
        FUZZ_CHECK_MSG(day_store::isStorableCode(it.key()), it.key());
        const DaySeries& series = it.value();
        FUZZ_CHECK(series.day == kDay);
        FUZZ_CHECK(!series.prev || (std::isfinite(*series.prev) && *series.prev > 0));
        FUZZ_CHECK(series.points.size() <= day_store::kMaxPoints);
        for (qsizetype i = 0; i < series.points.size(); ++i) {
            const auto& point = series.points[i];
            FUZZ_CHECK(point.second >= 0 && point.second < 24 * 3600);
            FUZZ_CHECK(std::isfinite(point.price) && point.price > 0);
            if (i == 0)
                FUZZ_CHECK(!point.joined);
            else
                FUZZ_CHECK(point.second >=
                           series.points[i - 1].second + day_store::kMinPointSpacing);
        }
    }
}

bool same(const day_store::Day& a, const day_store::Day& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const auto other = b.constFind(it.key());
        if (other == b.cend() || other->prev != it->prev || other->points != it->points)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const day_store::Day read = day_store::read(bytes, kDay);
    checkKept(read);
    const QByteArray written = day_store::write(kDay, read);
    const day_store::Day again = day_store::read(written, kDay);
    checkKept(again);
    FUZZ_CHECK_MSG(same(read, again), QString::fromUtf8(written.left(400)));
    return 0;
}
