/*
 * Builds a modal dialog that stays on top, with a heading, a scrolling list and a close button,
 * and fills the list on request. The constructor makes the fixed frame; addNote, addCard and
 * addStretch append to the list's layout in the order they are called, and clearList empties it
 * for another fill. The stretch belongs after the last entry, where it takes up the spare height
 * and keeps the entries at the top.
 */
#include "shell/centre_dialog.h"

#include "shell/style.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

// Service texts are shown as they are, never as rich text.
QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent)
{
    // The format is fixed before the text is set; under QLabel's automatic default, a title such
    // as <b>x</b> would be shown as markup.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setStyleSheet(style);
    return label;
}

} // namespace

CentreDialog::CentreDialog(const alerts::CentreFrame& frame, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(frame.windowTitle);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(frame.size);

    auto* layout = new QVBoxLayout(this);
    auto* heading = plainLabel(frame.heading, kCentreHeadingStyle, this);
    heading->setObjectName(QStringLiteral("centreHeading"));
    layout->addWidget(heading);
    auto* subtitle = plainLabel(frame.subtitle, kCentreSubtitleStyle, this);
    subtitle->setObjectName(QStringLiteral("centreSubtitle"));
    layout->addWidget(subtitle);

    auto* scroll = new QScrollArea(this);
    // The list follows the width of the scroll area, so wrapped titles break there instead of
    // running off to the side.
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("centreList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setSpacing(8);
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("centreClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
}

void CentreDialog::clearList()
{
    // takeAt hands over the item but not its widget, so the two are released separately; a stretch
    // has no widget. deleteLater lets a card's button finish handling its own click if that is
    // what led here.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void CentreDialog::addNote(const QString& text, const QString& style, bool wordWrap)
{
    QLabel* note = plainLabel(text, style, m_list);
    note->setObjectName(QStringLiteral("centreNote"));
    note->setWordWrap(wordWrap);
    m_listLayout->addWidget(note);
}

void CentreDialog::addCard(const alerts::CardContent& content)
{
    auto* card = new QFrame(m_list);
    card->setObjectName(QStringLiteral("centreCard"));
    card->setStyleSheet(kCardFrameStyle);
    auto* rows = new QVBoxLayout(card);

    auto* meta = plainLabel(content.meta, cardMetaStyle(content.priority), card);
    meta->setObjectName(QStringLiteral("cardMeta"));
    rows->addWidget(meta);
    auto* title = plainLabel(content.title, kCardTitleStyle, card);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    rows->addWidget(title);
    // A row with nothing to show is left out, so the card has no blank gap.
    if (!content.body.isEmpty()) {
        auto* body = plainLabel(content.body, kCardBodyStyle, card);
        body->setObjectName(QStringLiteral("cardBody"));
        body->setWordWrap(true);
        rows->addWidget(body);
    }
    if (!content.publishedAt.isEmpty()) {
        auto* time = plainLabel(content.publishedAt, kCardTimeStyle, card);
        time->setObjectName(QStringLiteral("cardTime"));
        rows->addWidget(time);
    }
    if (!content.url.isEmpty()) {
        auto* link = new QPushButton(content.linkText, card);
        link->setObjectName(QStringLiteral("cardLink"));
        // Copied into the handler, because `content` is only borrowed for this call and the click
        // comes later.
        const QUrl url(content.url);
        // Opening leaves the dialog open; whether a browser started is not ours to report.
        connect(link, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        rows->addWidget(link);
    }
    m_listLayout->addWidget(card);
}

void CentreDialog::addStretch()
{
    m_listLayout->addStretch();
}

} // namespace tickora::shell
