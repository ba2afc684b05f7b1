#pragma once

#include <QDialog>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tickora::shell {

// The frame of the program's small forms: a modal dialog that stays above
// the window, of a fixed width, in the dialog sheet. From the top: a
// heading, the form's own rows, the line that says why a value was refused
// and the row of buttons, where the primary button (the default) accepts
// and the secondary one closes without a change. A form builds its rows in
// that order and keeps its own rules.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    // What a button says and what a screen reader adds.
    struct ButtonText {
        QString text;
        QString description;
    };
    // One row of fields: its label, the field and the unit after it.
    struct FieldRow {
        QString label;
        QString objectName;
        QString text;
        QString unit;
        QString spokenName;
        QString description;
    };
    // How the heading deals with a text longer than the dialog is wide.
    enum class HeadingFit { Clip, Elide };

    // The line that says why the form was refused (empty while nothing
    // was); null in a form without one.
    QLabel* message() const { return m_message; }
    QPushButton* primaryButton() const { return m_primary; }

protected:
    FormDialog(const QString& title, const QString& heading, HeadingFit fit, int width,
               QWidget* parent);

    QVBoxLayout* column() const { return m_column; }
    // A grey line under the heading.
    QLabel* addCaption(const QString& text);
    // A row of the fields' grid, which stands where its first row is added.
    QLineEdit* addField(const FieldRow& row);
    // The refusal line, where the form wants it.
    void addMessageLine();
    // A secondary button for the row's left end, before the row is added.
    QPushButton* makeSecondaryButton(const ButtonText& text);
    // The row of buttons, last: `aside` (may be null) on the left, then the
    // secondary button that rejects and the primary one that accepts. The
    // sheet goes on here, once everything is made and named.
    void addButtonRow(const ButtonText& secondary, const ButtonText& primary,
                      QPushButton* aside = nullptr);
    // Says why the form cannot be taken as it is, and puts the cursor in the
    // field to mend.
    void refuse(const QString& why, QWidget* field);

private:
    QVBoxLayout* m_column = nullptr;
    QGridLayout* m_fields = nullptr;
    int m_fieldRows = 0;
    QLabel* m_message = nullptr;
    QPushButton* m_primary = nullptr;
};

} // namespace tickora::shell
