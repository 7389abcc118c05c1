/*
 * Builds the editor window of a script line. It holds a toolbar of nine buttons with drop-down
 * menus, a thin progress bar, a status bar, and a splitter with the property lists beside the
 * action tree. The PropertyPanel, PropertyPickers and EditorCommands made in the constructor share
 * the line's document and view. The window passes clicks and edits to them through RunCommand and
 * draws from their state. The line's LineView drives the display: showLineView copies texts, icons
 * and enabled states on each change. Node colours are repainted at most once per kNodeRepaintMs,
 * by comparing the view's colour maps with those last shown. Unsaved changes are found by
 * comparing a fresh encoding of the script with the one kept at the last load, save or check.
 */
#include "ui/editor/ScriptWindow.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "base/Timer.h"
#include "core/MessageBox.h"
#include "runtime/LineAssembly.h"
#include "runtime/RunVariables.h"
#include "script/ScriptValidator.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "ui/common/ActionIcons.h"
#include "ui/common/CaptionWidths.h"
#include "ui/common/CommandBoundary.h"
#include "ui/common/HtmlHelp.h"
#include "ui/devices/ModemSelectForm.h"
#include "ui/editor/EditorCommands.h"
#include "ui/editor/PropertyPanel.h"
#include "ui/editor/PropertyPickers.h"
#include "ui/editor/StatusPanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace calvora {

namespace {

// A colour as the line stores it: the system's selection colours, or 0xBBGGRR.
QColor storedColour(quint32 value, const QPalette& palette) {
    // The two selection values map to the palette's highlight colours; any other value is decoded
    // as 0xBBGGRR, so 0x0000FF is red and 0xFF0000 blue.
    if (value == LineView::kSelectionBack)
        return palette.color(QPalette::Highlight);
    if (value == LineView::kSelectionText)
        return palette.color(QPalette::HighlightedText);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Paints each node in the colours the line gives its action key, with the icon of its type.
class NodeColours : public QStyledItemDelegate {
public:
    NodeColours(const LineView& view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}

protected:
    // The icon comes from the node's action type. The colours apply only when the view holds an
    // entry for the node's key; other nodes keep the default style.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString key = index.data(ActionTree::KeyRole).toString();
        const QString icon = ActionIconKey(int16_t(index.data(ActionTree::ActionTypeRole).toInt()));
        if (!icon.isEmpty()) {
            option->icon = ActionIcon(icon);
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
        if (auto back = m_view.nodeBackground.constFind(key); back != m_view.nodeBackground.cend())
            option->backgroundBrush = storedColour(*back, option->palette);
        if (auto fore = m_view.nodeForeground.constFind(key); fore != m_view.nodeForeground.cend())
            option->palette.setColor(QPalette::Text, storedColour(*fore, option->palette));
    }

private:
    const LineView& m_view;
};

QIcon dot(const QColor& colour) {
    // A 16×16 transparent picture with a 12-pixel disc inset by 2 pixels and an outline drawn
    // darker.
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
// "green"/"red". Drawn once: the line's view changes many times a call, and a new icon each time
// would put new pixmaps into Qt's pixmap cache call after call.
QIcon stateIcon(const QString& key) {
    static const QIcon green = dot(QColor(0x2e, 0x7d, 0x32));
    static const QIcon red = dot(QColor(0xc6, 0x28, 0x28));
    if (key == QLatin1String("connected") || key == QLatin1String("green"))
        return green;
    if (key == QLatin1String("disconnected") || key == QLatin1String("red"))
        return red;
    // Any other key gives an empty icon, so the picture or button shows none.
    return QIcon();
}

StatusPanel* addPanel(QStatusBar* bar, const char* key, int stretch) {
    auto* panel = new StatusPanel;
    // The object name is the key that panel() finds it by.
    panel->setObjectName(QString::fromLatin1(key));
    bar->addWidget(panel, stretch);
    return panel;
}

struct ItemDef {
    const char* caption;
    const char* key;
    // The state it shows; none for an item never disabled.
    std::optional<ToolbarKey> state = {};
};

struct ButtonDef {
    const char* key;
    const char* caption;
    std::optional<ToolbarKey> state;
    QList<ItemDef> items;
};

// The nine buttons, left to right; the insert items are added from the line's Insert menu.
const QList<ButtonDef>& buttonDefs() {
    using K = ToolbarKey;
    // The "save" button's first item repeats its key, so toolbarKeyOf finds the button first.
    // Notes and Help carry no state and are never disabled.
    static const QList<ButtonDef> defs = {
        {"save", "Save", K::Save, {{"Save", "save", K::Save}, {"Save As", "saveas"}}},
        {"mAction", "Insert", K::Insert, {}},
        {"deleteaction", "Delete", K::Delete, {}},
        {"mcopy", "Copy", K::Copy, {{"Copy to File", "mcopytofile"}}},
        {"mpaste", "Paste", K::Paste, {{"Paste from File", "mpastefromfile"}}},
        {"variables", "Variables", K::Variables, {}},
        {"connect_disconnect",
         "Not Active",
         K::LineButton,
         {{"Activate", "lconnect", K::Activate},
          {"Deactivate", "ldisconnect", K::Deactivate},
          {"Stop current call and deactivate", "lstopcall", K::StopCallAndDeactivate},
          {"Cancel Fax", "lcancelfax", K::CancelFax},
          {"Cancel Fax and Deactivate", "lcancelfaxdeactivate", K::CancelFaxAndDeactivate}}},
        {"modem", "Modem", K::Modem, {}},
        {"notes", "Notes", {}, {}},
        {"help", "Help", {}, {}},
    };
    return defs;
}

// The state a button or drop-down item of that key shows; none for those never disabled.
std::optional<ToolbarKey> toolbarKeyOf(const QString& key) {
    // The first match wins, walking each button and then its items. Unknown keys, such as the
    // insert items', give no state, so no enabled check applies to them.
    for (const ButtonDef& def : buttonDefs()) {
        if (key == QLatin1String(def.key))
            return def.state;
        for (const ItemDef& item : def.items)
            if (key == QLatin1String(item.key))
                return item.state;
    }
    return std::nullopt;
}

} // namespace

ScriptWindow::ScriptWindow(std::unique_ptr<ScriptLine> line, QWidget* parent)
    : QWidget(parent), m_line(std::move(line)) {
    setObjectName(QStringLiteral("ScriptFrm"));
    ScriptDocument& doc = document();
    // The panel is made first because the pickers and the commands both hold it.
    m_panel = new PropertyPanel(Tag(), doc, m_line->callData(), m_line->view(),
                                doc.context().calls.externalCidSource, this);
    m_pickers = new PropertyPickers(doc, *m_panel, this);
    m_commands = new EditorCommands(doc, m_line->view(), *m_panel, m_chooser, this);
    LineView& view = m_line->view();

    buildToolbar();
    m_dotBar = new QProgressBar;
    m_dotBar->setObjectName(QStringLiteral("DotBar"));
    m_dotBar->setTextVisible(false);
    m_dotBar->setMaximumHeight(8);
    m_dotBar->setValue(0);
    m_statusBar1 = new QStatusBar;
    m_statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar1->setSizeGripEnabled(false);
    m_picture = new QLabel;
    // Of one size whatever it shows, so that a new picture does not lay out the window again.
    m_picture->setFixedSize(20, 18);
    m_picture->setAlignment(Qt::AlignCenter);
    m_statusBar1->addWidget(m_picture);
    m_status = addPanel(m_statusBar1, "status", 3);
    m_callerId = addPanel(m_statusBar1, "callerid", 3);
    m_note = addPanel(m_statusBar1, "note", 2);

    m_scriptTree = new QTreeView;
    m_scriptTree->setObjectName(QStringLiteral("ScriptWindow"));
    m_scriptTree->setHeaderHidden(true);
    // Nodes are never edited in place.
    m_scriptTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_scriptTree->setModel(&doc.tree());
    m_scriptTree->setItemDelegate(new NodeColours(view, m_scriptTree));
    // The viewport is filtered for the right clicks that open the Insert menu.
    m_scriptTree->viewport()->installEventFilter(this);
    m_scriptTree->setMinimumWidth(130);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("DividerBar"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildPropertyPanel());
    splitter->addWidget(m_scriptTree);
    // Only the tree grows when the window widens; the property side keeps its width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 320});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar1);
    layout->addWidget(m_dotBar);
    layout->addWidget(m_statusBar1);
    layout->addWidget(splitter, 1);
    setMinimumHeight(200);

    // The line control calls back into this window when it needs a device chosen.
    lineControl().setDeviceChooser([this] { selectTapiPort(); });
    // The check stores the shown defaults of the actions: that is no change of the user's, so a
    // script saved before the start still counts as saved after it.
    connect(m_line.get(), &ScriptLine::scriptCheckStarted, this, [this](ScriptValidator& validator) {
        m_savedBeforeCheck = !hasUnsavedChanges();
        // These connections are made anew for each check; Qt drops them when the validator is
        // destroyed.
        connect(&validator, &ScriptValidator::showAction, this, [this](const QString& key) {
            m_panel->RedrawNodeInfo(key);
            showSelection(key);
        });
        connect(&validator, &ScriptValidator::statusText, this, [this](const QString& text) {
            m_line->view().showStatus(text, StatusKind::Other);
            m_line->view().notify();
        });
        connect(&validator, &ScriptValidator::progressChanged, this, [this](int value, int maximum) {
            // A maximum of at least 1 keeps the bar from its busy mode, which a zero maximum would
            // start.
            m_dotBar->setMaximum(qMax(1, maximum));
            m_dotBar->setValue(value);
        });
    });
    connect(m_line.get(), &ScriptLine::scriptCheckEnded, this, [this] {
        // The flag is cleared as it is read, so an end with no matching start re-baselines
        // nothing. The saved form is taken anew only when the script counted as saved at the
        // start.
        if (std::exchange(m_savedBeforeCheck, false))
            m_saved = savedForm();
    });

    connect(&view, &LineView::changed, this, &ScriptWindow::showLineView);
    connect(&m_nodeTimer, &Timer::timeout, this, &ScriptWindow::repaintChangedNodes);
    connect(m_panel, &PropertyPanel::changed, this, &ScriptWindow::showPanel);
    // A node made shows with its ancestors expanded (nodes are made one at a time, each without
    // children); the rest of the tree keeps how it is shown. Expanding it all at each node made
    // would walk the whole tree per node while a script loads.
    connect(&doc.tree(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        for (QModelIndex ancestor = parent; ancestor.isValid(); ancestor = ancestor.parent())
            m_scriptTree->expand(ancestor);
    });
    connect(&doc.tree(), &QAbstractItemModel::modelReset, m_scriptTree, &QTreeView::expandAll);
    connect(&doc.tree(), &ActionTree::selectionChanged, this, &ScriptWindow::showSelection);
    connect(m_scriptTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // m_filling is set while showSelection moves the current node, so a selection made
                // by code is not run as a node click.
                if (m_filling || !current.isValid())
                    return;
                const QString key = current.data(ActionTree::KeyRole).toString();
                // Runs through RunCommand under its name, like every other command this window
                // runs.
                RunCommand(Tag(), QStringLiteral("ScriptForm:ScriptWindow_NodeClick"),
                           [&] { m_commands->ScriptWindow_NodeClick(key); });
            });
    connect(&doc, &ScriptDocument::scriptSaved, this, [this] {
        setWindowTitle(document().Caption);
        // The new saved form is the baseline that hasUnsavedChanges compares against.
        m_saved = savedForm();
    });
    resize(620, 440);
    // The first draw, before the line sends any change.
    showLineView();
}

ScriptWindow::~ScriptWindow() {
    // The tree view goes before the document whose model it shows. Deleting it is cheaper than
    // unsetting the model, which parses each of the view's connections to drop it.
    delete m_scriptTree;
}

void ScriptWindow::buildToolbar() {
    m_toolbar1 = new QToolBar;
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar is filtered for its layout requests, which keep the window's least width (see
    // eventFilter).
    m_toolbar1->installEventFilter(this);
    for (const ButtonDef& def : buttonDefs()) {
        const QString key = QString::fromLatin1(def.key);
        QAction* action = m_toolbar1->addAction(ActionIcon(key), QString::fromLatin1(def.caption));
        action->setObjectName(key);
        // Only buttons with a state go into m_switchedActions, which showLineView enables and
        // disables.
        if (def.state)
            m_switchedActions.append({action, *def.state});
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        QMenu* menu = nullptr;
        // This button's menu is kept as m_insertMenu, which the tree's right click and the Insert
        // button pop up.
        if (key == QLatin1String("mAction")) {
            menu = m_insertMenu = new QMenu(m_toolbar1);
            for (const InsertMenuItem& item : m_line->insertMenu()) {
                // "&" is a caption's own character here, not a shortcut mark.
                QAction* insert = menu->addAction(QString(item.caption).replace(u'&', QLatin1String("&&")));
                insert->setObjectName(item.key);
                insert->setIcon(ActionIcon(ActionIconKey(item.actionType)));
                // A copy of the key is taken for the lambda, which outlives the loop's item.
                const QString itemKey = item.key;
                connect(insert, &QAction::triggered, this,
                        [this, itemKey] { Toolbar1_ButtonMenuClick(itemKey); });
            }
        } else if (!def.items.isEmpty()) {
            menu = new QMenu(m_toolbar1);
            for (const ItemDef& itemDef : def.items) {
                QAction* item = menu->addAction(QString::fromLatin1(itemDef.caption));
                const QString k = QString::fromLatin1(itemDef.key);
                item->setObjectName(k);
                if (itemDef.state)
                    m_switchedActions.append({item, *itemDef.state});
                connect(item, &QAction::triggered, this, [this, k] { Toolbar1_ButtonMenuClick(k); });
            }
        }
        if (menu) {
            action->setMenu(menu);
            // With the menu in MenuButtonPopup mode, clicking the button runs its own command and
            // only the arrow opens the menu.
            if (auto* tool = qobject_cast<QToolButton*>(m_toolbar1->widgetForAction(action)))
                tool->setPopupMode(QToolButton::MenuButtonPopup);
        }
        if (key == QLatin1String("connect_disconnect")) {
            m_connect = action;
            // The button keeps the width of its widest caption, so the toolbar does not shift as
            // the caption changes.
            HoldWidthAcrossCaptions(*m_toolbar1, *action, LineView::connectCaptions());
        }
    }
}

QWidget* ScriptWindow::buildPropertyPanel() {
    auto* infoFrame = new QWidget;
    infoFrame->setObjectName(QStringLiteral("InfoFrame"));
    infoFrame->setMinimumWidth(130);
    m_actionPropertyLabel = new QLineEdit(infoFrame);
    m_actionPropertyLabel->setObjectName(QStringLiteral("ActionPropertyLabel"));
    m_actionPropertyLabel->setReadOnly(true);
    m_lv1 = new QListWidget;
    m_lv1->setObjectName(QStringLiteral("LV1"));
    m_lv2 = new QListWidget;
    m_lv2->setObjectName(QStringLiteral("LV2"));
    // Values are edited only through editItem in LV2_Click, never by the list's own triggers.
    m_lv2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QListWidget* list : {m_lv1, m_lv2}) {
        list->setMinimumWidth(60);
        list->setUniformItemSizes(true);
    }
    // The viewport is filtered for clicks below the rows.
    m_lv2->viewport()->installEventFilter(this);
    // The ".." button lives on the value list's viewport; LV2_Click places it over the chosen row.
    m_selectButton = new QPushButton(QStringLiteral(".."), m_lv2->viewport());
    m_selectButton->setObjectName(QStringLiteral("SelectButton"));
    m_selectButton->hide();
    auto* lists = new QSplitter(Qt::Horizontal);
    lists->setObjectName(QStringLiteral("LVDivider"));
    lists->setChildrenCollapsible(false);
    lists->addWidget(m_lv1);
    lists->addWidget(m_lv2);
    lists->setSizes({150, 150});
    // The lists keep their height (3000 twips) whatever the window's: they do not grow with it.
    lists->setFixedHeight(200);
    auto* layout = new QVBoxLayout(infoFrame);
    layout->setContentsMargins(3, 3, 0, 3);
    layout->addWidget(m_actionPropertyLabel);
    layout->addWidget(lists);
    layout->addStretch(1);

    // The value list follows the caption list's current row, except while showPanel refills them.
    connect(m_lv1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0 && row < m_lv2->count())
            m_lv2->setCurrentRow(row);
    });
    connect(m_lv2, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { LV2_Click(m_lv2->row(item)); });
    connect(m_lv2, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LV2_DblClick(m_lv2->row(item)); });
    // itemChanged also fires when code sets a text, which valueEdited skips through m_filling.
    connect(m_lv2, &QListWidget::itemChanged, this, &ScriptWindow::valueEdited);
    connect(m_selectButton, &QPushButton::clicked, this, [this] {
        // The row is read at the time of the click, from the value list's current row.
        const int row = m_lv2->currentRow();
        RunCommand(Tag(), QStringLiteral("ScriptForm:SelectButton_Click"),
                   [&] { m_pickers->SelectButton_Click(row); });
    });
    return infoFrame;
}

LineControl& ScriptWindow::lineControl() {
    return LineControlOf(*m_line);
}

StatusPanel* ScriptWindow::panel(const QString& key) const {
    // Found by the object name addPanel gave it.
    return m_statusBar1->findChild<StatusPanel*>(key);
}

QAction* ScriptWindow::button(const QString& key) const {
    return m_toolbar1->findChild<QAction*>(key);
}

void ScriptWindow::scriptReady() {
    setWindowTitle(document().Caption);
    m_scriptTree->expandAll();
    // With no selected node the panel stays as it was, and only the title and the baseline are
    // set.
    const QString selected = document().tree().selectedKey();
    if (!selected.isEmpty()) {
        m_panel->RedrawNodeInfo(selected);
        showSelection(selected);
        // The node click runs only when the script is editable.
        if (m_commands->editable())
            m_commands->ScriptWindow_NodeClick(selected);
    }
    // Taken last, after anything the redraw and the node click stored, so the loaded script counts
    // as saved.
    m_saved = savedForm();
}

QByteArray ScriptWindow::savedForm() {
    QString ignored;
    ScriptFileContent content = document().FileContent();
    // The variables' values are the running call's, not a change of the script.
    ClearVariableValues(content.Variables);
    // Encoding errors are ignored; a part that fails to encode adds no bytes.
    QByteArray form = EncodeScriptFile(content, &ignored).value_or(QByteArray());
    form += EncodeSchedule(document().AnswerSchedule, &ignored).value_or(QByteArray());
    return form;
}

bool ScriptWindow::hasUnsavedChanges() {
    return savedForm() != m_saved;
}

void ScriptWindow::showLineView() {
    // The line changes its view many times a second in a call: only what changed is drawn again.
    const LineView& v = m_line->view();
    m_status->setText(v.statusText);
    m_callerId->setText(v.callerIdText);
    m_note->setText(v.noteText);
    // The picture, the icon and the caption are set only when they differ from what was last
    // shown.
    if (v.statusPicture != m_shownPicture) {
        m_shownPicture = v.statusPicture;
        m_picture->setPixmap(stateIcon(v.statusPicture).pixmap(16, 16));
    }
    if (v.connectImage != m_shownConnectImage) {
        m_shownConnectImage = v.connectImage;
        m_connect->setIcon(stateIcon(v.connectImage));
    }
    if (v.connectCaption() != m_shownConnectCaption) {
        m_shownConnectCaption = v.connectCaption();
        m_connect->setText(m_shownConnectCaption);
        // A button that is not shown yet (a window tiled before any event ran) tells its toolbar
        // nothing of its new width: the toolbar measures its buttons afresh.
        m_toolbar1->layout()->invalidate();
        keepToolbarWhole();
    }
    // Every switched button and item is enabled again from the commands on each change of the
    // view.
    for (const auto& [action, state] : std::as_const(m_switchedActions))
        action->setEnabled(m_commands->isEnabled(state));
    // The tree takes no clicks while the check walks it.
    m_scriptTree->setEnabled(v.lineState() != LineState::Checking);
    const bool coloursChanged =
        v.nodeBackground != m_shownBackground || v.nodeForeground != m_shownForeground;
    // Nothing happens when the colours match what is shown or a repaint is already waiting.
    if (!coloursChanged || m_nodeTimer.isEnabled())
        return;
    // If kNodeRepaintMs were 100 and 40 ms had passed since the last repaint, the timer would
    // start for 60 ms.
    if (Clock::nowMs() - m_nodesShownAt >= kNodeRepaintMs)
        repaintChangedNodes();
    else
        m_nodeTimer.start(int(kNodeRepaintMs - (Clock::nowMs() - m_nodesShownAt)));
}

void ScriptWindow::repaintChangedNodes() {
    // Stopping the timer lets the next colour change in showLineView schedule a repaint again.
    m_nodeTimer.setEnabled(false);
    m_nodesShownAt = Clock::nowMs();
    const LineView& v = m_line->view();
    // A key is the same only when both maps hold it with equal colours, or when neither holds it.
    const auto same = [](const QHash<QString, quint32>& a, const QHash<QString, quint32>& b,
                         const QString& key) {
        return a.contains(key) == b.contains(key) && a.value(key) == b.value(key);
    };
    // The keys of the old and the new maps are joined, so a node whose colour entry was removed is
    // repainted too.
    QSet<QString> keys;
    using Colours = const QHash<QString, quint32>*;
    for (Colours colours : {Colours(&m_shownBackground), Colours(&m_shownForeground),
                            Colours(&v.nodeBackground), Colours(&v.nodeForeground)})
        for (auto it = colours->cbegin(); it != colours->cend(); ++it)
            keys.insert(it.key());
    for (const QString& key : std::as_const(keys)) {
        if (same(v.nodeBackground, m_shownBackground, key) && same(v.nodeForeground, m_shownForeground, key))
            continue;
        // Keys no longer in the tree are skipped.
        if (const QModelIndex index = document().tree().indexOf(key); index.isValid())
            m_scriptTree->update(index);
    }
    // The maps shown are copied, and the next change is compared against these copies.
    m_shownBackground = v.nodeBackground;
    m_shownForeground = v.nodeForeground;
}

void ScriptWindow::showPanel() {
    // m_filling keeps the lists' change handlers from acting while the rows are put in.
    m_filling = true;
    m_actionPropertyLabel->setText(m_panel->ActionPropertyLabel);
    m_lv1->clear();
    m_lv2->clear();
    for (const PropertyRow& row : m_panel->rows) {
        m_lv1->addItem(row.caption);
        auto* value = new QListWidgetItem(row.value, m_lv2);
        // Picker rows are not editable in place; they are edited through the ".." button.
        if (!row.picker)
            value->setFlags(value->flags() | Qt::ItemIsEditable);
    }
    // The button belonged to a row that was rebuilt, so it is hidden until the next click.
    m_selectButton->hide();
    m_filling = false;
    // The tree is repainted because a redraw of the panel changes the colours of the old and the
    // new node.
    m_scriptTree->viewport()->update();
}

void ScriptWindow::showSelection(const QString& key) {
    m_filling = true;
    const QModelIndex index = document().tree().indexOf(key);
    if (index.isValid())
        m_scriptTree->setCurrentIndex(index);
    m_filling = false;
}

void ScriptWindow::LV2_Click(int row) {
    if (row < 0 || row >= m_lv2->count())
        return;
    m_lv1->setCurrentRow(row);
    m_lv2->setCurrentRow(row);
    // When the script is not editable, a click only selects the row.
    if (!m_commands->editable()) {
        m_selectButton->hide();
        return;
    }
    QListWidgetItem* item = m_lv2->item(row);
    // A row beyond the panel's rows reads as a default row with no picker.
    if (m_panel->rows.value(row).picker) {
        const QRect rect = m_lv2->visualItemRect(item);
        // The button is at most 24 pixels wide, set against the right edge of the row.
        const int width = qMin(24, rect.width());
        m_selectButton->setGeometry(rect.right() - width + 1, rect.top(), width, rect.height());
        m_selectButton->show();
        m_selectButton->raise();
    } else {
        m_selectButton->hide();
        m_lv2->editItem(item);
    }
}

void ScriptWindow::LV2_DblClick(int row) {
    LV2_Click(row);
    // A double click on a picker row opens its picker at once.
    if (m_commands->editable() && m_panel->rows.value(row).picker)
        m_selectButton->click();
}

void ScriptWindow::valueEdited(QListWidgetItem* item) {
    if (m_filling)
        return;
    const int row = m_lv2->row(item);
    // AfterLabelEdit may replace the text with what the row is to show.
    QString text = item->text();
    bool accepted = true;
    RunCommand(Tag(), QStringLiteral("ScriptForm:AfterLabelEdit"),
               [&] { accepted = m_panel->AfterLabelEdit(row, text); });
    m_filling = true;
    // A refused edit shows the row's last value again. m_filling keeps this setText from running
    // the edit a second time.
    item->setText(accepted ? text : m_panel->rows.value(row).value);
    m_filling = false;
    // The refusal's message took the focus from the value's editor, which is closed once this
    // returns: the focus then comes back to this list, so closing the message returns to this window,
    // not to another script window.
    if (!accepted)
        QMetaObject::invokeMethod(
            m_lv2, [list = m_lv2] { list->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void ScriptWindow::keepToolbarWhole() {
    // Never narrower than the toolbar, so that Modem and Notes do not slip into its overflow.
    setMinimumWidth(m_toolbar1->sizeHint().width());
}

bool ScriptWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_toolbar1 && event->type() == QEvent::LayoutRequest) {
        // The toolbar asks to be laid out because its layout was invalidated, so its size hint is
        // measured afresh as it is read here. Nothing here invalidates it again, which would post
        // the next request for ever: the least width may widen the window and so the toolbar,
        // whose next request finds the same width, which changes nothing.
        keepToolbarWhole();
        return QWidget::eventFilter(watched, event);
    }
    const QEvent::Type type = event->type();
    // Only mouse presses, releases and double clicks are handled below.
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_scriptTree->viewport() && mouse->button() == Qt::RightButton) {
        // The press would select the node under the mouse; the menu inserts at the selected node.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        // The menu inserts at the selected node; the node under the mouse is not selected.
        if (m_commands->isEnabled(ToolbarKey::Insert)) {
            const QPoint at = mouse->globalPosition().toPoint();
            // A set m_popupActionMenu shows the insert menu in place of the window's own popup.
            if (m_popupActionMenu)
                m_popupActionMenu(at);
            else
                m_insertMenu->popup(at);
        }
        return true;
    }
    // Only a left release on no row is caught; clicks on rows go to the list's own handlers.
    if (watched == m_lv2->viewport() && type == QEvent::MouseButtonRelease &&
        mouse->button() == Qt::LeftButton && !m_lv2->itemAt(mouse->position().toPoint())) {
        // Below the rows: the row chosen in the caption list.
        LV2_Click(m_lv1->currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptWindow::showDevice() {
    ScriptDocument& doc = document();
    // The title becomes the script's name, " on ", and the line device's address name.
    doc.Caption =
        ScriptName(doc.ScriptPath, doc.Caption) + QStringLiteral(" on ") + doc.LineDevice.AddressName;
    setWindowTitle(doc.Caption);
}

void ScriptWindow::InsertAction(int16_t actionType) {
    RunCommand(Tag(), QStringLiteral("ScriptForm:InsertAction"),
               [&] { m_commands->InsertAction(actionType); });
}

void ScriptWindow::Toolbar1_ButtonClick(const QString& key) {
    RunCommand(Tag(), QStringLiteral("ScriptForm:Toolbar1_ButtonClick"), [&] {
        // A button with a state runs only while the commands enable it.
        if (const std::optional<ToolbarKey> state = toolbarKeyOf(key);
            state && !m_commands->isEnabled(*state))
            return;
        if (key == QLatin1String("save")) {
            m_commands->Save(false);
        } else if (key == QLatin1String("mAction")) {
            QWidget* tool = m_toolbar1->widgetForAction(button(key));
            // The menu opens below the button, or at the window's top-left when the button's
            // widget is not found.
            const QPoint at = tool ? tool->mapToGlobal(QPoint(0, tool->height())) : mapToGlobal(QPoint());
            if (m_popupActionMenu)
                m_popupActionMenu(at);
            else
                m_insertMenu->popup(at);
        } else if (key == QLatin1String("variables")) {
            m_commands->Variables();
        } else if (key == QLatin1String("mcopy")) {
            m_commands->CopyToMemory();
        } else if (key == QLatin1String("mpaste")) {
            m_commands->PasteFromMemory();
        } else if (key == QLatin1String("connect_disconnect")) {
            lineControl().PressLineButton();
        } else if (key == QLatin1String("modem")) {
            lineControl().SelectTapiPort();
            showDevice();
        } else if (key == QLatin1String("deleteaction")) {
            m_commands->DeleteAction();
        } else if (key == QLatin1String("notes")) {
            m_commands->Notes();
        } else if (key == QLatin1String("help")) {
            ShowHtmlHelp(m_pickers->helpFile(), QStringLiteral("script.htm"));
        }
    });
}

void ScriptWindow::Toolbar1_ButtonMenuClick(const QString& key) {
    RunCommand(Tag(), QStringLiteral("ScriptForm:Toolbar1_ButtonMenuClick"), [&] {
        // An insert item's action type is the number after its first seven characters: "insert",
        // one more character, then the type.
        if (key.left(6) == QLatin1String("insert")) {
            m_commands->InsertAction(int16_t(ValInt(key.mid(7))));
            return;
        }
        const std::optional<ToolbarKey> state = toolbarKeyOf(key);
        // Save and Save As run before the enabled check that the other items get.
        if (key == QLatin1String("save") || key == QLatin1String("saveas")) {
            m_commands->Save(key == QLatin1String("saveas"));
        } else if (state && !m_commands->isEnabled(*state)) {
            return;
        } else if (key == QLatin1String("lconnect")) {
            lineControl().Connect_Disconnect();
        } else if (key == QLatin1String("lstopcall")) {
            lineControl().StopLine();
        } else if (key == QLatin1String("ldisconnect")) {
            lineControl().DeactivateAftercall();
        } else if (key == QLatin1String("mcopytofile")) {
            m_commands->CopyToFile();
        } else if (key == QLatin1String("mpastefromfile")) {
            m_commands->PasteFromFile();
        } else if (key == QLatin1String("lcancelfax")) {
            lineControl().CancelFax(LineControl::AfterFaxCancel::KeepRunning);
        } else if (key == QLatin1String("lcancelfaxdeactivate")) {
            lineControl().CancelFax(LineControl::AfterFaxCancel::Deactivate);
        }
    });
}

void ScriptWindow::selectTapiPort() {
    ModemSelectForm form(document().context().edition);
    form.SelectedPortIndex = document().LineDevice.AddressIndex;
    form.LoadTapiDevices();
    Prompts().exec(form);
    if (form.Cancel)
        return;
    // The form's port index is 0-based and the catalogue's is 1-based, so port 0 is catalogue
    // entry 1. No entry there changes nothing.
    if (const PortRecord* chosen = DeviceCatalogue::instance().at(int(form.SelectedPortIndex) + 1)) {
        lineControl().SetLineDevice(*chosen);
        showDevice();
    }
}

bool ScriptWindow::AskToSaveChanges() {
    if (!hasUnsavedChanges())
        return true;
    const Answer answer = MsgBox(QStringLiteral("Do you want to save the changes to ") + document().Caption +
                                     QStringLiteral("?"),
                                 Buttons::YesNoCancel, Icon::Question);
    // No closes without saving; Yes closes only when the save succeeds; Cancel keeps the window.
    return answer == Answer::No || (answer == Answer::Yes && document().SaveScript(0));
}

void ScriptWindow::closeEvent(QCloseEvent* event) {
    // The close is refused first and accepted only when every check below passes.
    event->ignore();
    RunCommand(Tag(), QStringLiteral("ScriptForm:Form_QueryUnload"), [&] {
        // Nor may the window go while the check of a start walks its script.
        if (!m_commands->editable())
            return;
        if (!AskToSaveChanges())
            return;
        // The line control has the last word, after the user has agreed on the changes.
        if (lineControl().QueryUnload())
            event->accept();
    });
}

} // namespace calvora
