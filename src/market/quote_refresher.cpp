#include "market/quote_refresher.h"

#include "market/quote_session.h"

#include <QSettings>
#include <QTimer>
#include <QVariant>
#include <algorithm>

namespace tickora::market {

int refreshSecondsFromStored(const QVariant& stored)
{
    bool ok = false;
    int seconds = 0;
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        seconds = stored.toInt(&ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text settings formats keep numbers as text; only plain digits.
        const QString text = stored.toString();
        const bool digits =
            !text.isEmpty() && text.size() <= 4 &&
            std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            seconds = text.toInt(&ok);
        break;
    }
    default:
        break;
    }
    if (ok && std::find(std::begin(kRefreshChoices), std::end(kRefreshChoices), seconds) !=
                  std::end(kRefreshChoices))
        return seconds;
    return kDefaultRefreshSeconds;
}

QuoteRefresher::QuoteRefresher(QuoteSession& session, Clock clock, QObject* parent)
    : QObject(parent), m_session(session),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &QuoteRefresher::refreshNow);
    m_wakeUpTimer = new QTimer(this);
    m_wakeUpTimer->setSingleShot(true);
    // The wake-up may come early or late if the clock was set meanwhile;
    // recheck() goes by the clock, not by the timer.
    connect(m_wakeUpTimer, &QTimer::timeout, this, &QuoteRefresher::recheck);
}

void QuoteRefresher::setIntervalMs(int ms)
{
    m_intervalMs = std::max(0, ms);
    m_refreshTimer->stop();
    if (m_state)
        recheck();
}

void QuoteRefresher::keepChoiceIn(QSettings& settings, int msPerSecond)
{
    m_settings = &settings;
    m_msPerSecond = msPerSecond > 0 ? msPerSecond : 1000;
    applySeconds(refreshSecondsFromStored(settings.value(kRefreshSecondsKey)));
}

void QuoteRefresher::chooseSeconds(int seconds)
{
    applySeconds(seconds);
    if (!m_settings)
        return;
    m_settings->setValue(kRefreshSecondsKey, seconds);
    m_settings->sync();
}

void QuoteRefresher::applySeconds(int seconds)
{
    m_seconds = seconds;
    setIntervalMs(seconds * m_msPerSecond);
    emit secondsChanged(seconds);
}

bool QuoteRefresher::isRefreshing() const
{
    return m_refreshTimer->isActive();
}

void QuoteRefresher::recheck()
{
    const QDateTime now = m_clock();
    const MarketState state = marketState(now);
    const bool wasOpen = m_state == MarketState::Open;
    const bool changed = m_state != state;
    m_state = state;

    if (state == MarketState::Open && m_intervalMs > 0) {
        if (!m_refreshTimer->isActive() || m_refreshTimer->interval() != m_intervalMs)
            m_refreshTimer->start(m_intervalMs);
    } else {
        m_refreshTimer->stop();
    }
    if (changed) {
        emit stateChanged(state);
        // Right after a close, one last refresh takes the closing price.
        if (wasOpen && m_intervalMs > 0)
            refreshNow();
    }

    m_wakeUpAt = nextStateChange(now);
    const qint64 wait = std::clamp<qint64>(now.msecsTo(m_wakeUpAt), 1, 24LL * 3600 * 1000);
    // A long wait is coarse: it costs the system nothing to keep. Qt rounds
    // such a timer to whole seconds and may fire it up to half a second
    // early, so the last stretch before a change is waited precisely; an
    // early wake-up then waits the rest instead of looking again at once.
    m_wakeUpTimer->setTimerType(wait > kPreciseWaitMs ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    m_wakeUpTimer->start(int(wait > kPreciseWaitMs ? wait - kPreciseWaitMs / 2 : wait));
}

void QuoteRefresher::catchUp()
{
    recheck();
    if (state() == MarketState::Open && m_intervalMs > 0)
        refreshNow();
}

void QuoteRefresher::refreshNow()
{
    emit refreshDue();
    if (m_session.refresh())
        emit refreshSent();
}

} // namespace tickora::market
