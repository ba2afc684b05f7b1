#include "shell/app_icon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace tickora::shell {

QIcon appIcon()
{
    QIcon icon;
    for (int size : {TICKORA_ICON_SIZES})
        icon.addFile(QStringLiteral(":/icons/orvi-tickora-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon appIconWithBadge(int count)
{
    if (count <= 0)
        return appIcon();
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    QIcon badged;
    // The sizes trays ask for, at scale factors up to 2, each drawn in
    // device pixels from the mark's own picture of that size: a tray at 2x
    // gets a badge drawn at twice the size, not one stretched.
    const QIcon mark = appIcon();
    for (int size : {16, 20, 22, 24, 32, 40, 44, 48, 64, 96, 128}) {
        QPixmap pixmap = mark.pixmap(QSize(size, size), 1.0);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal height = size * 0.56;
        const qreal width = std::max(height, height * (0.45 + 0.3 * text.size()));
        const QRectF badge(size - width, size - height, width, height);
        painter.setPen(QPen(Qt::white, std::max(1.0, size / 24.0)));
        painter.setBrush(QColor(0xd9, 0x2d, 0x20));
        painter.drawRoundedRect(badge, height / 2, height / 2);
        QFont font;
        font.setBold(true);
        font.setPixelSize(int(height * (text.size() > 2 ? 0.55 : 0.72)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
        painter.end();
        badged.addPixmap(pixmap);
    }
    return badged;
}

} // namespace tickora::shell
