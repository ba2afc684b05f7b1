#pragma once

#include "market/quote.h"

#include <QFrame>

class QListWidget;
class QListWidgetItem;

namespace tickora::shell {

// The watchlist below the vote box: one row per company (short name,
// code, price and change percent coloured like the main change label),
// hidden while the list is empty. Each row is one item on the
// accessibility bus, read like "7203 トヨタ自動車 2,358 -0.69%". A click
// asks to show the company; rows are reordered by drag; the context menu
// sets a price alert or removes the row.
class WatchlistPanel : public QFrame {
    Q_OBJECT
public:
    explicit WatchlistPanel(QWidget* parent = nullptr);

    // The rows in this order; rows already shown keep their figures.
    void setCompanies(const QList<QPair<QString, QString>>& codesAndNames);
    void showQuote(const QString& code, const market::QuoteReading& reading);
    // A failed refresh: the row keeps its last figures, greyed.
    void showFailure(const QString& code);

    QStringList codes() const;
    // Whether a row's menu offers "今すぐ更新" (while nothing refreshes the
    // rows by itself).
    void setRefreshOffered(bool offered) { m_refreshOffered = offered; }
    bool isRefreshOffered() const { return m_refreshOffered; }
    QListWidget* list() const { return m_list; }
    // What a screen reader says for a row.
    QString spokenText(const QString& code) const;

signals:
    void companyChosen(const QString& code);
    void removeRequested(const QString& code);
    void alertRequested(const QString& code);
    void refreshRequested(const QString& code);
    void reordered(const QStringList& codes);

private:
    QListWidgetItem* itemOf(const QString& code) const;
    void refreshItem(QListWidgetItem* item);
    void fitHeight();

    QListWidget* m_list = nullptr;
    bool m_refreshOffered = false;
};

} // namespace tickora::shell
