#include "ui/editor/ScriptWindow.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "runtime/LineAssembly.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "ui/common/ActionIcons.h"
#include "ui/common/CommandBoundary.h"
#include "ui/devices/ModemSelectForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace calvora {

namespace {

// A colour as the line stores it: the system's selection colours, or 0xBBGGRR.
QColor storedColour(quint32 value, const QPalette& palette) {
    if (value == LineView::kSelectionBack)
        return palette.color(QPalette::Highlight);
    if (value == LineView::kSelectionText)
        return palette.color(QPalette::HighlightedText);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Paints each node in the colours the line gives its action key.
class NodeColours : public QStyledItemDelegate {
public:
    NodeColours(const LineView& view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString key = index.data(ActionTree::KeyRole).toString();
        if (auto back = m_view.nodeBackground.constFind(key); back != m_view.nodeBackground.cend())
            option->backgroundBrush = storedColour(*back, option->palette);
        if (auto fore = m_view.nodeForeground.constFind(key); fore != m_view.nodeForeground.cend())
            option->palette.setColor(QPalette::Text, storedColour(*fore, option->palette));
    }

private:
    const LineView& m_view;
};

QIcon dot(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(150));
    painter.drawEllipse(2, 2, 12, 12);
    return QIcon(pixmap);
}

// The pictures of the line's state: the button's "connected"/"disconnected", the panel's
// "green"/"red".
QIcon stateIcon(const QString& key) {
    if (key == QLatin1String("connected") || key == QLatin1String("green"))
        return dot(QColor(0x2e, 0x7d, 0x32));
    if (key == QLatin1String("disconnected") || key == QLatin1String("red"))
        return dot(QColor(0xc6, 0x28, 0x28));
    return QIcon();
}

QLabel* addPanel(QStatusBar* bar, const char* key, int stretch) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(key));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addWidget(label, stretch);
    return label;
}

} // namespace

ScriptWindow::ScriptWindow(std::unique_ptr<ScriptLine> line, QWidget* parent)
    : QWidget(parent), m_scriptTree(new QTreeView), m_toolbar1(new QToolBar), m_statusBar1(new QStatusBar),
      m_line(std::move(line)) {
    setObjectName(QStringLiteral("ScriptFrm"));
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_connect = m_toolbar1->addAction(QString());
    m_connect->setObjectName(QStringLiteral("connect_disconnect"));
    m_modem = m_toolbar1->addAction(ActionIcon(QStringLiteral("modem")), QStringLiteral("Modem"));
    m_modem->setObjectName(QStringLiteral("modem"));
    for (QAction* a : {m_connect, m_modem}) {
        const QString key = a->objectName();
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    m_picture = new QLabel;
    m_statusBar1->addWidget(m_picture);
    m_status = addPanel(m_statusBar1, "status", 3);
    m_callerId = addPanel(m_statusBar1, "callerid", 3);
    m_note = addPanel(m_statusBar1, "note", 2);

    lineControl().setDeviceChooser([this] { selectTapiPort(); });

    m_scriptTree->setObjectName(QStringLiteral("ScriptWindow"));
    m_scriptTree->setHeaderHidden(true);
    m_scriptTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scriptTree->setModel(&document().tree());
    m_scriptTree->setItemDelegate(new NodeColours(m_line->view(), m_scriptTree));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar1);
    layout->addWidget(m_statusBar1);
    layout->addWidget(m_scriptTree, 1);

    connect(&m_line->view(), &LineView::changed, this, &ScriptWindow::showLineView);
    connect(&document().tree(), &QAbstractItemModel::rowsInserted, m_scriptTree, &QTreeView::expandAll);
    connect(&document().tree(), &QAbstractItemModel::modelReset, m_scriptTree, &QTreeView::expandAll);
    connect(&document(), &ScriptDocument::scriptSaved, this, [this] {
        setWindowTitle(document().Caption);
        m_saved = savedForm();
    });
    resize(560, 420);
    showLineView();
}

ScriptWindow::~ScriptWindow() {
    // The tree view goes before the document whose model it shows.
    m_scriptTree->setModel(nullptr);
}

LineControl& ScriptWindow::lineControl() {
    return LineControlOf(*m_line);
}

QLabel* ScriptWindow::panel(const QString& key) const {
    return m_statusBar1->findChild<QLabel*>(key);
}

QAction* ScriptWindow::button(const QString& key) const {
    return m_toolbar1->findChild<QAction*>(key);
}

void ScriptWindow::scriptReady() {
    setWindowTitle(document().Caption);
    m_scriptTree->expandAll();
    m_saved = savedForm();
}

QByteArray ScriptWindow::savedForm() {
    QString ignored;
    QByteArray form = EncodeScriptFile(document().FileContent(), &ignored).value_or(QByteArray());
    form += EncodeSchedule(document().AnswerSchedule, &ignored).value_or(QByteArray());
    return form;
}

bool ScriptWindow::hasUnsavedChanges() {
    return savedForm() != m_saved;
}

void ScriptWindow::showLineView() {
    const LineView& v = m_line->view();
    m_status->setText(v.statusText);
    m_callerId->setText(v.callerIdText);
    m_note->setText(v.noteText);
    m_picture->setPixmap(stateIcon(v.statusPicture).pixmap(16, 16));
    m_connect->setText(v.connectCaption);
    m_connect->setIcon(stateIcon(v.connectImage));
    m_connect->setEnabled(v.isEnabled(QStringLiteral("connect_disconnect")));
    m_modem->setEnabled(v.isEnabled(QStringLiteral("modem")));
    m_scriptTree->viewport()->update();
}

void ScriptWindow::showDevice() {
    ScriptDocument& doc = document();
    const QString base = doc.ScriptPath.isEmpty() ? doc.Caption.section(QStringLiteral(" on "), 0, 0)
                                                  : FileNameOfPath(doc.ScriptPath);
    doc.Caption = base + QStringLiteral(" on ") + doc.LineDevice.AddressName;
    setWindowTitle(doc.Caption);
}

void ScriptWindow::Toolbar1_ButtonClick(const QString& key) {
    RunCommand(Tag(), QStringLiteral("ScriptForm:Toolbar1_ButtonClick"), [&] {
        LineView& view = m_line->view();
        if (key == QLatin1String("connect_disconnect")) {
            if (view.connectCaption == QLatin1String("Not Active")) {
                lineControl().Connect_Disconnect();
            } else if (view.connectCaption == QLatin1String("Waiting")) {
                // The pending start is cancelled: the line's retry sees the caption and gives up.
                view.connectCaption = QStringLiteral("Not Active");
                view.noteText.clear();
                view.notify();
            } else {
                lineControl().DeactivateAftercall();
            }
        } else if (key == QLatin1String("modem") && !view.lineRuns()) {
            lineControl().SelectTapiPort();
        }
    });
}

void ScriptWindow::selectTapiPort() {
    ModemSelectForm form(document().context().edition);
    form.SelectedPortIndex = document().LineDevice.AddressIndex;
    form.LoadTapiDevices();
    Prompts().exec(form);
    if (form.Cancel != 0)
        return;
    if (const PortRecord* chosen = DeviceCatalogue::instance().at(int(form.SelectedPortIndex) + 1))
        lineControl().SetLineDevice(*chosen);
    // Whoever asked for the choice (the device button or the script check), the caption follows.
    showDevice();
}

void ScriptWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    RunCommand(Tag(), QStringLiteral("ScriptForm:Form_QueryUnload"), [&] {
        if (m_line->view().lineRuns())
            return;
        if (hasUnsavedChanges()) {
            const Answer answer = MsgBox(QStringLiteral("Do you want to save the changes to ") +
                                             document().Caption + QStringLiteral("?"),
                                         Buttons::YesNoCancel, Icon::Question);
            if (answer == Answer::Cancel || (answer == Answer::Yes && !document().SaveScript(0)))
                return;
        }
        if (lineControl().QueryUnload())
            event->accept();
    });
}

} // namespace calvora
