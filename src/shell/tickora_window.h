#pragma once

#include "alerts/id_set_store.h"
#include "alerts/ir_item.h"
#include "alerts/notice_item.h"
#include "company/company.h"
#include "company/company_master.h"

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QCloseEvent;
class QFrame;
class QLabel;
class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QSettings;
class QTimer;

namespace tickora {

namespace shell {
class AutostartStore;
class EdgeTab;
class HeaderBar;
} // namespace shell

// The folder the executable lives in, absolute with links resolved, and the
// company master inside it.
QString baseDir();
QString companiesPath();

// What tests and tools may change about a window; the program uses the
// defaults.
struct WindowOptions {
    QString companiesPath;    // empty: the master beside the executable
    int requestTimeoutMs = 0; // 0: the service client's own limit
    // The deadline of every request as a whole; 0: the service client's own.
    int requestDeadlineMs = 0;
    // Whether the desktop offers a system tray; empty: ask the system.
    std::function<bool()> systemTrayAvailable;
    // Where autostart is kept; null: this system's own store (none outside
    // Windows). Not owned.
    shell::AutostartStore* autostart = nullptr;
    // The two feed timers and their early first polls; tests that drive
    // the feeds by hand switch them off.
    bool startPolling = true;
};

// One tray balloon: what every feature that announces something shows.
struct Balloon {
    QString title;
    QString text;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
    int durationMs = 0;
};

// The one window of the program. It owns every piece of state for the whole
// run; its operations are thin glue between the widgets and the units that
// decide.
class TickoraWindow : public QWidget {
    Q_OBJECT
public:
    using Options = WindowOptions;

    explicit TickoraWindow(QApplication* app, const Options& options = {});
    ~TickoraWindow() override;

    // Lifecycle.
    void hide_to_tray();
    void restore_from_anywhere();
    void quit_app();

    // Tray, balloons and autostart.
    void _build_tray();
    void _tray_activated(QSystemTrayIcon::ActivationReason reason);
    void show_balloon(const Balloon& balloon);
    void _set_tray_tooltip(const QString& text);
    QString _startup_command() const;
    bool _startup_enabled();
    void _set_startup_enabled(bool enabled);

    // Feeds and badges.
    void fetch_important_ir();
    void _request_ir_url(const QString& url, bool fallback);
    void _ir_finished(QNetworkReply* reply);
    void _apply_ir_items(const QList<alerts::IrItem>& items);
    void _notify_new_ir(const alerts::IrItem& item);
    void fetch_notices();
    void _notices_finished(QNetworkReply* reply);
    void _notify_new_notice(const alerts::NoticeItem& item);
    int _unread_ir_count() const;
    int _unread_notice_count() const;
    void _update_all_badges();
    void _update_ir_badges() { _update_all_badges(); }
    void open_notifications_from_bell();

    // The two centres. Each runs its dialog modally and returns when it has
    // closed; the dialog is released then.
    void open_ir_center();
    void open_news_center();

    // Dragging, placement and the edge stash.
    void _drag_by(const QPoint& delta);
    void _drag_finished();
    void _clamp_to_visible_screen();
    void _save_position();
    void _restore_position();
    void stash_to_edge();
    void restore_from_edge();

    // Search and quote.
    void search_quote();
    void _quote_finished(QNetworkReply* reply);
    void open_company_card();

    // Community vote.
    void fetch_vote(const QString& code = QString());
    void _vote_fetch_finished(QNetworkReply* reply);
    void send_vote(const QString& vote);
    void _vote_send_finished(QNetworkReply* reply);

    // State the feature code works with.
    QApplication* app = nullptr;
    QSettings* settings = nullptr;
    // A separate top-level window; it lives exactly as long as this one.
    std::unique_ptr<shell::EdgeTab> edge_tab;
    QNetworkAccessManager* network = nullptr;
    std::optional<company::CompanyMaster> companies;
    QString master_error;
    std::optional<company::Company> current_company;

    // Feed state: the current lists, the in-flight flags, and the seen and
    // read IDs with the baseline flags, kept in the settings store.
    QList<alerts::IrItem> ir_items;
    bool ir_fetch_in_progress = false;
    QList<alerts::NoticeItem> notice_items;
    bool notice_fetch_in_progress = false;
    std::unique_ptr<alerts::IdSetStore> feed_state;
    QTimer* ir_timer = nullptr;
    QTimer* notice_timer = nullptr;

    // Widgets addressed after construction.
    shell::HeaderBar* header = nullptr;
    QPushButton* notice_button = nullptr;
    QPushButton* stash_button = nullptr;
    QPushButton* minimize_button = nullptr;
    QLineEdit* search_input = nullptr;
    QPushButton* search_button = nullptr;
    QLabel* status = nullptr;
    QLabel* company_name = nullptr;
    QLabel* company_code = nullptr;
    QLabel* price = nullptr;
    QLabel* change = nullptr;
    QLabel* updated = nullptr;
    QLabel* vote_result = nullptr;
    QLabel* vote_count = nullptr;
    QPushButton* vote_buy_button = nullptr;
    QPushButton* vote_sell_button = nullptr;
    QLabel* vote_status = nullptr;
    QPushButton* news_button = nullptr;
    QPushButton* card_button = nullptr;

    // Tray: absent when the desktop offers none; the actions exist with it.
    QSystemTrayIcon* tray = nullptr;
    QMenu* tray_menu = nullptr;
    QAction* ir_center_action = nullptr;
    QAction* news_center_action = nullptr;
    QAction* startup_action = nullptr;

signals:
    // A centre dialog has been built and is about to run.
    void centre_opened(QDialog* dialog);
    // Every balloon the tray was asked to show, for anyone who wants to know.
    void balloon_shown(const tickora::Balloon& balloon);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _build_widgets();
    QString _current_code() const;
    QNetworkReply* _get(const QString& url);
    void _set_vote_buttons(bool enabled);
    void _show_price(const QString& priceText, const QString& changeText);

    int _request_timeout_ms = 0;
    int _request_deadline_ms = 0;
    std::function<bool()> _tray_available;
    std::unique_ptr<shell::AutostartStore> _own_autostart;
    shell::AutostartStore* _autostart = nullptr;
    // Only the newest quote request may write the quote area: a slower reply
    // of an earlier search is dropped (see _quote_finished).
    quint64 _quote_request_serial = 0;

    bool _quitting = false;
    bool _shown_once = false;
};

} // namespace tickora
