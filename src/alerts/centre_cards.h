#pragma once

#include "market/ir_item.h"
#include "market/news_item.h"

#include <QString>

namespace tickora::alerts {

// The IR centre lists at most this many of the newest items.
constexpr int kIrCentreMaxCards = 30;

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

// An IR card's title is "<code>｜<title>", with the company's `name` from
// the master "<code> <name>｜<title>"; a `watched` company's title starts
// with ★.
CardContent irCard(const market::IrItem& item, const QString& name = QString(),
                   bool watched = false);
CardContent newsCard(const market::NewsItem& item);

} // namespace tickora::alerts
