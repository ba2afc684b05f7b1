#pragma once

#include "alerts/ir_item.h"
#include "alerts/notice_item.h"

#include <QSize>
#include <QString>

namespace tickora::alerts {

// What differs between the IR centre and the news centre's frame.
struct CentreFrame {
    QString windowTitle;
    QSize size;
    QString heading;
    QString subtitle;
    QString emptyText;
};
extern const CentreFrame kIrCentre;
extern const CentreFrame kNewsCentre;

constexpr int kIrCentreMaxCards = 30;
inline const QString kNewsLoadingText = QStringLiteral("NEWSを取得しています…");
inline const QString kNewsFailedPrefix = QStringLiteral("NEWSを取得できませんでした: ");

// How urgent a card reads; the dialog picks the colour.
enum class Priority { High, Normal, Low };

// The rows of one card; an empty body, time or link leaves its row out.
struct CardContent {
    QString meta;
    Priority priority = Priority::Normal; // how the meta line is coloured
    QString title;
    QString body;
    QString publishedAt;
    QString url; // empty: no link button
    QString linkText;
};

// A link button only for URLs that begin with exactly "https://" or
// "http://": no other scheme, no upper-case scheme, nothing relative.
bool isOpenableLink(const QString& url);

CardContent irCard(const IrItem& item);
CardContent newsCard(const NoticeItem& item);

} // namespace tickora::alerts
