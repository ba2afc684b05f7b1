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

    // The plan for each choice, shown while it is chosen in place of the
    // summary: what replacing the watchlist does, and what adding to it
    // does. The dialog is as tall as the taller of the two, so that
    // switching moves nothing.
    void setChoices(const QString& replacing, const QString& adding);

    bool replaces() const;

    QLabel* summary() const { return m_summary; }
    QRadioButton* replaceChoice() const { return m_replace; }
    QRadioButton* addChoice() const { return m_add; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPlan();
    // The plan's height for a text width: of the taller choice.
    int planHeight(int textWidth);
    // Sizes the dialog to the plan within the screen's available area, and
    // once on show keeps it there.
    void fitToScreen();

    QString m_replacing;
    QString m_adding;
    QScrollArea* m_plan = nullptr;
    QLabel* m_summary = nullptr;
    QRadioButton* m_replace = nullptr;
    QRadioButton* m_add = nullptr;
};

} // namespace tickora::shell
