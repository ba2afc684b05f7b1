#include "shell/watchlist/holding_dialog.h"

#include "core/number_format.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tickora::shell {

HoldingDialog::HoldingDialog(const QString& companyText, const QString& priceText,
                             std::optional<watchlist::Holding> held, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("保有数・取得単価"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setObjectName(QStringLiteral("formDialog"));
    wearSheet(this, "dialog");
    setFixedWidth(320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(makeLabel(companyText, QStringLiteral("dialogHeading"), this));
    layout->addWidget(
        makeLabel(QStringLiteral("現在値 ") + priceText +
                      (priceText == QStringLiteral("--") ? QString() : QStringLiteral("円")),
                  QStringLiteral("dialogCaption"), this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const auto row = [&](int at, const QString& label, QLineEdit*& field, const QString& name,
                         const QString& text, const QString& unit, const QString& spoken,
                         const QString& description) {
        grid->addWidget(makeLabel(label, QStringLiteral("fieldLabel"), this), at, 0);
        field = new QLineEdit(text, this);
        field->setObjectName(name);
        setAccessible(field, spoken, description);
        grid->addWidget(field, at, 1);
        grid->addWidget(makeLabel(unit, QStringLiteral("dialogCaption"), this), at, 2);
    };
    row(0, QStringLiteral("保有株数"), m_shares, QStringLiteral("sharesField"),
        held ? QString::number(held->shares) : QString(), QStringLiteral("株"),
        QStringLiteral("保有株数"), QStringLiteral("持っている株数。1以上の整数"));
    row(1, QStringLiteral("平均取得単価"), m_cost, QStringLiteral("costField"),
        held ? watchlist::costText(held->costCents) : QString(), QStringLiteral("円"),
        QStringLiteral("平均取得単価"), QStringLiteral("1株あたりの平均取得価格。小数は2桁まで"));
    layout->addLayout(grid);

    m_message = makeLabel(QString(), QStringLiteral("dialogError"), this);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    if (held) {
        m_clear =
            makeButton(QStringLiteral("保有をやめる"), QStringLiteral("secondaryButton"), this);
        setAccessible(m_clear, QStringLiteral("保有をやめる"),
                      QStringLiteral("この企業の保有数と取得単価を消します"));
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_outcome = Outcome::Cleared;
            QDialog::accept();
        });
        buttons->addWidget(m_clear);
    }
    buttons->addStretch(1);
    auto* cancel =
        makeButton(QStringLiteral("キャンセル"), QStringLiteral("secondaryButton"), this);
    setAccessible(cancel, QStringLiteral("キャンセル"), QStringLiteral("何も変えずに閉じます"));
    connect(cancel, &QPushButton::clicked, this, &HoldingDialog::reject);
    buttons->addWidget(cancel);
    m_ok = makeButton(QStringLiteral("設定"), QStringLiteral("primaryButton"), this);
    setAccessible(m_ok, QStringLiteral("設定"),
                  QStringLiteral("この株数と取得単価で保有を設定します"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &HoldingDialog::accept);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
}

void HoldingDialog::accept()
{
    const auto shares = watchlist::readShares(m_shares->text());
    if (!shares) {
        m_message->setText(
            QStringLiteral("保有株数は1以上の整数で入力してください（10億株まで）。"));
        m_shares->setFocus();
        return;
    }
    const auto cost = watchlist::readCostCents(m_cost->text());
    if (!cost) {
        m_message->setText(
            QStringLiteral("平均取得単価は0より大きい数で入力してください（小数は2桁まで）。"));
        m_cost->setFocus();
        return;
    }
    m_holding = {*shares, *cost};
    m_outcome = Outcome::Set;
    QDialog::accept();
}

} // namespace tickora::shell
