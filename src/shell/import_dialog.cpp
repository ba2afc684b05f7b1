/*
 * Shows a prepared summary of an import and lets the user pick between replacing and adding. It
 * changes no data itself: the caller learns from the dialog's result whether to go ahead and from
 * replaces() which way. When there is nothing to import, the choices and the import button are
 * hidden, leaving the cancel button as the one action.
 */
#include "shell/import_dialog.h"

#include "shell/style.h"
#include "shell/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tickora::shell {

ImportDialog::ImportDialog(const QString& fileName, const QString& summary, bool anythingToImport,
                           QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("CSVから読み込む"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    setObjectName(QStringLiteral("formDialog"));
    wearSheet(this, "dialog");
    setFixedWidth(360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    // The width is fixed and a file name can be long, so it is shortened to fit instead of
    // widening the dialog.
    auto* heading = makeElidedLabel(fileName, QStringLiteral("dialogHeading"), this);
    layout->addWidget(heading);
    m_summary = makeLabel(summary, QStringLiteral("importSummary"), this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_replace = new QRadioButton(QStringLiteral("ファイルの内容に置き換える"), this);
    m_add = new QRadioButton(QStringLiteral("今のウォッチリストに加える"), this);
    m_replace->setToolTip(QStringLiteral("ファイルにない企業はウォッチリストから外れます"));
    m_add->setToolTip(QStringLiteral("今の企業は残ります。同じ企業はファイルにある値になります"));
    setAccessible(m_replace, m_replace->text(), m_replace->toolTip());
    setAccessible(m_add, m_add->text(), m_add->toolTip());
    // Adding is preselected because it keeps the companies already listed. The two radio buttons
    // share a parent, so checking one unchecks the other.
    m_add->setChecked(true);
    for (QRadioButton* choice : {m_replace, m_add}) {
        choice->setEnabled(anythingToImport);
        choice->setVisible(anythingToImport);
        layout->addWidget(choice);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = makeButton(QStringLiteral("やめる"), QStringLiteral("secondaryButton"), this);
    setAccessible(cancel, QStringLiteral("やめる"), QStringLiteral("何も変えずに閉じます"));
    connect(cancel, &QPushButton::clicked, this, &ImportDialog::reject);
    buttons->addWidget(cancel);
    m_import = makeButton(QStringLiteral("読み込む"), QStringLiteral("primaryButton"), this);
    setAccessible(m_import, QStringLiteral("読み込む"),
                  QStringLiteral("この内容でウォッチリストと保有を変えます"));
    m_import->setVisible(anythingToImport);
    // A hidden button must not be the default one, or Enter would be tied to an action that is not
    // on offer.
    m_import->setDefault(anythingToImport);
    connect(m_import, &QPushButton::clicked, this, &ImportDialog::accept);
    buttons->addWidget(m_import);
    layout->addLayout(buttons);
}

// Means something only after the dialog was accepted; a cancelled dialog still reports whichever
// choice was checked.
bool ImportDialog::replaces() const
{
    return m_replace->isChecked();
}

} // namespace tickora::shell
