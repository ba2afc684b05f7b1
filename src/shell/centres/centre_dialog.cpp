/*
 * Builds the modal dialog both centres share and fills its list with either a single note or a run
 * of cards. A fill first empties the list and the queue of waiting cards, so nothing of an earlier
 * fill mixes with the new one. Cards then move from the queue into the list in batches: the first
 * at once, the others from a timer that is started again while cards remain. A click on a card's
 * link leaves the dialog as a signal, and whoever receives it decides what to do with the address.
 */
#include "shell/centres/centre_dialog.h"

#include "shell/common/screen_room.h"
#include "shell/common/widgets.h"
#include "shell/theme/style.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace tickora::shell {

namespace {

// The text form of a priority, for a property that style sheet selectors can compare. Normal
// shares the final return with a value outside the enum, and without a default label a compiler
// can still warn about an enumerator added later.
const char* priorityName(alerts::Priority priority)
{
    switch (priority) {
    case alerts::Priority::High:
        return "high";
    case alerts::Priority::Low:
        return "low";
    case alerts::Priority::Normal:
        break;
    }
    return "normal";
}

} // namespace

const CentreFrame kIrCentre{
    QStringLiteral("ORVI Tickora｜重要IR"), QSize(460, 420), QStringLiteral("🔥 重要IR速報"),
    QStringLiteral("重要度85点以上｜ORIVEX"), QStringLiteral("現在、新しい重要IRはありません。")};
const CentreFrame kNewsCentre{QStringLiteral("ORVI Tickora｜ORIVEX NEWS"), QSize(500, 500),
                              QStringLiteral("🔔 ORIVEX NEWS"),
                              QStringLiteral("重要IR・本日の一押し・運営通知・アップデート"),
                              QStringLiteral("現在、新しいお知らせはありません。")};

CentreDialog::CentreDialog(const CentreFrame& frame, QWidget* parent)
    : QDialog(parent), m_usualSize(frame.size)
{
    setWindowTitle(frame.windowTitle);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(frame.size);
    wearSheet(this, "centre");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeLabel(frame.heading, QStringLiteral("centreHeading"), this));
    layout->addWidget(makeLabel(frame.subtitle, QStringLiteral("centreSubtitle"), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("centreList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setSpacing(8);
    // The stretch is the one item that stays for the dialog's lifetime: clearList() stops at it
    // and addCard() inserts just before it, which keeps a short list at the top.
    m_listLayout->addStretch();
    scroll->setWidget(m_list);
    layout->addWidget(scroll, 1);

    m_linkFailure = makeLabel(QString(), QStringLiteral("centreLinkFailure"), this);
    m_linkFailure->setWordWrap(true);
    m_linkFailure->hide();
    layout->addWidget(m_linkFailure);

    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("centreClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);

    m_moreCards.setSingleShot(true);
    // A zero interval fires on the next turn of the event loop, so painting and input get a chance
    // between batches.
    m_moreCards.setInterval(0);
    connect(&m_moreCards, &QTimer::timeout, this, [this] { addPendingCards(kCardsPerTurn); });
}

void CentreDialog::showEvent(QShowEvent* event)
{
    // Starts from the frame's size at each show, not the current one, so a dialog shrunk for a
    // small screen grows back on a larger one.
    resize(roomFor(this, m_usualSize));
    QDialog::showEvent(event); // placed over the window it belongs to
    keepOnScreen(this);
}

void CentreDialog::showLinkFailure(const QString& text)
{
    m_linkFailure->setText(text);
    m_linkFailure->show();
}

void CentreDialog::clearList()
{
    m_pending.clear();
    m_moreCards.stop();
    // Everything but the closing stretch goes.
    while (m_listLayout->count() > 1) {
        // takeAt() hands over the layout item but leaves its widget alive, so both are released
        // here. The widget goes by deleteLater() because a slot on a card's own click may be what
        // refills the list.
        QLayoutItem* item = m_listLayout->takeAt(0);
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

void CentreDialog::showNote(const QString& text, NoteKind kind)
{
    clearList();
    QLabel* note = makeLabel(text, QStringLiteral("centreNote"), m_list);
    note->setProperty("failure", kind == NoteKind::Failure);
    note->setWordWrap(kind == NoteKind::Failure);
    m_listLayout->insertWidget(0, note);
}

// With 20 cards, 6 are built here, then 8 and 6 in the next two turns of the event loop; up to 6
// cards are complete on return.
void CentreDialog::showCards(const QList<alerts::CardContent>& cards)
{
    clearList();
    m_pending = cards;
    addPendingCards(kFirstScreenCards);
}

void CentreDialog::addPendingCards(int count)
{
    const qsizetype now = std::min<qsizetype>(count, m_pending.size());
    for (qsizetype i = 0; i < now; ++i)
        addCard(m_pending[i]);
    // Removed only after the loop, since addCard() is given references into this list.
    m_pending.remove(0, now);
    if (!m_pending.isEmpty())
        m_moreCards.start();
}

void CentreDialog::addCard(const alerts::CardContent& content)
{
    auto* card = new QFrame(m_list);
    card->setObjectName(QStringLiteral("centreCard"));
    auto* rows = new QVBoxLayout(card);

    QLabel* meta = makeLabel(content.meta, QStringLiteral("cardMeta"), card);
    meta->setProperty("priority", QLatin1String(priorityName(content.priority)));
    rows->addWidget(meta);
    QLabel* title = makeLabel(content.title, QStringLiteral("cardTitle"), card);
    title->setWordWrap(true);
    rows->addWidget(title);
    if (!content.body.isEmpty()) {
        QLabel* body = makeLabel(content.body, QStringLiteral("cardBody"), card);
        body->setWordWrap(true);
        rows->addWidget(body);
    }
    if (!content.publishedAt.isEmpty())
        rows->addWidget(makeLabel(content.publishedAt, QStringLiteral("cardTime"), card));
    if (!content.url.isEmpty()) {
        auto* link = new QPushButton(content.linkText, card);
        link->setObjectName(QStringLiteral("cardLink"));
        const QUrl url(content.url);
        // The lambda keeps its own copy of the address because `content` leaves the queue after
        // the batch.
        connect(link, &QPushButton::clicked, this, [this, url] { emit linkClicked(url); });
        rows->addWidget(link);
    }
    // With three cards the layout counts four items, so the new card goes in at index 3, between
    // the third card and the stretch.
    m_listLayout->insertWidget(m_listLayout->count() - 1, card);
    // A layout shows a widget added to a visible list only on a later turn
    // of the event loop; the card is complete, so it shows now.
    if (m_list->isVisible())
        card->show();
}

} // namespace tickora::shell
