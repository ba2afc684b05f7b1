#pragma once

#include "shell/common/form_dialog.h"
#include "watchlist/price_alerts.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace tickora::shell {

// Asks for a company's upper and lower price levels; either may be left
// empty. Shows the company and its latest price. A level that is not a
// number above zero is refused with a message, and the dialog stays open.
// While the user types, a level the price already stands at or past is
// said to wait, with what has to happen before it is announced.
class PriceAlertDialog : public FormDialog {
    Q_OBJECT
public:
    // `price` is the row's latest price (none: not known yet); `levels` the
    // levels the company has now, with their states.
    PriceAlertDialog(const QString& companyText, std::optional<double> price,
                     const std::optional<watchlist::PriceLevels>& levels,
                     QWidget* parent = nullptr);

    std::optional<double> upper() const { return m_upper; }
    std::optional<double> lower() const { return m_lower; }

    // A newer price of the row, and the levels' states after it: the price
    // line and what waits follow it while the dialog is open.
    void setCurrent(std::optional<double> price,
                    const std::optional<watchlist::PriceLevels>& levels);

    // A grey line about when the levels are checked.
    void setNote(const QString& text);
    QLabel* note() const { return m_note; }

    QLabel* price() const { return m_price; }
    QLineEdit* upperField() const { return m_upperField; }
    QLineEdit* lowerField() const { return m_lowerField; }
    // What waits among the levels as typed; hidden when nothing does.
    QLabel* waiting() const { return m_waiting; }

public slots:
    void accept() override;

private:
    void showWaiting();
    void fitHeight();

    std::optional<double> m_currentPrice;
    std::optional<watchlist::PriceLevels> m_before;
    QLabel* m_price = nullptr;
    QLineEdit* m_upperField = nullptr;
    QLineEdit* m_lowerField = nullptr;
    QLabel* m_waiting = nullptr;
    // The two levels cross: said as it is typed, in place of waiting.
    bool m_crossed = false;
    QLabel* m_note = nullptr;
    std::optional<double> m_upper;
    std::optional<double> m_lower;
};

} // namespace tickora::shell
