#include "ui/common/DialogParts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

class TypedKeyFilter : public QObject {
public:
    TypedKeyFilter(const QString& allowed, QObject* parent) : QObject(parent), m_allowed(allowed) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Cut))
            return true;
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->text().isEmpty())
            return false;
        for (const QChar c : key->text())
            if (!m_allowed.contains(c))
                return true;
        return false;
    }

private:
    QString m_allowed;
};

} // namespace

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QHBoxLayout* WithButtonColumn(QWidget* main, std::initializer_list<QPushButton*> buttons) {
    auto* side = new QVBoxLayout;
    for (QPushButton* b : buttons)
        side->addWidget(b);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(main, 1);
    row->addLayout(side);
    return row;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& ok) {
    auto* okButton = NamedButton(okName, "&Ok", dialog);
    auto* cancelButton = NamedButton(cancelName, "&Cancel", dialog);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
}

void AcceptTypedKeys(QWidget* box, const QString& allowed) {
    box->installEventFilter(new TypedKeyFilter(allowed, box));
    // An editable drop-down box takes the keyboard's keys itself and hands them to its line edit
    // directly, past any filter there; keys sent to the line edit alone come in through it.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(new TypedKeyFilter(allowed, combo->lineEdit()));
}

} // namespace calvora
