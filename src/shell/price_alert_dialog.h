#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

namespace tickora::shell {

// Asks for a company's upper and lower price levels; either may be left
// empty. A level that is not a number above zero is refused with a
// message, and the dialog stays open.
class PriceAlertDialog : public QDialog {
    Q_OBJECT
public:
    PriceAlertDialog(const QString& companyText, std::optional<double> upper,
                     std::optional<double> lower, QWidget* parent = nullptr);

    std::optional<double> upper() const { return m_upper; }
    std::optional<double> lower() const { return m_lower; }

    // A grey line above the fields about when the levels are checked.
    void setNote(const QString& text);
    QLabel* note() const { return m_note; }

    QLineEdit* upperField() const { return m_upperField; }
    QLineEdit* lowerField() const { return m_lowerField; }
    QLabel* message() const { return m_message; }

public slots:
    void accept() override;

private:
    QLineEdit* m_upperField = nullptr;
    QLineEdit* m_lowerField = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_note = nullptr;
    std::optional<double> m_upper;
    std::optional<double> m_lower;
};

} // namespace tickora::shell
