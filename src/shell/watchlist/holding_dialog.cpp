/*
 * Fills two text fields from an existing holding and turns them back into numbers only when the
 * dialog is accepted. Both fields must read before a holding and the outcome Set are stored, so a
 * refused attempt changes neither. The clear button closes by its own path with the outcome
 * Cleared.
 */
#include "shell/watchlist/holding_dialog.h"

#include "watchlist/portfolio.h"

#include <QLineEdit>
#include <QPushButton>

namespace tickora::shell {

HoldingDialog::HoldingDialog(const QString& companyText, std::optional<double> price,
                             std::optional<watchlist::Holding> held, QWidget* parent)
    : FormDialog(QStringLiteral("保有数・取得単価"), companyText, HeadingFit::Clip, 320, parent)
{
    addCaption(watchlist::currentPriceText(price));
    m_shares =
        addField({QStringLiteral("保有株数"), QStringLiteral("sharesField"),
                  held ? QString::number(held->shares) : QString(), QStringLiteral("株"),
                  QStringLiteral("保有株数"), QStringLiteral("持っている株数。1以上の整数")});
    m_cost = addField({QStringLiteral("平均取得単価"), QStringLiteral("costField"),
                       held ? watchlist::costText(held->costCents) : QString(),
                       QStringLiteral("円"), QStringLiteral("平均取得単価"),
                       QStringLiteral("1株あたりの平均取得価格。小数は2桁まで")});
    addMessageLine();

    if (held) {
        m_clear = makeSecondaryButton({QStringLiteral("保有をやめる"),
                                       QStringLiteral("この企業の保有数と取得単価を消します")});
        connect(m_clear, &QPushButton::clicked, this, [this] {
            m_outcome = Outcome::Cleared;
            // The base class's accept, not the override: that one would read the fields first and
            // refuse to clear while either of them does not read.
            QDialog::accept();
        });
    }
    addButtonRow({QStringLiteral("キャンセル"), QStringLiteral("何も変えずに閉じます")},
                 {QStringLiteral("設定"), QStringLiteral("この株数と取得単価で保有を設定します")},
                 m_clear);
}

void HoldingDialog::accept()
{
    const auto shares = watchlist::readShares(m_shares->text());
    if (!shares) {
        refuse(QStringLiteral("保有株数は1以上の整数で入力してください（10億株まで）。"), m_shares);
        return;
    }
    const auto cost = watchlist::readCostCents(m_cost->text());
    if (!cost) {
        refuse(QStringLiteral("平均取得単価は0より大きい数で入力してください（小数は2桁まで）。"),
               m_cost);
        return;
    }
    // Reached only with both values read. After Cleared or Unchanged, holding() is still the
    // default one, so callers look at outcome() first.
    m_holding = {*shares, *cost};
    m_outcome = Outcome::Set;
    QDialog::accept();
}

} // namespace tickora::shell
