/*
 * Edits two optional price levels and, on each change of text, tells how they would behave at the
 * current price. showWaiting() reads both fields, lets settleLevels() combine them with the levels
 * held before, and shows either the crossing message or the waiting text. A newer price comes in
 * through setCurrent() and takes the same path without touching what was typed. accept() reads the
 * fields afresh and stores them only when both read and do not cross. Each change of a wrapped
 * line ends in fitHeight(), since the dialog's height is fixed.
 */
#include "shell/watchlist/price_alert_dialog.h"

#include "core/number_format.h"
#include "shell/common/widgets.h"
#include "watchlist/portfolio.h"
#include "watchlist/price_alerts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

const QString kCrossedText = QStringLiteral("下限は上限より小さくしてください。");

// Equal levels count as crossed: upper 1500 with lower 1500 is refused, lower 1499 is not. A field
// that is empty or does not read never crosses, so one level alone passes.
bool crossed(const watchlist::LevelInput& upper, const watchlist::LevelInput& lower)
{
    return upper.ok && lower.ok && upper.value && lower.value && *lower.value >= *upper.value;
}

} // namespace

PriceAlertDialog::PriceAlertDialog(const QString& companyText, std::optional<double> price,
                                   const std::optional<watchlist::PriceLevels>& levels,
                                   QWidget* parent)
    : FormDialog(QStringLiteral("価格アラート"), companyText, HeadingFit::Clip, 320, parent),
      m_currentPrice(price), m_before(levels), m_upper(levels ? levels->upper : std::nullopt),
      m_lower(levels ? levels->lower : std::nullopt)
{
    m_price = addCaption(watchlist::currentPriceText(price));
    m_note = addCaption(QString());
    m_note->setWordWrap(true);
    m_note->hide();

    const auto level = [this](const QString& label, const QString& name,
                              std::optional<double> value, const QString& spoken,
                              const QString& description) {
        QLineEdit* field = addField({label, name, value ? core::formatPrice(*value) : QString(),
                                     QStringLiteral("円"), spoken, description});
        field->setPlaceholderText(QStringLiteral("空欄なら通知しません"));
        return field;
    };
    m_upperField = level(QStringLiteral("上限（以上で通知）"), QStringLiteral("upperLevel"),
                         m_upper, QStringLiteral("上限価格"),
                         QStringLiteral("この価格以上になったら知らせます。空欄なら知らせません"));
    m_lowerField = level(QStringLiteral("下限（以下で通知）"), QStringLiteral("lowerLevel"),
                         m_lower, QStringLiteral("下限価格"),
                         QStringLiteral("この価格以下になったら知らせます。空欄なら知らせません"));

    m_waiting = makeLabel(QString(), QStringLiteral("dialogWarning"), this);
    m_waiting->setWordWrap(true);
    m_waiting->hide();
    column()->addWidget(m_waiting);
    // Connected after the fields got their first texts, so filling them does not call
    // showWaiting() before the message line exists.
    for (QLineEdit* field : {m_upperField, m_lowerField})
        connect(field, &QLineEdit::textChanged, this, &PriceAlertDialog::showWaiting);

    addMessageLine();
    addButtonRow({QStringLiteral("キャンセル"), QStringLiteral("何も変えずに閉じます")},
                 {QStringLiteral("設定"), QStringLiteral("この価格でアラートを設定します")});
    // The first pass, for the levels the dialog opens with. It has to follow addMessageLine(),
    // because it writes to message() when those levels already cross.
    showWaiting();
}

void PriceAlertDialog::setNote(const QString& text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
    fitHeight();
}

void PriceAlertDialog::setCurrent(std::optional<double> price,
                                  const std::optional<watchlist::PriceLevels>& levels)
{
    m_currentPrice = price;
    m_before = levels;
    m_price->setText(watchlist::currentPriceText(price));
    showWaiting();
}

void PriceAlertDialog::showWaiting()
{
    // Only levels as they would be stored: a field that does not read yet
    // says nothing of its own.
    const watchlist::LevelInput upper = watchlist::readLevelInput(m_upperField->text());
    const watchlist::LevelInput lower = watchlist::readLevelInput(m_lowerField->text());
    // Levels that cross cannot be set: that is said, not how they would wait.
    const bool nowCrossed = crossed(upper, lower);
    // The message is written only when crossing begins or ends. Typing that changes neither leaves
    // a refusal from accept() in place, while undoing a crossing clears its message.
    if (nowCrossed != m_crossed)
        message()->setText(nowCrossed ? kCrossedText : QString());
    m_crossed = nowCrossed;
    // The earlier levels go in with their states, so the result depends on them as well as on the
    // typed values and the price.
    const watchlist::PriceLevels levels =
        watchlist::settleLevels(m_before, upper.ok ? upper.value : std::nullopt,
                                lower.ok ? lower.value : std::nullopt, m_currentPrice);
    const QString text = nowCrossed ? QString() : watchlist::waitingText(levels, m_currentPrice);
    m_waiting->setText(text);
    m_waiting->setAccessibleName(text);
    m_waiting->setVisible(!text.isEmpty());
    fitHeight();
}

void PriceAlertDialog::fitHeight()
{
    // A wrapped line's height depends on the width, which is fixed: the
    // height is taken for it, as the layout's own minimum would squeeze the
    // fields instead. A hidden dialog's layouts are told of every change.
    ensurePolished();
    if (!isVisible()) {
        for (QWidget* child : findChildren<QWidget*>())
            child->updateGeometry();
    }
    // Lets the layout take in the changed texts and hidden lines now, so that the height asked for
    // next is not the one from before the change.
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                 : sizeHint().height());
}

void PriceAlertDialog::accept()
{
    const watchlist::LevelInput upper = watchlist::readLevelInput(m_upperField->text());
    const watchlist::LevelInput lower = watchlist::readLevelInput(m_lowerField->text());
    if (!upper.ok || !lower.ok) {
        // With both fields unreadable the upper one is named, as it comes first in the dialog.
        refuse(QStringLiteral("価格は0より大きい数で入力してください（空欄は通知なし）。"),
               upper.ok ? m_lowerField : m_upperField);
        // The message just set may need more lines than the height fixed so far allows.
        fitHeight();
        return;
    }
    if (crossed(upper, lower)) {
        refuse(kCrossedText, m_lowerField);
        fitHeight();
        return;
    }
    // Until this point upper() and lower() give the levels the dialog was opened with, also after
    // a cancel or a refusal. An empty field is stored as no level.
    m_upper = upper.value;
    m_lower = lower.value;
    QDialog::accept();
}

} // namespace tickora::shell
