/*
 * Builds a modal form with two lists in one layout, of which only one is visible at a time: a
 * single-choice list for picking one option, and a check list for ticking several. OK clears
 * Cancel and accepts. Any rejection, whether from the Cancel button or the close box, sets Cancel
 * again, so a form shown again after an earlier OK starts out cancelled. A double click on a
 * single-choice entry presses OK.
 */
#include "ui/editor/NodeOptionForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

NodeOptionForm::NodeOptionForm(QWidget* parent) : QDialog(parent) {
    m_nodeOptions = new QListWidget(this);
    m_nodeCheckOptions = new QListWidget(this);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_nodeOptions->setObjectName(QStringLiteral("NodeOptions"));
    m_nodeCheckOptions->setObjectName(QStringLiteral("NodeCheckOptions"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_nodeOptions);
    layout->addWidget(m_nodeCheckOptions);
    layout->addLayout(buttons);
    // The form starts in single-choice mode. A caller that wants ticks switches to the check list
    // before showing it.
    useCheckList(false);
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        Cancel = false;
        accept();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel and the close box, also on a repeated showing after an earlier OK.
    connect(this, &QDialog::rejected, this, [this] { Cancel = true; });
    // Only the single-choice list closes on a double click. Ticks in the check list still need OK.
    connect(m_nodeOptions, &QListWidget::itemDoubleClicked, m_okButton, &QPushButton::click);
}

void NodeOptionForm::useCheckList(bool checkList) {
    m_nodeCheckOptions->setVisible(checkList);
    m_nodeOptions->setVisible(!checkList);
}

void NodeOptionForm::addCheckItems(const QStringList& items) {
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, m_nodeCheckOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void NodeOptionForm::addOptions(const QStringList& items) {
    m_nodeOptions->addItems(items);
}

void NodeOptionForm::selectOption(const QString& text) {
    // Clearing first stops an earlier preset from staying chosen when no entry matches the new
    // text.
    m_nodeOptions->clearSelection();
    m_nodeOptions->setCurrentItem(nullptr);
    for (int i = 0; i < m_nodeOptions->count(); ++i) {
        if (m_nodeOptions->item(i)->text() == text) {
            m_nodeOptions->setCurrentRow(i);
            return;
        }
    }
}

QString NodeOptionForm::selectedOption() const {
    const QList<QListWidgetItem*> chosen = m_nodeOptions->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

int NodeOptionForm::SelCount() const {
    // Counts only ticked items; an empty check list gives 0.
    int count = 0;
    for (int i = 0; i < m_nodeCheckOptions->count(); ++i)
        count += Selected(i) ? 1 : 0;
    return count;
}

bool NodeOptionForm::Selected(int i) const {
    // An index outside the list gives a null item, which is read as unticked. setSelected ignores
    // such an index in the same way.
    const QListWidgetItem* item = m_nodeCheckOptions->item(i);
    return item && item->checkState() == Qt::Checked;
}

void NodeOptionForm::setSelected(int i, bool ticked) {
    if (QListWidgetItem* item = m_nodeCheckOptions->item(i))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace calvora
