/*
 * Stacks the parts of a small form in one column, in the order in which the derived class adds
 * them below the heading. The fields share one grid and the buttons close the column.
 * addButtonRow() has to be the last call, because it also puts the style sheet on the finished
 * dialog.
 */
#include "shell/common/form_dialog.h"

#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickora::shell {

FormDialog::FormDialog(const QString& title, const QString& heading, HeadingFit fit, int width,
                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setObjectName(QStringLiteral("formDialog"));
    setFixedWidth(width);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(8);
    const QString name = QStringLiteral("dialogHeading");
    m_column->addWidget(fit == HeadingFit::Elide ? makeElidedLabel(heading, name, this)
                                                 : makeLabel(heading, name, this));
}

QLabel* FormDialog::addCaption(const QString& text)
{
    QLabel* caption = makeLabel(text, QStringLiteral("dialogCaption"), this);
    m_column->addWidget(caption);
    return caption;
}

QLineEdit* FormDialog::addField(const FieldRow& row)
{
    // The grid takes its place in the column with the first field, and later fields join it there:
    // a caption added between two fields ends up below both.
    if (!m_fields) {
        m_fields = new QGridLayout;
        m_fields->setHorizontalSpacing(8);
        m_fields->setVerticalSpacing(6);
        m_column->addLayout(m_fields);
    }
    const int at = m_fieldRows++;
    m_fields->addWidget(makeLabel(row.label, QStringLiteral("fieldLabel"), this), at, 0);
    auto* field = new QLineEdit(row.text, this);
    field->setObjectName(row.objectName);
    setAccessible(field, row.spokenName, row.description);
    m_fields->addWidget(field, at, 1);
    m_fields->addWidget(makeLabel(row.unit, QStringLiteral("dialogCaption"), this), at, 2);
    return field;
}

void FormDialog::addMessageLine()
{
    m_message = makeLabel(QString(), QStringLiteral("dialogError"), this);
    m_message->setWordWrap(true);
    m_column->addWidget(m_message);
}

// The button comes without a connection. addButtonRow() wires the one it makes itself, while a
// button passed as `aside` is for the form to connect.
QPushButton* FormDialog::makeSecondaryButton(const ButtonText& text)
{
    QPushButton* button = makeButton(text.text, QStringLiteral("secondaryButton"), this);
    setAccessible(button, text.text, text.description);
    return button;
}

void FormDialog::addButtonRow(const ButtonText& secondary, const ButtonText& primary,
                              QPushButton* aside)
{
    auto* buttons = new QHBoxLayout;
    if (aside)
        buttons->addWidget(aside);
    buttons->addStretch(1);
    QPushButton* cancel = makeSecondaryButton(secondary);
    connect(cancel, &QPushButton::clicked, this, &FormDialog::reject);
    buttons->addWidget(cancel);
    m_primary = makeButton(primary.text, QStringLiteral("primaryButton"), this);
    setAccessible(m_primary, primary.text, primary.description);
    m_primary->setDefault(true);
    // accept() is virtual, so a form's override runs on this click; it can check the values and
    // call refuse() instead of closing the dialog. As the default button, this one also answers
    // Enter in a field.
    connect(m_primary, &QPushButton::clicked, this, &FormDialog::accept);
    buttons->addWidget(m_primary);
    m_column->addLayout(buttons);
    // Last: a scroll area's bars are styled as they are made, before the
    // area has its name, so the sheet is put on once everything is named.
    wearSheet(this, "dialog");
}

// Needs addMessageLine() to have run, since `m_message` is null until then. The text stays until
// the next call replaces it.
void FormDialog::refuse(const QString& why, QWidget* field)
{
    m_message->setText(why);
    field->setFocus();
}

} // namespace tickora::shell
