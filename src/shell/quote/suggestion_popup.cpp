#include "shell/quote/suggestion_popup.h"

#include "company/company_master.h"
#include "shell/theme/style.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tickora::shell {

namespace {

// A company's line: its code, a space and its name; a company known only by
// its aliases shows the first of them.
QString lineOf(const company::Company& company)
{
    const QString name = !company.name.isEmpty() || company.aliases.isEmpty()
                             ? company.name
                             : company.aliases.constFirst();
    return company.displayCode() + QLatin1Char(' ') + name;
}

} // namespace

SuggestionPopup::SuggestionPopup(QLineEdit* field, MasterSource master)
    // A tool tip window takes neither the focus nor the activation, so the
    // field keeps both while the list is open.
    : QFrame(field, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_field(field), m_master(std::move(master))
{
    setObjectName(QStringLiteral("suggestions"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    wearSheet(this, "suggestions");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setAccessibleName(QStringLiteral("候補"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list);

    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    // Edits by the user only: the text the program puts into the field (the
    // code of the company on show) suggests nothing.
    connect(m_field, &QLineEdit::textEdited, this, &SuggestionPopup::suggestFor);
    m_field->installEventFilter(this);
}

QStringList SuggestionPopup::texts() const
{
    QStringList out;
    if (!isVisible())
        return out;
    for (int row = 0; row < m_list->count(); ++row)
        out << m_list->item(row)->text();
    return out;
}

void SuggestionPopup::suggestFor(const QString& text)
{
    standUnder(nullptr);
    m_list->clear();
    const company::CompanyMaster* master = m_field->isVisible() ? m_master() : nullptr;
    if (master) {
        for (const company::Company* company : master->suggest(text)) {
            m_list->addItem(lineOf(*company));
            m_list->item(m_list->count() - 1)->setData(Qt::UserRole, company->displayCode());
        }
    }
    if (m_list->count() == 0) {
        hide();
        return;
    }
    // Nothing is chosen until the user moves into the list, so Enter still
    // searches the text as typed.
    m_list->setCurrentRow(-1);
    m_list->clearSelection();
    place();
    watchWindow();
    show();
}

void SuggestionPopup::reopen(QWidget* below)
{
    suggestFor(m_field->text());
    if (!isVisible())
        return;
    m_field->setFocus(Qt::OtherFocusReason);
    standUnder(below);
    place();
}

void SuggestionPopup::standUnder(QWidget* below)
{
    if (below == m_below)
        return;
    if (m_below)
        m_below->removeEventFilter(this);
    m_below = below;
    // It may still grow: a message wraps once the layout has had its turn.
    if (m_below)
        m_below->installEventFilter(this);
}

void SuggestionPopup::place()
{
    // As tall as its lines and as wide as the field. The size is set rather
    // than adjusted: a window's adjusted size is at least 100 pixels high.
    const int rows = m_list->count();
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * rows + 2 * m_list->frameWidth());
    setFixedSize(m_field->width(), sizeHint().height());

    // Under the field (or what it stands under), or above the field where
    // the screen ends below.
    QPoint at = m_field->mapToGlobal(QPoint(0, m_field->height()));
    if (m_below)
        at.setY(std::max(at.y(), m_below->mapToGlobal(QPoint(0, m_below->height())).y()));
    if (const QScreen* screen = m_field->screen()) {
        if (at.y() + height() > screen->availableGeometry().bottom() + 1)
            at.setY(m_field->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
}

void SuggestionPopup::watchWindow()
{
    QWidget* window = m_field->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_window->installEventFilter(this);
}

void SuggestionPopup::moveSelection(int step)
{
    const int current = m_list->currentRow();
    const bool selected = current >= 0 && m_list->item(current)->isSelected();
    // Up from the first line leaves the list for the text as typed; Down
    // stops at the last line.
    const int row = std::clamp((selected ? current : -1) + step, -1, m_list->count() - 1);
    if (row < 0) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
    } else {
        m_list->setCurrentRow(row);
    }
}

void SuggestionPopup::choose(int row)
{
    const QListWidgetItem* item = m_list->item(row);
    if (!item)
        return;
    const QString code = item->data(Qt::UserRole).toString();
    hide();
    emit codeChosen(code);
}

bool SuggestionPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (!isVisible()) {
            // Down opens the list again for the text as it stands, say after
            // Escape closed it.
            if (key->key() != Qt::Key_Down)
                return false;
            suggestFor(m_field->text());
            return isVisible();
        }
        switch (key->key()) {
        case Qt::Key_Down:
            moveSelection(1);
            return true;
        case Qt::Key_Up:
            moveSelection(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const int row = m_list->currentRow();
            if (row >= 0 && m_list->item(row)->isSelected()) {
                choose(row);
                return true;
            }
            // Nothing chosen: the field runs its own search.
            hide();
            return false;
        }
        case Qt::Key_Escape:
            hide();
            return true;
        default:
            return false;
        }
    }
    if (!isVisible())
        return false;
    const QEvent::Type type = event->type();
    if (watched == m_field && (type == QEvent::FocusOut || type == QEvent::Hide))
        hide();
    else if (watched == m_window &&
             (type == QEvent::Move || type == QEvent::Hide || type == QEvent::WindowDeactivate))
        hide();
    // The window growing or shrinking, say as a message wraps, leaves the
    // field where it is: the list follows what it stands under.
    else if ((watched == m_window || watched == m_below) &&
             (type == QEvent::Resize || type == QEvent::Move))
        place();
    return false;
}

} // namespace tickora::shell
