#include "ui/editor/NodeOptionForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

NodeOptionForm::NodeOptionForm(QWidget* parent) : QDialog(parent) {
    NodeOptions = new QListWidget(this);
    NodeCheckOptions = new QListWidget(this);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OkButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NodeOptions);
    layout->addWidget(NodeCheckOptions);
    layout->addLayout(buttons);
    useCheckList(false);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        m_tag = QStringLiteral("ok");
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(NodeOptions, &QListWidget::itemDoubleClicked, OkButton, &QPushButton::click);
}

void NodeOptionForm::useCheckList(bool checkList) {
    NodeCheckOptions->setVisible(checkList);
    NodeOptions->setVisible(!checkList);
}

void NodeOptionForm::addCheckItems(const QStringList& items) {
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, NodeCheckOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

int NodeOptionForm::SelCount() const {
    int count = 0;
    for (int i = 0; i < NodeCheckOptions->count(); ++i)
        count += Selected(i) ? 1 : 0;
    return count;
}

bool NodeOptionForm::Selected(int i) const {
    const QListWidgetItem* item = NodeCheckOptions->item(i);
    return item && item->checkState() == Qt::Checked;
}

void NodeOptionForm::setSelected(int i, bool ticked) {
    if (QListWidgetItem* item = NodeCheckOptions->item(i))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace calvora
