#pragma once

#include "alerts/centre_cards.h"

#include <QDialog>

class QFrame;
class QVBoxLayout;

namespace tickora::shell {

// The frame both centres share: heading, subtitle, a scrolling list of
// entries that always ends with a stretch, and a close button.
class CentreDialog : public QDialog {
    Q_OBJECT
public:
    CentreDialog(const alerts::CentreFrame& frame, QWidget* parent);

    // Removes every entry of the list, the stretch included; the removed
    // widgets are released.
    void clearList();
    // A one-line note such as the empty or loading text, as plain text.
    void addNote(const QString& text, const QString& style, bool wordWrap = false);
    void addCard(const alerts::CardContent& card);
    void addStretch();

    QWidget* listWidget() const { return m_list; }

private:
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
};

} // namespace tickora::shell
