/*
 * Lets the user edit two optional price levels in a modal form. The constructor fills the fields
 * from the levels it is given; accept() reads them back as text, checks both, and stores them only
 * when both pass. After a cancel or a refused entry, m_upper and m_lower still hold the levels the
 * dialog was opened with.
 */
#include "shell/price_alert_dialog.h"

#include "core/number_format.h"
#include "shell/widgets.h"
#include "watchlist/price_alerts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

// A missing level becomes an empty field. An untouched field still goes back through
// readLevelInput on OK, so that function must read whatever formatPrice writes.
QString levelText(std::optional<double> level)
{
    return level ? core::formatPrice(*level) : QString();
}

} // namespace

PriceAlertDialog::PriceAlertDialog(const QString& companyText, std::optional<double> upper,
                                   std::optional<double> lower, QWidget* parent)
    : QDialog(parent), m_upper(upper), m_lower(lower)
{
    setWindowTitle(QStringLiteral("価格アラート"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(companyText, QStringLiteral("alertCompany"), this));
    m_note = makeLabel(QString(), QStringLiteral("alertNote"), this);
    m_note->setStyleSheet(QStringLiteral("color:#667085;"));
    m_note->setWordWrap(true);
    // Hidden until setNote() gets a text, so an empty note takes no room in the layout.
    m_note->hide();
    layout->addWidget(m_note);

    auto* form = new QFormLayout;
    m_upperField = new QLineEdit(levelText(upper), this);
    m_upperField->setObjectName(QStringLiteral("upperLevel"));
    setAccessible(m_upperField, QStringLiteral("上限価格"),
                  QStringLiteral("この価格以上になったら知らせます。空欄なら知らせません"));
    form->addRow(makeLabel(QStringLiteral("上限（以上で通知）"), QString(), this), m_upperField);
    m_lowerField = new QLineEdit(levelText(lower), this);
    m_lowerField->setObjectName(QStringLiteral("lowerLevel"));
    setAccessible(m_lowerField, QStringLiteral("下限価格"),
                  QStringLiteral("この価格以下になったら知らせます。空欄なら知らせません"));
    form->addRow(makeLabel(QStringLiteral("下限（以下で通知）"), QString(), this), m_lowerField);
    layout->addLayout(form);

    m_message = makeLabel(QString(), QStringLiteral("alertMessage"), this);
    m_message->setStyleSheet(QStringLiteral("color:#b42318;"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("設定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PriceAlertDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PriceAlertDialog::reject);
    layout->addWidget(buttons);
}

void PriceAlertDialog::setNote(const QString& text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void PriceAlertDialog::accept()
{
    const watchlist::LevelInput upper = watchlist::readLevelInput(m_upperField->text());
    const watchlist::LevelInput lower = watchlist::readLevelInput(m_lowerField->text());
    // Nothing is stored on a refusal. If both fields fail, the upper one gets the focus.
    if (!upper.ok || !lower.ok) {
        m_message->setText(
            QStringLiteral("価格は0より大きい数で入力してください（空欄は通知なし）。"));
        (upper.ok ? m_lowerField : m_upperField)->setFocus();
        return;
    }
    // Compared only when both are given. Equal levels are refused too: 2000 and 2000 fails, 2000
    // over 1999 passes.
    if (upper.value && lower.value && *lower.value >= *upper.value) {
        m_message->setText(QStringLiteral("下限は上限より小さくしてください。"));
        m_lowerField->setFocus();
        return;
    }
    // An empty value here clears a level that was set before.
    m_upper = upper.value;
    m_lower = lower.value;
    // Closes with QDialog::Accepted; the refusals above return before it, which keeps the dialog
    // open.
    QDialog::accept();
}

} // namespace tickora::shell
