#pragma once

#include "shell/common/form_dialog.h"

class QLabel;
class QRadioButton;
class QScrollArea;

namespace tickora::shell {

// Shows what a CSV import would do and asks whether to go ahead, replacing
// the watchlist or adding to it. Nothing to import leaves only "やめる".
// The plan is as tall as its text up to what the screen leaves, and
// scrolls beyond that, so that every line of it can be read before the
// import is confirmed.
class ImportDialog : public FormDialog {
    Q_OBJECT
public:
    ImportDialog(const QString& fileName, const QString& summary, bool anythingToImport,
                 QWidget* parent = nullptr);

    // Lines that follow the plan while adding to the watchlist is chosen:
    // what adding changes that replacing says by itself.
    void setWhenAdding(const QString& text);

    bool replaces() const;

    QLabel* summary() const { return m_summary; }
    QRadioButton* replaceChoice() const { return m_replace; }
    QRadioButton* addChoice() const { return m_add; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPlan();
    // Sizes the dialog to the plan within the screen's available area, and
    // once on show keeps it there.
    void fitToScreen();

    QString m_planText;
    QString m_whenAdding;
    QScrollArea* m_plan = nullptr;
    QLabel* m_summary = nullptr;
    QRadioButton* m_replace = nullptr;
    QRadioButton* m_add = nullptr;
};

} // namespace tickora::shell
