/*
 * Runs a small frameless, always-on-top window holding one button for a window put away at the
 * screen's edge. A click only emits restore_requested; whoever listens does the restoring. The
 * unread count changes the button's words, not its size.
 */
#include "shell/edge_tab.h"

#include "shell/placement.h"
#include "shell/style.h"

#include <QPushButton>
#include <QRect>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {
constexpr int TAB_WIDTH = 58;
constexpr int TAB_HEIGHT = 64;
} // namespace

EdgeTab::EdgeTab(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("ORVI Tickora"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    // On Windows, Qt needs the frameless flag set above for a see-through background.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _button = new QPushButton(QStringLiteral("OV"), this);
    _button->setObjectName(QStringLiteral("edgeTab"));
    _button->setFixedSize(TAB_WIDTH, TAB_HEIGHT);
    layout->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, &EdgeTab::restore_requested);
    _button->setAccessibleDescription(QStringLiteral("画面の端にしまったウィンドウを元に戻します"));
    _button->setAccessibleName(QStringLiteral("ウィンドウを戻す"));

    setFixedSize(TAB_WIDTH, TAB_HEIGHT);
    setStyleSheet(edgeTabStyleSheet());
}

// A count of 3 gives "OV 🔴3"; zero or less brings back the plain face, tooltip and spoken name.
void EdgeTab::set_unread_count(int count)
{
    if (count > 0) {
        _button->setText(QStringLiteral("OV 🔴%1").arg(count));
        _button->setToolTip(QStringLiteral("重要IR 未読 %1件").arg(count));
        _button->setAccessibleName(
            QStringLiteral("ウィンドウを戻す（重要IR 未読 %1件）").arg(count));
    } else {
        _button->setText(QStringLiteral("OV"));
        _button->setToolTip(QStringLiteral("ORVI Tickora"));
        _button->setAccessibleName(QStringLiteral("ウィンドウを戻す"));
    }
}

void EdgeTab::place_at_right_edge(const QRect& screenGeometry, int preferredY)
{
    // size() is already right before the first show, as the constructor fixes it at 58 by 64.
    move(edgeTabPosition(screenGeometry, preferredY, size()));
}

} // namespace tickora::shell
