#include "ui/common/TitleWidths.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>

namespace calvora {

namespace {

// The layout lays its rows one under the other, so that one more row of no height widens it alone.
bool StacksRows(const QLayout& layout) {
    if (qobject_cast<const QGridLayout*>(&layout) || qobject_cast<const QFormLayout*>(&layout))
        return true;
    const auto* box = qobject_cast<const QBoxLayout*>(&layout);
    return box &&
           (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
}

// The row of no height that holds the title's width, once the dialog has one.
QSpacerItem* TitleRow(const QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i)
        if (QSpacerItem* row = layout.itemAt(i)->spacerItem();
            row && row->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed &&
            row->sizeHint().height() == 0)
            return row;
    return nullptr;
}

} // namespace

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    constexpr int kIconAndButtons = 120;
    return QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons;
}

void FitTitle(QDialog& dialog) {
    const int needed = TitleBarWidth(dialog.windowTitle());
    QLayout* layout = dialog.layout();
    if (!layout || !StacksRows(*layout)) {
        if (dialog.width() < needed) {
            dialog.setMinimumWidth(qMax(needed, dialog.minimumSizeHint().width()));
            dialog.resize(needed, dialog.height());
        }
        return;
    }
    // The width is one more row of the layout: a message box sizes itself from its layout as it
    // shows, whatever width it was given, and a layout may set the dialog's minimum itself.
    QSpacerItem* row = TitleRow(*layout);
    if (!row && layout->totalMinimumSize().width() >= needed)
        return;
    const QMargins margins = layout->contentsMargins();
    const int across = needed - margins.left() - margins.right();
    if (row) {
        row->changeSize(across, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        layout->invalidate();
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        grid->addItem(new QSpacerItem(across, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(),
                      0, 1, grid->columnCount());
    } else {
        layout->addItem(new QSpacerItem(across, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    layout->activate();
    if (dialog.width() < needed)
        dialog.resize(needed, dialog.height());
}

bool TitleWidths::eventFilter(QObject* watched, QEvent* event) {
    // Before the dialog's own show handling and before it is mapped, so that it opens at its width.
    if (QDialog* dialog = dialogShown(watched, event))
        FitTitle(*dialog);
    return false;
}

} // namespace calvora
