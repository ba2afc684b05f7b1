#pragma once

#include "market/exchange_calendar.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class QSettings;
class QTimer;
class QVariant;

namespace tickora::market {

class QuoteSession;

// The refresh intervals the user can choose from, in seconds (0: off), the
// settings key they are kept under, and the choice a stored value stands
// for: a whole number that is one of the choices, else the default.
inline constexpr int kRefreshChoices[] = {0, 15, 30, 60, 300};
constexpr int kDefaultRefreshSeconds = 60;
inline const QString kRefreshSecondsKey = QStringLiteral("quote/refresh_seconds");
int refreshSecondsFromStored(const QVariant& stored);

// Keeps the quote on show fresh while the Tokyo exchange trades: a refresh
// every interval during a session and one more right after each close, to
// take the closing price. Outside the sessions nothing ticks: one timer
// waits for the next change of the market state (an opening, a close or
// the Tokyo midnight), and no request is sent.
//
// The time comes from a clock the owner gives (the system clock by
// default), so the refresher can be run at any hour of any day. A clock
// that jumps, or a machine that wakes from sleep, is caught up with by
// recheck().
class QuoteRefresher : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // Waits up to this long, in milliseconds, are timed precisely.
    static constexpr qint64 kPreciseWaitMs = 5000;

    // `session` is not owned and must outlive the refresher.
    explicit QuoteRefresher(QuoteSession& session, Clock clock = {}, QObject* parent = nullptr);

    // The interval between refreshes during a session; 0 switches the
    // refreshes off (the market state is still followed).
    void setIntervalMs(int ms);
    int intervalMs() const { return m_intervalMs; }

    // The interval the user chose, in seconds (0: off), kept in `settings`
    // under kRefreshSecondsKey: read here and applied, and written with
    // each choice. One of those seconds lasts `msPerSecond` (tests shorten
    // it). `settings` is not owned and must outlive the refresher.
    void keepChoiceIn(QSettings& settings, int msPerSecond = 1000);
    // The user's pick: applied and stored.
    void chooseSeconds(int seconds);
    int seconds() const { return m_seconds; }

    // Looks at the clock: follows a change of the market state (a close
    // brings one last refresh), starts or stops the refreshes, and sets
    // the wake-up for the next change. Call it after a resume from sleep
    // and whenever the clock may have jumped; it sends nothing by itself
    // outside a close.
    void recheck();
    // After a wake-up or a reconnection: recheck(), and during a session
    // with the refreshes on, one refresh at once.
    void catchUp();

    MarketState state() const { return m_state.value_or(MarketState::Holiday); }
    bool isRefreshing() const;
    // When the refresher wakes next to look at the market state.
    QDateTime nextWakeUp() const { return m_wakeUpAt; }

signals:
    void stateChanged(tickora::market::MarketState state);
    // A refresh was sent (by the interval or after a close).
    void refreshSent();
    // Time for a refresh (each interval and after a close), whether or not
    // a company is on show; other live figures follow it.
    void refreshDue();
    // The user's interval was read or chosen.
    void secondsChanged(int seconds);

private:
    void refreshNow();
    void applySeconds(int seconds);

    QuoteSession& m_session;
    Clock m_clock;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_wakeUpTimer = nullptr;
    int m_intervalMs = 60000;
    QSettings* m_settings = nullptr;
    int m_msPerSecond = 1000;
    int m_seconds = kDefaultRefreshSeconds;
    std::optional<MarketState> m_state;
    QDateTime m_wakeUpAt;
};

} // namespace tickora::market
