#include "shell/tray/app_icon.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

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
    // device pixels from the mark's picture of that size (or the next larger
    // one, scaled down): a tray at 2x gets a badge drawn at twice the size,
    // not one stretched. Read as images, so no pixmap cache keeps a copy of
    // each count's pictures.
    const QList<int> marks{TICKORA_ICON_SIZES};
    for (int size : {16, 20, 22, 24, 32, 40, 44, 48, 64, 96, 128}) {
        const int source = *std::find_if(marks.begin(), marks.end() - 1,
                                         [size](int mark) { return mark >= size; });
        QImage image(QStringLiteral(":/icons/orvi-tickora-%1.png").arg(source));
        if (source != size)
            image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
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
