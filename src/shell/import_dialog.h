#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tickora::shell {

// Shows what a CSV import would do and asks whether to go ahead, replacing
// the watchlist or adding to it. Nothing to import leaves only "やめる".
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(const QString& fileName, const QString& summary, bool anythingToImport,
                 QWidget* parent = nullptr);

    bool replaces() const;

    QLabel* summary() const { return m_summary; }
    QRadioButton* replaceChoice() const { return m_replace; }
    QRadioButton* addChoice() const { return m_add; }
    QPushButton* importButton() const { return m_import; }

private:
    QLabel* m_summary = nullptr;
    QRadioButton* m_replace = nullptr;
    QRadioButton* m_add = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace tickora::shell
