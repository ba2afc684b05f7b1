#include "shell/watchlist/price_alert_dialog.h"

#include "core/number_format.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"
#include "watchlist/price_alerts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

QString levelText(std::optional<double> level)
{
    return level ? core::formatPrice(*level) : QString();
}

QString priceText(std::optional<double> price)
{
    return QStringLiteral("現在値 ") +
           (price ? core::formatPrice(*price) + u'円' : QStringLiteral("--"));
}

} // namespace

PriceAlertDialog::PriceAlertDialog(const QString& companyText, std::optional<double> price,
                                   const std::optional<watchlist::PriceLevels>& levels,
                                   QWidget* parent)
    : QDialog(parent), m_currentPrice(price), m_before(levels),
      m_upper(levels ? levels->upper : std::nullopt), m_lower(levels ? levels->lower : std::nullopt)
{
    setWindowTitle(QStringLiteral("価格アラート"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setObjectName(QStringLiteral("formDialog"));
    wearSheet(this, "dialog");
    setFixedWidth(320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(companyText, QStringLiteral("dialogHeading"), this));
    m_price = makeLabel(priceText(price), QStringLiteral("dialogCaption"), this);
    layout->addWidget(m_price);
    m_note = makeLabel(QString(), QStringLiteral("dialogCaption"), this);
    m_note->setWordWrap(true);
    m_note->hide();
    layout->addWidget(m_note);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const auto row = [&](int at, const QString& label, QLineEdit*& field, const QString& name,
                         std::optional<double> level, const QString& spoken,
                         const QString& description) {
        grid->addWidget(makeLabel(label, QStringLiteral("fieldLabel"), this), at, 0);
        field = new QLineEdit(levelText(level), this);
        field->setObjectName(name);
        field->setPlaceholderText(QStringLiteral("空欄なら通知しません"));
        setAccessible(field, spoken, description);
        grid->addWidget(field, at, 1);
        grid->addWidget(makeLabel(QStringLiteral("円"), QStringLiteral("dialogCaption"), this), at,
                        2);
    };
    row(0, QStringLiteral("上限（以上で通知）"), m_upperField, QStringLiteral("upperLevel"),
        m_upper, QStringLiteral("上限価格"),
        QStringLiteral("この価格以上になったら知らせます。空欄なら知らせません"));
    row(1, QStringLiteral("下限（以下で通知）"), m_lowerField, QStringLiteral("lowerLevel"),
        m_lower, QStringLiteral("下限価格"),
        QStringLiteral("この価格以下になったら知らせます。空欄なら知らせません"));
    layout->addLayout(grid);

    m_waiting = makeLabel(QString(), QStringLiteral("dialogWarning"), this);
    m_waiting->setWordWrap(true);
    m_waiting->hide();
    layout->addWidget(m_waiting);
    for (QLineEdit* field : {m_upperField, m_lowerField})
        connect(field, &QLineEdit::textChanged, this, &PriceAlertDialog::showWaiting);

    m_message = makeLabel(QString(), QStringLiteral("dialogError"), this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel =
        makeButton(QStringLiteral("キャンセル"), QStringLiteral("secondaryButton"), this);
    setAccessible(cancel, QStringLiteral("キャンセル"), QStringLiteral("何も変えずに閉じます"));
    connect(cancel, &QPushButton::clicked, this, &PriceAlertDialog::reject);
    buttons->addWidget(cancel);
    m_ok = makeButton(QStringLiteral("設定"), QStringLiteral("primaryButton"), this);
    setAccessible(m_ok, QStringLiteral("設定"), QStringLiteral("この価格でアラートを設定します"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &PriceAlertDialog::accept);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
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
    m_price->setText(priceText(price));
    showWaiting();
}

void PriceAlertDialog::showWaiting()
{
    // Only levels as they would be stored: a field that does not read yet
    // says nothing of its own.
    const watchlist::LevelInput upper = watchlist::readLevelInput(m_upperField->text());
    const watchlist::LevelInput lower = watchlist::readLevelInput(m_lowerField->text());
    const watchlist::PriceLevels levels =
        watchlist::settleLevels(m_before, upper.ok ? upper.value : std::nullopt,
                                lower.ok ? lower.value : std::nullopt, m_currentPrice);
    const QString text = watchlist::waitingText(levels, m_currentPrice);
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
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                 : sizeHint().height());
}

void PriceAlertDialog::accept()
{
    const watchlist::LevelInput upper = watchlist::readLevelInput(m_upperField->text());
    const watchlist::LevelInput lower = watchlist::readLevelInput(m_lowerField->text());
    if (!upper.ok || !lower.ok) {
        m_message->setText(
            QStringLiteral("価格は0より大きい数で入力してください（空欄は通知なし）。"));
        fitHeight();
        (upper.ok ? m_lowerField : m_upperField)->setFocus();
        return;
    }
    if (upper.value && lower.value && *lower.value >= *upper.value) {
        m_message->setText(QStringLiteral("下限は上限より小さくしてください。"));
        fitHeight();
        m_lowerField->setFocus();
        return;
    }
    m_upper = upper.value;
    m_lower = lower.value;
    QDialog::accept();
}

} // namespace tickora::shell
