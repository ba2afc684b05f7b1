/*
 * Builds a small frameless window filled by a single button, whose click is passed on as the
 * request to restore. The unread count and the glance line arrive separately and in any order;
 * both are stored, so that either one can rebuild the shared tooltip without losing the other. The
 * window's size is fixed on construction, so it can be placed before it is first shown.
 */
#include "shell/window/edge_tab.h"

#include "shell/theme/style.h"
#include "shell/window/placement_rules.h"

#include <QPushButton>
#include <QRect>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {
constexpr int kTabWidth = 58;
constexpr int kTabHeight = 64;
} // namespace

EdgeTab::EdgeTab(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("ORVI Tickora"));
    // Qt::Tool keeps the tab from getting a task bar entry of its own.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QPushButton(QStringLiteral("OV"), this);
    m_button->setObjectName(QStringLiteral("edgeTab"));
    m_button->setFixedSize(kTabWidth, kTabHeight);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &EdgeTab::restoreRequested);
    m_button->setAccessibleDescription(
        QStringLiteral("画面の端にしまったウィンドウを元に戻します"));
    m_button->setAccessibleName(QStringLiteral("ウィンドウを戻す"));

    setFixedSize(kTabWidth, kTabHeight);
    wearSheet(this, "edgeTab");
}

void EdgeTab::setUnreadCount(int count)
{
    m_unread = count;
    // A negative count takes the same path as 0 and restores the plain label and spoken name.
    if (count > 0) {
        m_button->setText(QStringLiteral("OV 🔴%1").arg(count));
        m_button->setAccessibleName(
            QStringLiteral("ウィンドウを戻す（重要IR 未読 %1件）").arg(count));
    } else {
        m_button->setText(QStringLiteral("OV"));
        m_button->setAccessibleName(QStringLiteral("ウィンドウを戻す"));
    }
    updateToolTip();
}

void EdgeTab::setGlance(const QString& glance)
{
    m_glance = glance;
    updateToolTip();
}

void EdgeTab::updateToolTip()
{
    // With 3 unread and a glance the tip has two lines, "重要IR 未読 3件" and the glance; with none
    // unread the application's name takes the first line.
    QString tip = m_unread > 0 ? QStringLiteral("重要IR 未読 %1件").arg(m_unread)
                               : QStringLiteral("ORVI Tickora");
    if (!m_glance.isEmpty())
        tip += u'\n' + m_glance;
    m_button->setToolTip(tip);
}

void EdgeTab::hideEvent(QHideEvent* event)
{
    // The style takes the hover look from this attribute, so clearing it and repainting is enough.
    m_button->setAttribute(Qt::WA_UnderMouse, false);
    m_button->update();
    QWidget::hideEvent(event);
}

void EdgeTab::placeAtRightEdge(const QRect& screenGeometry, int preferredY)
{
    move(edgeTabPosition(screenGeometry, preferredY, size()));
}

} // namespace tickora::shell
