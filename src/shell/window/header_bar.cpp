/*
 * Lays out the title strip with its buttons and turns left-button drags on the rest of it into
 * movement steps. The bar does not move the window: it emits the distance since the last mouse
 * event and, on release, the end of the drag, and its owner acts on them. The last pointer
 * position is the only drag state; it is set by a press on the bar, renewed by each move and
 * cleared by the release, so moves without such a press are ignored.
 */
#include "shell/window/header_bar.h"

#include "alerts/feed_rules.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace tickora::shell {

HeaderBar::HeaderBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("header"));
    setCursor(Qt::SizeAllCursor);
    // The same height whatever the bell shows (its emoji and count come
    // from other fonts, taller than the title's).
    setFixedHeight(kHeight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 10, 8);
    layout->setSpacing(7);

    auto* logo = makeLabel(QStringLiteral("OV"), QStringLiteral("logo"), this);
    logo->setFixedSize(28, 28);
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);

    auto* title = makeLabel(QStringLiteral("ORVI Tickora"), QStringLiteral("title"), this);
    QFont titleFont;
    titleFont.setFamilies(lookFontFamilies());
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    title->setFont(titleFont);
    // The stretch gives the title all spare width, which keeps the buttons at the right end. A
    // label does not take mouse presses, so the title serves as a drag area too.
    layout->addWidget(title, 1);

    // The three buttons share one object name, which the style sheet uses.
    const QString buttonName = QStringLiteral("headerButton");
    m_bell = makeButton(QStringLiteral("🔔"), buttonName, this);
    m_bell->setFixedSize(46, 28);
    m_bell->setToolTip(QStringLiteral("重要IR"));
    // Starts with the wording for zero counts, until setBell replaces it.
    setAccessible(m_bell, alerts::badgeTexts(0, 0).bellAccessibleName,
                  QStringLiteral("未読の重要IRまたはORIVEX NEWSの一覧を開きます"));
    connect(m_bell, &QPushButton::clicked, this, &HeaderBar::bellClicked);
    layout->addWidget(m_bell);

    m_stash = makeButton(QStringLiteral("›"), buttonName, this);
    m_stash->setFixedSize(30, 28);
    m_stash->setToolTip(QStringLiteral("画面右端へ収納"));
    setAccessible(m_stash, QStringLiteral("画面の端に寄せる"),
                  QStringLiteral("ウィンドウを画面右端の小さなタブにしまいます"));
    connect(m_stash, &QPushButton::clicked, this, &HeaderBar::stashClicked);
    layout->addWidget(m_stash);

    m_hide = makeButton(QStringLiteral("−"), buttonName, this);
    m_hide->setFixedSize(30, 28);
    m_hide->setToolTip(QStringLiteral("タスクトレイへ収納"));
    setAccessible(m_hide, QStringLiteral("タスクトレイにしまう"),
                  QStringLiteral("ウィンドウを隠し、タスクトレイで動作を続けます"));
    connect(m_hide, &QPushButton::clicked, this, &HeaderBar::hideClicked);
    layout->addWidget(m_hide);
}

// The three texts change together, so that what is seen and what is spoken do not drift apart. The
// accessible description from the constructor stays.
void HeaderBar::setBell(const QString& text, const QString& toolTip, const QString& spokenName)
{
    m_bell->setText(text);
    m_bell->setToolTip(toolTip);
    m_bell->setAccessibleName(spokenName);
}

void HeaderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    // Presses on the header's buttons reach the bar only when the button
    // passes them on (a disabled button does); they must never move the window.
    if (qobject_cast<QPushButton*>(childAt(event->position().toPoint()))) {
        // No position is stored here, so the moves that follow are not taken for a drag.
        QFrame::mousePressEvent(event);
        return;
    }
    // Global coordinates are needed because the bar travels with the window: a position inside the
    // bar would shift with each step.
    m_pressGlobal = event->globalPosition().toPoint();
    event->accept();
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event)
{
    // The button is tested as well, so a position left over from a release that never arrived does
    // not drag the window.
    if (!m_pressGlobal || !event->buttons().testFlag(Qt::LeftButton)) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->globalPosition().toPoint();
    const QPoint delta = position - *m_pressGlobal;
    // Each step is measured from the previous one, not from the press. A press at (500, 300) and
    // moves to (508, 303) and (510, 303) emit (8, 3) and then (2, 0); the sum is the whole way.
    m_pressGlobal = position;
    emit dragDelta(delta);
    event->accept();
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressGlobal || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressGlobal.reset();
    // Also sent after a press without any movement, so a receiver cannot take it as proof that the
    // window moved.
    emit dragFinished();
    event->accept();
}

} // namespace tickora::shell
