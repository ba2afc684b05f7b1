#pragma once

#include "shell/common/form_dialog.h"
#include "watchlist/holdings.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tickora::shell {

// Asks for what the user holds of a company: the number of shares and the
// average acquisition price. Shows the company and its latest price. A
// value that breaks the rules is refused with a message, and the dialog
// stays open; "保有をやめる" (offered when something is held) clears it.
class HoldingDialog : public FormDialog {
    Q_OBJECT
public:
    // `price` is the row's latest price (none: not known yet).
    HoldingDialog(const QString& companyText, std::optional<double> price,
                  std::optional<watchlist::Holding> held, QWidget* parent = nullptr);

    enum class Outcome { Unchanged, Set, Cleared };
    Outcome outcome() const { return m_outcome; }
    const watchlist::Holding& holding() const { return m_holding; }

    QLineEdit* sharesField() const { return m_shares; }
    QLineEdit* costField() const { return m_cost; }
    QPushButton* clearButton() const { return m_clear; } // null when nothing is held

public slots:
    void accept() override;

private:
    QLineEdit* m_shares = nullptr;
    QLineEdit* m_cost = nullptr;
    QPushButton* m_clear = nullptr;
    watchlist::Holding m_holding;
    Outcome m_outcome = Outcome::Unchanged;
};

} // namespace tickora::shell
