#include "shell/watchlist/import_dialog.h"

#include "shell/common/screen_room.h"
#include "shell/common/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace tickora::shell {

namespace {

constexpr int kWidth = 360;
// Room around a plan that scrolls, inside its focus ring, and between its
// text and its scroll bar.
constexpr int kInset = 6;
constexpr int kBarGap = 10;

} // namespace

ImportDialog::ImportDialog(const QString& fileName, const QString& summary, bool anythingToImport,
                           QWidget* parent)
    : FormDialog(QStringLiteral("CSVから読み込む"), fileName, HeadingFit::Elide, kWidth, parent),
      m_replacing(summary), m_adding(summary)
{
    m_plan = new QScrollArea(this);
    m_plan->setObjectName(QStringLiteral("importPlan"));
    m_plan->setWidgetResizable(true);
    m_plan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_plan->setFocusPolicy(Qt::NoFocus);
    m_plan->viewport()->setAutoFillBackground(false);
    setAccessible(m_plan, QStringLiteral("読み込みの内容"),
                  QStringLiteral("読み込むと何が変わるか。長いときはスクロールできます"));
    m_summary = makeLabel(summary, QStringLiteral("importSummary"), m_plan);
    m_summary->setWordWrap(true);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_plan->setWidget(m_summary);
    column()->addWidget(m_plan);

    m_replace = new QRadioButton(QStringLiteral("ファイルの内容に置き換える"), this);
    m_add = new QRadioButton(QStringLiteral("今のウォッチリストに加える"), this);
    m_replace->setToolTip(QStringLiteral("ファイルにない企業はウォッチリストから外れます"));
    m_add->setToolTip(QStringLiteral("今の企業は残ります。同じ企業はファイルにある値になります"));
    setAccessible(m_replace, m_replace->text(), m_replace->toolTip());
    setAccessible(m_add, m_add->text(), m_add->toolTip());
    m_add->setChecked(true);
    for (QRadioButton* choice : {m_replace, m_add}) {
        choice->setEnabled(anythingToImport);
        choice->setVisible(anythingToImport);
        column()->addWidget(choice);
    }
    connect(m_add, &QRadioButton::toggled, this, &ImportDialog::showPlan);

    addButtonRow(
        {QStringLiteral("やめる"), QStringLiteral("何も変えずに閉じます")},
        {QStringLiteral("読み込む"), QStringLiteral("この内容でウォッチリストと保有を変えます")});
    // Nothing to import leaves only "やめる".
    primaryButton()->setVisible(anythingToImport);
    primaryButton()->setDefault(anythingToImport);
}

void ImportDialog::setChoices(const QString& replacing, const QString& adding)
{
    m_replacing = replacing;
    m_adding = adding;
    showPlan();
}

bool ImportDialog::replaces() const
{
    return m_replace->isChecked();
}

void ImportDialog::showEvent(QShowEvent* event)
{
    fitToScreen();
    QDialog::showEvent(event); // placed over the window it belongs to
    keepOnScreen(this);
}

void ImportDialog::showPlan()
{
    m_summary->setText(m_add->isChecked() ? m_adding : m_replacing);
    if (isVisible()) {
        fitToScreen();
        keepOnScreen(this);
    }
}

void ImportDialog::fitToScreen()
{
    ensurePolished();
    const QRect area = availableArea(this);
    if (area.isEmpty())
        return;
    const QMargins frame = frameAllowance(this);
    const int width = std::min(kWidth, area.width() - frame.left() - frame.right());
    const int tallest = area.height() - frame.top() - frame.bottom();

    // Everything but the plan, measured with the plan at no height.
    m_plan->setFixedHeight(0);
    m_summary->setContentsMargins(0, 0, 0, 0);
    const int others = layout()->totalSizeHint().height();
    const QMargins outside = layout()->contentsMargins();
    const int chrome = 2 * m_plan->frameWidth();
    const int textWidth = width - outside.left() - outside.right() - chrome;

    int height = planHeight(textWidth) + chrome;
    const bool scrolls = others + height > tallest;
    if (scrolls) {
        // Room for the text's own beginning at the least: two lines.
        const int leastHeight = 2 * m_summary->fontMetrics().lineSpacing() + chrome;
        height = std::max(tallest - others, leastHeight);
        // Clear of the focus ring and of the scroll bar.
        m_summary->setContentsMargins(kInset, kInset, kBarGap, kInset);
    }
    m_plan->setFixedHeight(height);
    // A plan that scrolls takes the keyboard too: arrows and Page Down.
    m_plan->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    setFixedSize(width, others + height);
}

int ImportDialog::planHeight(int textWidth)
{
    // Measured on the plan's own label, its text put back after.
    const QString shown = m_summary->text();
    int height = 0;
    for (const QString& text : {m_replacing, m_adding}) {
        m_summary->setText(text);
        height = std::max(height, m_summary->heightForWidth(textWidth));
    }
    m_summary->setText(shown);
    return height;
}

} // namespace tickora::shell
