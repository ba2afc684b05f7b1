#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tickora::shell {

// Asks for a company's upper and lower price levels; either may be left
// empty. Shows the company and its latest price. A level that is not a
// number above zero is refused with a message, and the dialog stays open.
class PriceAlertDialog : public QDialog {
    Q_OBJECT
public:
    // `priceText` is the row's latest price as shown ("2,358"), or "--".
    PriceAlertDialog(const QString& companyText, const QString& priceText,
                     std::optional<double> upper, std::optional<double> lower,
                     QWidget* parent = nullptr);

    std::optional<double> upper() const { return m_upper; }
    std::optional<double> lower() const { return m_lower; }

    // A grey line about when the levels are checked.
    void setNote(const QString& text);
    QLabel* note() const { return m_note; }

    QLabel* price() const { return m_price; }
    QLineEdit* upperField() const { return m_upperField; }
    QLineEdit* lowerField() const { return m_lowerField; }
    QLabel* message() const { return m_message; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    QLabel* m_price = nullptr;
    QLineEdit* m_upperField = nullptr;
    QLineEdit* m_lowerField = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_ok = nullptr;
    std::optional<double> m_upper;
    std::optional<double> m_lower;
};

} // namespace tickora::shell
