#pragma once

#include "watchlist/portfolio_csv.h"

#include <QObject>
#include <functional>
#include <optional>

class QSettings;
class QWidget;

namespace tickora::company {
class CompanyCatalog;
}
namespace tickora::watchlist {
class Holdings;
class PriceAlerts;
class Watchlist;
} // namespace tickora::watchlist

namespace tickora::shell {

// The watchlist with its holdings and levels to a CSV file and back. The
// import is planned first and shown; nothing changes until the user
// agrees, then the file replaces the watchlist or is added to it.
class CsvTransfer : public QObject {
    Q_OBJECT
public:
    // The latest price of a listed code, for levels set by an import.
    using LastPrice = std::function<std::optional<double>(const QString& code)>;

    // The folder the export and the import last chose a file in, under
    // this key of the settings.
    static inline const QString kFolderKey = QStringLiteral("watchlist/csv_folder");

    // None is owned; all must outlive this. Dialogs are children of
    // `window`.
    CsvTransfer(watchlist::Watchlist& list, watchlist::PriceAlerts& levels,
                watchlist::Holdings& holdings, company::CompanyCatalog& companies,
                LastPrice lastPrice, QWidget& window, QSettings& settings,
                QObject* parent = nullptr);

    // Asks for a file and writes it, or asks for one and imports it. Both
    // choosers open in the folder a file was last chosen in (the first
    // time, or when that folder is gone, where startFolder() says); a
    // chooser left without a file remembers nothing.
    void exportWithDialog();
    void importWithDialog();

    // What the dialogs do, for tests and tools: writes the file atomically
    // (false with the reason on the status line when it cannot); reads a
    // file into a plan (a file larger than the import takes is refused
    // without reading it whole).
    bool exportTo(const QString& path);
    watchlist::ImportPlan planFrom(const QString& path);
    using Mode = watchlist::ImportMode;
    void apply(const watchlist::ImportPlan& plan, Mode mode);

signals:
    void statusMessage(const QString& text);

private:
    // What applying `plan` comes to, for the dialog and the import alike.
    watchlist::ImportOutcome outcomeOf(const watchlist::ImportPlan& plan, Mode mode) const;
    // The dialog's plan for a choice.
    QString textOf(const watchlist::ImportPlan& plan, Mode mode) const;
    // Where the choosers open, and remembering the folder of a chosen file.
    QString chooserFolder() const;
    void rememberFolderOf(const QString& path);

    watchlist::Watchlist& m_list;
    watchlist::PriceAlerts& m_levels;
    watchlist::Holdings& m_holdings;
    company::CompanyCatalog& m_companies;
    LastPrice m_lastPrice;
    QWidget& m_window;
    QSettings& m_settings;
};

} // namespace tickora::shell
