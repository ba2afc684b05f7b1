#pragma once

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;

namespace tickora::company {
class CompanyMaster;
}

namespace tickora::shell {

// The companies the master suggests for what is being typed into the search
// field, listed under the field in a frameless popup, one "7203 トヨタ自動車"
// a line, best first. Every edit of the text asks the master again.
//
// The field keeps the keyboard: an event filter on it moves through the list
// with Up and Down, chooses the selected line with Enter and closes the list
// with Escape, leaving the text as it is. A click on a line chooses it too.
// Enter with no line selected is left to the field, so a plain search runs
// as it always has; when that search finds nothing, reopen() lists the
// candidates again. The list closes when the field loses the focus or its
// window moves or hides; it follows the field when the window changes size.
class SuggestionPopup : public QFrame {
    Q_OBJECT
public:
    // Gives the master to suggest from, or null when there is none (it did
    // not load), and then nothing is suggested. Asked on every edit, so the
    // master may be loaded on first use.
    using MasterSource = std::function<const company::CompanyMaster*()>;

    // A popup window of `field`, deleted with it.
    SuggestionPopup(QLineEdit* field, MasterSource master);

    QListWidget* list() const { return m_list; }
    // The lines on show, best first; empty while the popup is closed.
    QStringList texts() const;

    // A search of the field's text found nothing: lists the suggestions for
    // it again (トヨダ still offers トヨタ自動車), so that a click, or Down and
    // Enter, takes one. The list stands under `below` when given (the
    // status line that says the search failed, so that both can be read)
    // until the next edit. The field gets the keyboard back for Down and
    // Enter, as a click on the search button took it. With nothing to
    // suggest the list stays closed and the focus where it is.
    void reopen(QWidget* below = nullptr);

signals:
    // The user chose a line: the company's code, as the program shows it.
    void codeChosen(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void suggestFor(const QString& text);
    void moveSelection(int step);
    void choose(int row);
    void place();
    void standUnder(QWidget* below);
    void watchWindow();

    QLineEdit* m_field;
    MasterSource m_master;
    QListWidget* m_list;
    // The field's top-level window, watched while the list is open.
    QPointer<QWidget> m_window;
    // What the list stands under instead of the field, watched as it grows.
    QPointer<QWidget> m_below;
};

} // namespace tickora::shell
