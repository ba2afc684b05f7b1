#pragma once

#include "market/quote.h"
#include "shell/common/widgets.h"
#include "shell/watchlist/row_delegate.h"

#include <QFrame>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace tickora::shell {

// The watchlist below the vote box: one row per company (code, short name,
// price and change percent coloured like the main change label, a small
// mark when a price alert is set), hidden while the list is empty. Each
// row is one item on the accessibility bus, read like "7203 トヨタ自動車
// 2,358 -0.69%", and carries the full name and its figures as its tooltip.
// A click asks to show the company; rows are reordered by drag; the context
// menu refreshes a row (when offered), sets a price alert or the holding,
// or removes the row, and Delete removes the selected one. A held row has a
// second line with its shares and gain; the summary of all holdings stands
// above the rows. The list scrolls once it is taller than the height it is
// given. The "⋯" beside the title offers the CSV export and import.
class WatchlistPanel : public QFrame {
    Q_OBJECT
public:
    explicit WatchlistPanel(QWidget* parent = nullptr);

    // The rows in this order; rows already shown keep their figures.
    void setCompanies(const QList<QPair<QString, QString>>& codesAndNames);
    void showQuote(const QString& code, const market::QuoteReading& reading);
    // The same for a held row, with its second line (see setHolding) in the
    // same step.
    void showQuote(const QString& code, const market::QuoteReading& reading,
                   const QString& holdingLine, market::Direction holdingDirection);
    // A failed refresh: the row keeps its last figures, greyed.
    void showFailure(const QString& code);
    // Marks a row whose price alert is set; `levels` says which, as the
    // tooltip shows it ("上限 3,000円 / 下限 2,500円"); empty: no alert.
    void setAlertLevels(const QString& code, const QString& levels);
    // A held row's second line ("100株 評価損益 +12,300円（+5.54%）"),
    // coloured by `direction`; empty: not held, one line.
    void setHolding(const QString& code, const QString& line, market::Direction direction);
    // The lines above the rows that sum up what is held: its fields, each
    // kept whole, then in grey what the sums leave aside ("（2社は前回の
    // 株価）"); no fields: none.
    void setSummary(const QStringList& fields, const QStringList& notes,
                    market::Direction direction);
    FieldsLabel* summary() const { return m_summary; }
    bool hasSummary() const { return !m_summary->fields().isEmpty(); }

    // The most height the rows may take, in pixels (what the screen has
    // left for them); more rows scroll, by whole rows. At least one row
    // always shows, even when the screen has no room left at all.
    void setRowsHeightLimit(int pixels);
    // The height the rows take now, and would take under `limit`.
    int rowsHeight() const;
    int rowsHeightFor(int limit) const;
    // The height of the first `rows` rows (all of them when fewer).
    int heightOfRows(int rows) const;

    // Where the rows find their companies' prices of the day, for their
    // sparklines (none: no sparklines), and what a row's accessible
    // description says of its day (market::dayRangeText).
    using DayDescriber = std::function<QString(const QString& code)>;
    void setDaySeries(RowDelegate::DaySeriesLookup lookup, DayDescriber describer = {});

    QStringList codes() const;
    // Whether a row's menu offers "今すぐ更新" (while nothing refreshes the
    // rows by itself).
    void setRefreshOffered(bool offered) { m_refreshOffered = offered; }
    bool isRefreshOffered() const { return m_refreshOffered; }
    QListWidget* list() const { return m_list; }
    // What a screen reader says for a row, and its tooltip.
    QString spokenText(const QString& code) const;
    QString toolTip(const QString& code) const;

public slots:
    // The series of `code` changed: its row draws it again.
    void daySeriesChanged(const QString& code);

signals:
    void companyChosen(const QString& code);
    void removeRequested(const QString& code);
    void alertRequested(const QString& code);
    void holdingRequested(const QString& code);
    // The panel's menu: the watchlist to a CSV file and back.
    void exportRequested();
    void importRequested();
    void refreshRequested(const QString& code);
    void reordered(const QStringList& codes);

private:
    QListWidgetItem* itemOf(const QString& code) const;
    // Sets the second line; true when the row's height changes with it.
    bool putHolding(QListWidgetItem* item, const QString& line, market::Direction direction);
    void refreshItem(QListWidgetItem* item);
    void describeDay(QListWidgetItem* item);
    void fitHeight();

    QListWidget* m_list = nullptr;
    RowDelegate* m_delegate = nullptr;
    FieldsLabel* m_summary = nullptr;
    std::optional<int> m_heightLimit; // none: every row
    bool m_refreshOffered = false;
    DayDescriber m_dayDescriber;
};

} // namespace tickora::shell
