#pragma once

#include "alerts/centre_cards.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QTimer>

class QLabel;
class QUrl;
class QVBoxLayout;

namespace tickora::shell {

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

// The news centre's notes while its own request runs and when it failed.
inline const QString kNewsLoadingText = QStringLiteral("NEWSを取得しています…");
inline const QString kNewsFailedPrefix = QStringLiteral("NEWSを取得できませんでした: ");

// The frame both centres share: heading, subtitle, a scrolling list of
// entries that always ends with a stretch, and a close button. On a screen
// too small for it the dialog is as large as the screen leaves, the list
// scrolls in what is left of it and the close button stays in view.
//
// One style sheet on the dialog styles every entry by object name: a sheet
// per card or row costs a style computation of its own, which made a long
// list slow to open. Cards beyond the first screen are built right after
// the dialog appears, a few per turn of the event loop.
class CentreDialog : public QDialog {
    Q_OBJECT
public:
    CentreDialog(const CentreFrame& frame, QWidget* parent);

    enum class NoteKind {
        Plain,   // grey, one line: loading, nothing to show
        Failure, // red, wrapped: a reply that could not be read
    };
    // Replaces the list with one note, shown as plain text.
    void showNote(const QString& text, NoteKind kind = NoteKind::Plain);
    // Replaces the list with these cards, in order.
    void showCards(const QList<alerts::CardContent>& cards);

    // True once every card given last is in the list.
    bool isListComplete() const { return m_pending.isEmpty(); }
    QWidget* listWidget() const { return m_list; }

    // A line above the close button, for a link the browser did not take;
    // hidden until then.
    void showLinkFailure(const QString& text);
    QLabel* linkFailure() const { return m_linkFailure; }

    // How many cards are built before the dialog first shows: enough to
    // fill the list's first screen in either centre (a card is at least
    // about 70 px tall, the list under 400 px).
    static constexpr int kFirstScreenCards = 6;
    // How many more are built per turn of the event loop after that.
    static constexpr int kCardsPerTurn = 8;

protected:
    // Sized to the frame's size, or to what the screen leaves where that is
    // less, and kept on the screen.
    void showEvent(QShowEvent* event) override;

signals:
    // A card's link button was clicked; the dialog stays open.
    void linkClicked(const QUrl& url);

private:
    void clearList();
    void addCard(const alerts::CardContent& card);
    void addPendingCards(int count);

    QSize m_usualSize;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_linkFailure = nullptr;
    QList<alerts::CardContent> m_pending;
    QTimer m_moreCards;
};

} // namespace tickora::shell
