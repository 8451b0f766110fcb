#include "tools/ui/list_editor_dialog.h"

#include "content/content_scope.h"
#include "content/item_lists.h"
#include "content/object_tree.h"
#include "content/path_reader.h"
#include "content/stock_reader.h"
#include "core/data_files.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/shared_state.h"
#include "core/status.h"
#include "core/text.h"
#include "core/ui/control_helpers.h"
#include "core/ui/font_choice.h"
#include "core/ui/image_lists.h"
#include "core/ui/qt_panes.h"
#include "engine/where_used_search.h"
#include "platform/file_system.h"
#include "tools/store_indicators.h"
#include "tools/ui/list_editor_questions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

namespace quenby {

namespace {

    constexpr int DESIGN_WIDTH = 792;
    constexpr int DESIGN_HEIGHT = 552;
    constexpr int LIST_TOP = 24;
    constexpr int DESIGN_LIST_HEIGHT = 312;
    constexpr int BUTTON_HEIGHT = 25;
    constexpr int FILTER_PANEL_HEIGHT = 100;

    struct FamilyTexts {
        const char* caption;
        const char* detailsName;
        const char* details;
        const char* panel;
        const char* heading;
        const char* headingText;
        const char* refreshHint;
        const char* applyHint;
        const char* selectedTag;
        const char* availableTag;
        uint32_t viewAllType;
    };

    FamilyTexts TextsOf(FilterEditor family)
    {
        switch (family) {
        case FilterEditor::Consists:
            return { "Select Consists", "Label1", "Consist Details", "ConsistFilterPnl",
                "ConsistFilterHeadingPnl", "Consist Filter", "Refresh the Available Consists List|",
                "Apply the Filter settings and search the Available Consists List|",
                "CONSISTS_SELECTED_TAG", "CONSISTS_AVAILABLE_TAG", PTYPE_CONSIST };
        case FilterEditor::Paths:
            return { "Select Paths", "PathDetailsLbl", "Path Details", "PathFilterPnl",
                "PathFilterHeadingPnl", "Path Filter", "Refresh the Available Paths List|",
                "Apply the Filter settings and search the Available Paths List|",
                "PATHS_SELECTED_TAG", "PATHS_AVAILABLE_TAG", PTYPE_PATH };
        case FilterEditor::Stock:
            break;
        }
        return { "Select Stock Items", "Label1", "Stock Item Details", "StockFilterPnl",
            "StockFilterHeadingPnl", "Stock Filter", "Refresh the Available Stock List|",
            "Apply the Filter settings and search the Available Stock List|", "STOCK_SELECTED_TAG",
            "STOCK_AVAILABLE_TAG", PTYPE_STOCK_ITEM };
    }

    RecordList<ItemSet>& CacheListOf(FilterEditor family)
    {
        switch (family) {
        case FilterEditor::Consists:
            return Program().ConsistCacheList;
        case FilterEditor::Paths:
            return Program().PathCacheList;
        case FilterEditor::Stock:
            break;
        }
        return Program().StockCacheList;
    }

    QString Q(const std::string& text) { return QString::fromStdString(text); }

    // The short hint of a "short|long" hint text.
    QString ShortHint(const std::string& hint)
    {
        const size_t bar = hint.find('|');
        return Q(bar == std::string::npos ? hint : hint.substr(0, bar));
    }

    int DotsPerInch(const QWidget* widget)
    {
        const QScreen* screen = widget->screen();
        return screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
    }

    bool HasHeading(const ObjectTreeNode* node)
    {
        return node && node->Data() && (node->Data()->PType & PTYPE_HEADING);
    }

    // Puts a label's centre over a frame's.
    void CentreOver(QLabel* label, const QFrame* frame)
    {
        label->adjustSize();
        label->move(frame->x() + frame->width() / 2 - label->width() / 2, label->y());
    }

} // namespace

// --- The Available list's model ------------------------------------------------------------------

AvailableListModel::AvailableListModel(RecordList<ItemSet>& cache, QObject* parent)
    : QAbstractListModel(parent)
    , m_cache(cache)
{
}

int AvailableListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rowMap.size());
}

QVariant AvailableListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_rowMap.size()))
        return {};
    const int at = m_rowMap[static_cast<size_t>(index.row())];
    if (at < 0 || at >= static_cast<int>(m_cache.size()) || !m_cache[static_cast<size_t>(at)])
        return {};
    const ItemSet& item = *m_cache[static_cast<size_t>(at)];
    switch (role) {
    case Qt::DisplayRole:
        return Q(Program().ViewByFileName ? item.FileName : item.Description);
    case StoreIndicatorDelegate::StoreIndRole:
        return item.StoreInd;
    default:
        return {};
    }
}

Qt::ItemFlags AvailableListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

void AvailableListModel::SetRows(std::vector<int> rowMap)
{
    beginResetModel();
    m_rowMap = std::move(rowMap);
    endResetModel();
}

void AvailableListModel::RowsChanged()
{
    if (!m_rowMap.empty())
        emit dataChanged(index(0), index(static_cast<int>(m_rowMap.size()) - 1));
}

// --- Size and layout -----------------------------------------------------------------------------

QSize ListEditorSize(QSize mainWindow, int dotsPerInch)
{
    int width = mainWindow.width() > DESIGN_WIDTH ? mainWindow.width() : DESIGN_WIDTH;
    if (dotsPerInch > 96)
        width = std::max(width, 965);
    const int height = mainWindow.height() > 600 ? mainWindow.height() - 23 : DESIGN_HEIGHT;
    return { width, height };
}

void TEditListsDlg::LayoutListEditor()
{
    const int w = width();
    const int h = height();
    const bool viewAll = m_mode == LIST_EDITOR_VIEW_ALL;
    const int p = DotsPerInch(this);
    // The filter panel and the buttons keep their distance to the bottom edge.
    const int buttonsTop = h - (DESIGN_HEIGHT - 517);
    const int filterTop = h - (DESIGN_HEIGHT - 410);
    int listHeight = DESIGN_LIST_HEIGHT + (viewAll ? 32 : 0);
    if (h > DESIGN_HEIGHT)
        listHeight = viewAll ? filterTop - 42 * p / 96 : buttonsTop - 205 * p / 96;
    m_bevel[0]->move(5, 4);
    int c = 0;
    if (viewAll) {
        c = (w - 14) / 2;
        m_bevel[0]->resize(1, listHeight + 16);
        for (QWidget* hidden : std::initializer_list<QWidget*> {
                 m_bevel[0], m_currentBox, m_currentLabel, m_currentSelected, m_ok })
            hidden->hide();
    } else {
        c = (w - 14) / 3;
        m_bevel[0]->resize(c, listHeight + 16 + LIST_TOP);
        m_currentBox->setGeometry(m_bevel[0]->x() + 8, LIST_TOP, c - 16, listHeight);
    }
    const int frameHeight = listHeight + 16 + LIST_TOP;
    m_bevel[0]->resize(m_bevel[0]->width(), frameHeight);
    m_bevel[1]->setGeometry(m_bevel[0]->x() + m_bevel[0]->width() - 1, 4, c, frameHeight);
    m_availableBox->setGeometry(m_bevel[1]->x() + 8, LIST_TOP, c - 16, listHeight);
    m_bevel[2]->setGeometry(m_bevel[1]->x() + c - 1, 4, c, frameHeight);
    m_details->setGeometry(m_bevel[2]->x() + 8, LIST_TOP, c - 16, listHeight);
    for (QLabel* label : { m_currentLabel, m_availableLabel, m_detailsLabel })
        label->move(label->x(), 8);
    CentreOver(m_currentLabel, m_bevel[0]);
    CentreOver(m_availableLabel, m_bevel[1]);
    CentreOver(m_detailsLabel, m_bevel[2]);
    const int labelsTop = LIST_TOP + listHeight + 2;
    m_currentSelected->move(m_currentSelected->x(), labelsTop);
    m_selected->move(m_selected->x(), labelsTop);
    m_addRemove->move(m_addRemove->x(), labelsTop + 18);
    m_filterPnl->setGeometry(5, filterTop, w - 10, FILTER_PANEL_HEIGHT);
    int left = 5;
    for (QPushButton* button : { m_refresh, m_listName, m_view }) {
        button->setGeometry(left, buttonsTop, 120, BUTTON_HEIGHT);
        if (button->isVisibleTo(this))
            left += 126;
    }
    m_cancel->setGeometry(w - 5 - 90, buttonsTop, 90, BUTTON_HEIGHT);
    m_ok->setGeometry(w - 5 - 90 - 96, buttonsTop, 90, BUTTON_HEIGHT);
    SetAddRemoveButton(m_addRemoveTag == 2);
}

// --- Construction --------------------------------------------------------------------------------

TEditListsDlg::TEditListsDlg(FilterEditor family, int mode, ListEditorHost& host,
    const ListEditorQuestions& questions, QWidget* owner)
    : QDialog(owner)
    , m_family(family)
    , m_mode(mode)
    , m_host(host)
    , m_questions(questions)
    , m_cache(CacheListOf(family))
{
    const FamilyTexts texts = TextsOf(family);
    setObjectName(family == FilterEditor::Consists ? QStringLiteral("EditConsistListsDlg")
            : family == FilterEditor::Paths        ? QStringLiteral("EditPathListsDlg")
                                                   : QStringLiteral("EditStockListsDlg"));
    setWindowTitle(QString::fromLatin1(texts.caption));
    resize(DESIGN_WIDTH, DESIGN_HEIGHT);
    BuildControls();
}

TEditListsDlg::~TEditListsDlg() { ReleaseLists(); }

QCheckBox* TEditListsDlg::AddCheck(const char* name, const char* caption, uint32_t tag)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", tag);
    connect(box, &QCheckBox::clicked, this, [this] { ApplyFilterBtnClick(); });
    m_checks.push_back(box);
    if (tag == PTYPE_ELECTRIC)
        m_electric = box;
    return box;
}

QComboBox* TEditListsDlg::AddTextFilter(const char* name, const std::string& label, int)
{
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setProperty("Label", Q(label));
    combo->installEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    return combo;
}

void TEditListsDlg::BuildControls()
{
    const FamilyTexts texts = TextsOf(m_family);
    m_mainPnl = new QWidget(this);
    m_mainPnl->setObjectName(QStringLiteral("MainPnl"));
    for (int i = 0; i < 3; ++i) {
        m_bevel[i] = new QFrame(m_mainPnl);
        m_bevel[i]->setObjectName(QStringLiteral("Bevel%1").arg(i));
        m_bevel[i]->setFrameShape(QFrame::Box);
        m_bevel[i]->setFrameShadow(QFrame::Sunken);
    }
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, m_mainPnl);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_currentLabel = label("CurrentListLabel", Q(Msg("CURRENT_AVAILABLE_TAG")));
    m_availableLabel = label("AvailableListLabel", Q(Msg(texts.availableTag)));
    m_detailsLabel = label(texts.detailsName, QString::fromLatin1(texts.details));
    m_currentSelected = label("CurrentSelectedLabel", {});
    m_selected = label("SelectedLabel", {});
    m_currentSelected->hide();
    m_selected->hide();

    m_currentBox = new QListWidget(m_mainPnl);
    m_currentBox->setObjectName(QStringLiteral("CurrentListBox"));
    m_currentBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_available = new AvailableListModel(m_cache, this);
    m_availableBox = new QListView(m_mainPnl);
    m_availableBox->setObjectName(QStringLiteral("AvailableListBox"));
    m_availableBox->setModel(m_available);
    m_availableBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_availableBox->setUniformItemSizes(true);
    m_availableBox->setItemDelegate(new StoreIndicatorDelegate(m_availableBox));
    for (QAbstractItemView* box :
        std::initializer_list<QAbstractItemView*> { m_currentBox, m_availableBox }) {
        box->setDragEnabled(true);
        box->setDragDropMode(QAbstractItemView::DragDrop);
        box->setDefaultDropAction(Qt::CopyAction);
        box->viewport()->setAcceptDrops(true);
        box->viewport()->installEventFilter(this);
        box->installEventFilter(this);
        box->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(m_currentBox, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_currentBox->hasFocus() || m_popupComponent == m_currentBox)
            CurrentListBoxClick();
    });
    connect(m_availableBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_availableBox->hasFocus() || m_popupComponent == m_availableBox)
            AvailableListBoxClick();
    });

    m_details = new QTextEdit(m_mainPnl);
    m_details->setObjectName(QStringLiteral("Details"));
    m_details->setReadOnly(true);
    m_details->setFrameShape(QFrame::NoFrame);
    m_details->setLineWrapMode(QTextEdit::NoWrap);
    m_details->setTabChangesFocus(true);
    m_details->setFont(QFont(QStringLiteral("MS Sans Serif")));
    QPalette palette = m_details->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    m_details->setPalette(palette);
    m_details->setContextMenuPolicy(Qt::CustomContextMenu);
    m_detailsPane = std::make_unique<QtTextPane>(m_details);

    const auto button = [this](const char* name, const QString& caption, const std::string& hint) {
        auto* b = new QPushButton(caption, m_mainPnl);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(ShortHint(hint));
        b->setAutoDefault(false);
        return b;
    };
    m_addRemove = button("AddRemoveBtn", {}, "");
    m_addRemove->setEnabled(false);
    m_refresh = button("RefreshBtn", QStringLiteral("Refresh List"), texts.refreshHint);
    m_listName = button("ListNameBtn", {}, "");
    m_view = button("ViewBtn", {}, "");
    m_ok = button(
        "OKBtn", QStringLiteral("OK"), "Update the changes you have made to the Current List|");
    m_ok->setEnabled(false);
    m_cancel = button("CancelBtn", QStringLiteral("Cancel"),
        "Cancel any changes you have made to the Current list|");
    connect(m_addRemove, &QPushButton::clicked, this, [this] { AddRemoveBtnClick(); });
    connect(m_refresh, &QPushButton::clicked, this, [this] { RefreshBtnClick(); });
    connect(m_listName, &QPushButton::clicked, this, [this] { ListNameBtnClick(); });
    connect(m_view, &QPushButton::clicked, this, [this] {
        RunListEditorAction(
            m_family == FilterEditor::Stock ? IMMEDIATE_VIEW_STOCK : IMMEDIATE_VIEW_CONSIST);
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });

    // The filter panel: its heading, the text filters, the check boxes, Driveable and Status.
    m_filterPnl = new QFrame(m_mainPnl);
    m_filterPnl->setObjectName(QString::fromLatin1(texts.panel));
    static_cast<QFrame*>(m_filterPnl)->setFrameShape(QFrame::Panel);
    static_cast<QFrame*>(m_filterPnl)->setFrameShadow(QFrame::Raised);
    auto* grid = new QGridLayout(m_filterPnl);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    auto* heading = new QWidget;
    heading->setObjectName(QString::fromLatin1(texts.heading));
    heading->setAutoFillBackground(true);
    QPalette headingColours = heading->palette();
    headingColours.setColor(QPalette::Window, headingColours.color(QPalette::Highlight));
    headingColours.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(headingColours);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(2, 0, 2, 0);
    m_filterIcon = new QLabel;
    m_filterIcon->setObjectName(QStringLiteral("FilterIconImage"));
    m_filterIcon->setFixedSize(16, 16);
    m_filterIcon->setScaledContents(true);
    auto* headingText = new QLabel(QString::fromLatin1(texts.headingText));
    QFont bold = headingText->font();
    bold.setBold(true);
    headingText->setFont(bold);
    headingRow->addWidget(m_filterIcon);
    headingRow->addWidget(headingText, 1);
    grid->addWidget(heading, 0, 0, 1, 8);

    switch (m_family) {
    case FilterEditor::Consists:
        m_textFilters = { AddTextFilter("ConsistNameFilterCmbx", "Consist Name", 0),
            AddTextFilter("EngineNameFilterCmbx", "Locomotive Name", 1),
            AddTextFilter("UsedInRouteFilterCmbx", "Used in Route", 2),
            AddTextFilter("LotNumberFilterCmbx", "Lot Number", 3) };
        m_usedInRoute = m_textFilters[2];
        break;
    case FilterEditor::Stock:
        m_textFilters = { AddTextFilter("StockNameFilterCmbx", "Stock Name", 0),
            AddTextFilter("UsedInRouteFilterCmbx", "Used in Route", 1),
            AddTextFilter("LotNumberFilterCmbx", "Lot Number", 2) };
        m_usedInRoute = m_textFilters[1];
        break;
    case FilterEditor::Paths:
        m_textFilters = { AddTextFilter("PathToFilterCmbx", "To", 0),
            AddTextFilter("PathFromFilterCmbx", "From", 1),
            AddTextFilter("PathNameFilterCmbx", "Path Name", 2) };
        break;
    }
    if (m_usedInRoute) {
        connect(m_usedInRoute, qOverload<int>(&QComboBox::activated), this,
            [this] { UsedInRouteSelected(); });
    }
    int column = 0;
    for (QComboBox* combo : m_textFilters) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(new QLabel(combo->property("Label").toString()));
        cell->addWidget(combo);
        grid->addLayout(cell, 1, column++, 1, 1);
    }

    m_driveable = new QComboBox;
    m_driveable->setObjectName(QStringLiteral("DriveableCmbx"));
    m_driveable->addItems({ QString(QChar(0x2713)), QString(QChar(0x2717)), QStringLiteral(" ") });
    m_driveable->setProperty("Tag", PTYPE_DRIVEABLE);
    m_driveable->setMinimumWidth(48);
    m_storeInd = new QComboBox;
    m_storeInd->setObjectName(QStringLiteral("StoreIndCmbx"));
    connect(m_driveable, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            ApplyFilterBtnClick();
    });
    connect(m_storeInd, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            ApplyFilterBtnClick();
    });
    auto* typeBox = new QHBoxLayout;
    auto* powerBox = new QHBoxLayout;
    if (m_family == FilterEditor::Consists) {
        typeBox->addWidget(new QLabel(QStringLiteral("Type of Consist:")));
        typeBox->addWidget(AddCheck("EngineCbx", "Light Engine", PTYPE_ENGINE));
        typeBox->addWidget(AddCheck("CarriageCbx", "Passenger", PTYPE_CARRIAGE));
        typeBox->addWidget(AddCheck("FreightCbx", "Freight", PTYPE_FREIGHT));
    } else if (m_family == FilterEditor::Stock) {
        typeBox->addWidget(new QLabel(QStringLiteral("Type of Stock:")));
        typeBox->addWidget(AddCheck("EngineCbx", "Engines", PTYPE_ENGINE));
        typeBox->addWidget(AddCheck("TenderCbx", "Tenders", PTYPE_TENDER));
        typeBox->addWidget(AddCheck("CarriageCbx", "Carriages", PTYPE_CARRIAGE));
        typeBox->addWidget(AddCheck("FreightCbx", "Freight", PTYPE_FREIGHT));
    } else {
        typeBox->addWidget(new QLabel(QStringLiteral("Type of Path:")));
    }
    if (m_family != FilterEditor::Paths) {
        powerBox->addWidget(new QLabel(QStringLiteral("Type of Motive Power:")));
        powerBox->addWidget(AddCheck("DieselCbx", "Diesel", PTYPE_DIESEL));
        powerBox->addWidget(AddCheck("ElectricCbx", "Electric", PTYPE_ELECTRIC));
        powerBox->addWidget(AddCheck("SteamCbx", "Steam", PTYPE_STEAM));
    }
    typeBox->addWidget(new QLabel(QStringLiteral("Driveable")));
    typeBox->addWidget(m_driveable);
    typeBox->addStretch(1);
    powerBox->addWidget(new QLabel(QStringLiteral("Status")));
    powerBox->addWidget(m_storeInd);
    powerBox->addStretch(1);
    grid->addLayout(typeBox, 2, 0, 1, 5);
    grid->addLayout(powerBox, 3, 0, 1, 5);

    m_newLotsPnl = new QFrame;
    m_newLotsPnl->setObjectName(QStringLiteral("NewLotsPnl"));
    m_newLotsPnl->setAutoFillBackground(true);
    auto* lots = new QVBoxLayout(m_newLotsPnl);
    lots->setContentsMargins(2, 0, 2, 0);
    lots->setSpacing(0);
    m_newItemsLbl = new QLabel;
    m_newItemsLbl->setObjectName(m_family == FilterEditor::Stock
            ? QStringLiteral("NewStockItemsLbl")
            : QStringLiteral("NewConsistsLbl"));
    QPalette green = m_newItemsLbl->palette();
    green.setColor(QPalette::WindowText, QColor(0, 0x80, 0));
    m_newItemsLbl->setPalette(green);
    m_newItemsLbl->setFont(bold);
    m_newLotsNumberLbl = new QLabel;
    m_newLotsNumberLbl->setObjectName(QStringLiteral("NewLotsNumberLbl"));
    lots->addWidget(m_newItemsLbl);
    lots->addWidget(m_newLotsNumberLbl);
    m_newItemsLbl->hide();
    m_newLotsNumberLbl->hide();
    grid->addWidget(m_newLotsPnl, 2, 5, 2, 2);
    m_applyFilter = new QPushButton(QStringLiteral("Apply Filter"));
    m_applyFilter->setObjectName(QStringLiteral("ApplyFilterBtn"));
    m_applyFilter->setToolTip(ShortHint(texts.applyHint));
    m_applyFilter->setAutoDefault(false);
    connect(m_applyFilter, &QPushButton::clicked, this, [this] { ApplyFilterBtnClick(); });
    grid->addWidget(m_applyFilter, 2, 7, 2, 1);

    // The popup of the list boxes and Details.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("ListEditorPopupMenu"));
    const auto item = [this](const char* name) {
        QAction* action = m_popup->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m_sviewItem = item("SVIEWPopupMnu");
    m_unstoreItem = item("ImmediateUnstorePopupMnu");
    m_editItem = item("ImmediateEditPopupMnu");
    m_conBuilderItem = item("LoadInCBPopupMnu");
    m_lotItem = item("EditLotNumberPopupMnu");
    m_copyItem = item("CopyPopupMnu");
    m_saveItem = item("SaveTxtPopupMnu");
    m_printItem = item("PrintTxtPopupMnu");
    m_findItem = item("FindPopupMnu");
    m_findNextItem = item("FindNextPopupMnu");
    m_whereUsedItem = item("WhereUsedPopupMnu");
    connect(m_sviewItem, &QAction::triggered, this, [this] {
        RunListEditorAction(
            m_family == FilterEditor::Stock ? IMMEDIATE_VIEW_STOCK : IMMEDIATE_VIEW_CONSIST);
    });
    connect(m_unstoreItem, &QAction::triggered, this,
        [this] { RunListEditorAction(IMMEDIATE_UNSTORE); });
    connect(m_editItem, &QAction::triggered, this, [this] { RunListEditorAction(IMMEDIATE_EDIT); });
    connect(m_conBuilderItem, &QAction::triggered, this,
        [this] { RunListEditorAction(IMMEDIATE_CONBUILDER); });
    connect(m_lotItem, &QAction::triggered, this, [this] { EditLotNumberPopupMnuClick(); });
    connect(m_whereUsedItem, &QAction::triggered, this, [this] { WhereUsedPopupMnuClick(); });
    connect(m_copyItem, &QAction::triggered, this, [this] {
        if (m_popupComponent == m_availableBox) {
            QStringList rows;
            for (const QModelIndex& index : m_availableBox->selectionModel()->selectedRows())
                rows << index.data().toString();
            QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')));
        } else {
            CopyControlText(m_popupComponent);
        }
    });
    connect(m_saveItem, &QAction::triggered, this,
        [this] { m_host.SaveControlText(m_popupComponent); });
    connect(m_printItem, &QAction::triggered, this,
        [this] { m_host.PrintControlText(m_popupComponent); });
    connect(m_findItem, &QAction::triggered, this,
        [this] { m_host.FindInControl(m_popupComponent, false); });
    connect(m_findNextItem, &QAction::triggered, this,
        [this] { m_host.FindInControl(m_popupComponent, true); });
    for (QWidget* control :
        std::initializer_list<QWidget*> { m_currentBox, m_availableBox, m_details }) {
        connect(
            control, &QWidget::customContextMenuRequested, this, [this, control](const QPoint& at) {
                if (Busy())
                    return;
                ListEditorPopupMenuPopup(control);
                if (!m_popup->actions().empty())
                    m_popup->popup(control->mapToGlobal(at));
            });
    }
}

// --- Set-up and release --------------------------------------------------------------------------

void TEditListsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown)
        FormShow();
}

ObjectTreeNode* TEditListsDlg::ListNode() const
{
    ObjectTreeNode* node = m_host.SelectedNode();
    if (m_mode == LIST_EDITOR_VIEW_ALL || !node)
        return node;
    return HasHeading(node) ? node : node->Parent();
}

void TEditListsDlg::FormShow()
{
    m_shown = true;
    const FamilyTexts texts = TextsOf(m_family);
    QWidget* window = m_host.Window();
    if (window)
        resize(ListEditorSize(window->size(), DotsPerInch(this)));
    if (DotsPerInch(this) > 96)
        setMinimumWidth(965);
    m_mainPnl->setGeometry(rect());
    const bool withCurrent = m_mode != LIST_EDITOR_VIEW_ALL;
    m_addRemove->setVisible(withCurrent);
    m_listName->setVisible(withCurrent);
    if (!withCurrent) {
        m_cancel->setToolTip({});
        m_cancel->setText(m_ok->text());
    }
    ClearReport(m_host.InformationPane());

    m_listName->setText(Q(Msg("LIST_NAME_EDIT_CAPTION")));
    m_listName->setToolTip(ShortHint(Msg("LIST_NAME_EDIT_HINT")));
    const bool stock = m_family == FilterEditor::Stock;
    m_sviewItem->setText(Q(m_host.MenuCaption(stock ? "SVIEWMnu1" : "SVIEWMnu")));
    m_view->setVisible(m_family != FilterEditor::Paths && m_host.ViewerAvailable(stock));
    m_view->setText(Q(Msg("SHOW_SELECTED_ITEM_TAG")));
    m_view->setToolTip(MenuHintToButtonHint(Q(m_host.MenuHint(stock ? "SVIEWMnu1" : "SVIEWMnu"))));
    const struct {
        QAction* item;
        const char* caption;
        const char* hint;
    } own[] = { { m_unstoreItem, "LISTEDIT_POPUP_IMMEDIATE_UNSTORE_CAPTION",
                    "LISTEDIT_POPUP_IMMEDIATE_UNSTORE_HINT" },
        { m_editItem, "LISTEDIT_POPUP_IMMEDIATE_EDIT_CAPTION",
            "LISTEDIT_POPUP_IMMEDIATE_EDIT_HINT" },
        { m_conBuilderItem, "LISTEDIT_POPUP_LOAD_CB_CAPTION", "LISTEDIT_POPUP_LOAD_CB_HINT" },
        { m_lotItem, "LISTEDIT_POPUP_EDIT_LOT_CAPTION", "LISTEDIT_POPUP_EDIT_LOT_HINT" } };
    for (const auto& entry : own) {
        entry.item->setText(Q(Msg(entry.caption)));
        entry.item->setStatusTip(Q(Msg(entry.hint)));
    }
    const struct {
        QAction* item;
        const char* name;
    } borrowed[] = { { m_copyItem, "CopyMnu" }, { m_saveItem, "SaveTxtMnu" },
        { m_printItem, "Print1" }, { m_findItem, "FindMnu" }, { m_findNextItem, "FindNextMnu" },
        { m_whereUsedItem, "WhereUsedMnu" } };
    for (const auto& entry : borrowed) {
        entry.item->setText(Q(m_host.MenuCaption(entry.name)));
        entry.item->setStatusTip(Q(m_host.MenuHint(entry.name)));
    }

    ApplySavedFonts(this);
    ShownFont highlight = LoadShownFont("ListHighlight", true);
    HighlightFont font { highlight.font, highlight.colour };
    static_cast<StoreIndicatorDelegate*>(m_availableBox->itemDelegate())->SetHighlightFont(&font);
    m_storeInd->blockSignals(true);
    m_storeInd->clear();
    std::string items = GetStoreIndFilterItems();
    if (!items.empty() && items.back() == '\n')
        items.pop_back();
    for (const std::string& line : SplitText(items, '\n'))
        m_storeInd->addItem(Q(line));
    m_storeInd->blockSignals(false);
    m_firstFill = true;
    m_routeFilterChosen = false;

    // The hints of the filter controls.
    const auto hint
        = [](QWidget* control, const std::string& text) { control->setToolTip(ShortHint(text)); };
    if (m_family == FilterEditor::Consists) {
        hint(m_textFilters[0], Msg("CONSIST_NAME_FILTER_HINT") + " " + Msg("NAME_FILTER_HINT2"));
        hint(m_textFilters[1], Msg("ENGINE_NAME_FILTER_HINT") + Msg("NAME_FILTER_HINT2"));
        hint(m_textFilters[2], Msg("USED_IN_ROUTE_FILTER_HINT"));
        hint(m_textFilters[3], Msg("LOT_NUMBER_FILTER_HINT") + Msg("NAME_FILTER_HINT2"));
    } else if (m_family == FilterEditor::Stock) {
        hint(m_textFilters[0], Msg("STOCK_NAME_FILTER_HINT") + Msg("NAME_FILTER_HINT2"));
        hint(m_textFilters[1], Msg("USED_IN_ROUTE_FILTER_HINT"));
        hint(m_textFilters[2], Msg("LOT_NUMBER_FILTER_HINT") + Msg("NAME_FILTER_HINT2"));
    } else {
        hint(m_textFilters[0], Msg("PATH_TO_FILTER_HINT") + " " + Msg("NAME_FILTER_HINT2"));
        hint(m_textFilters[1], Msg("PATH_FROM_FILTER_HINT") + " " + Msg("NAME_FILTER_HINT2"));
    }
    hint(m_storeInd, Msg("STOREIND_FILTER_HINT"));
    for (QCheckBox* box : m_checks) {
        const uint32_t tag = box->property("Tag").toUInt();
        hint(box,
            Msg(tag & FILTER_POWER_BITS
                    ? (m_family == FilterEditor::Consists ? "CONSIST_POWER_FILTER_HINT"
                                                          : "POWER_FILTER_HINT")
                    : (m_family == FilterEditor::Consists ? "CONSIST_FILTER_HINT"
                                                          : "STOCK_FILTER_HINT")));
    }

    // The list being edited.
    ObjectTreeNode* listNode = ListNode();
    if (m_mode == LIST_EDITOR_VIEW_ALL) {
        m_listType = texts.viewAllType;
        if (m_family == FilterEditor::Paths) {
            // The route of the selected node.
            while (listNode && listNode->Data() && listNode->Data()->PLevel > 1)
                listNode = listNode->Parent();
            if (listNode)
                m_host.SelectNode(listNode);
        }
        m_info.ListType = m_listType;
    } else if (listNode && listNode->Data()) {
        const uint32_t mask = m_family == FilterEditor::Paths ? 0x3000000u : 0x68u;
        m_listType = listNode->Data()->PType & mask;
        FillRouteListsInfo(*listNode->Data(), m_info, m_listType);
        AccessRouteList(ProgramCollection(), m_info, ROUTE_LIST_OPEN | ROUTE_LIST_READ);
        MessageBoxService& box = *Program().MessageBox;
        if (m_mode == LIST_EDITOR_NEW)
            NameNewList(ProgramCollection(), m_info, box);
        ContentScope scope { ProgramCollection(), Program().Lots };
        QtMissingEntryQuestion ownMissing(this);
        MissingEntryQuestion& missing
            = m_questions.missingEntries ? *m_questions.missingEntries : ownMissing;
        if (LoadCurrentList(scope, listNode, m_current, m_listType, m_mode, missing, box))
            m_ok->setEnabled(true);
        FillCurrentListBox();
    }
    if (m_family == FilterEditor::Paths) {
        // The route whose paths are shown: the list's owner, or the selected route.
        ObjectTreeNode* route = m_mode == LIST_EDITOR_VIEW_ALL
            ? listNode
            : (listNode ? GetListOwnerNode(listNode) : nullptr);
        if (route && route->Data()) {
            m_routeFolder = route->Data()->Folder;
            m_pathRouteState = route->Data()->StoreInd;
        }
    }
    setWindowTitle(Q(MakeListEditorCaption(m_mode, listNode, m_info)));

    const SavedFilters saved = ReadSavedFilters(m_family);
    m_driveable->blockSignals(true);
    m_driveable->setCurrentIndex(saved.Include & PTYPE_DRIVEABLE ? 0
            : saved.Exclude & PTYPE_DRIVEABLE                    ? 1
                                                                 : 2);
    m_driveable->blockSignals(false);
    m_storeInd->blockSignals(true);
    m_storeInd->setCurrentIndex(saved.StoreInd < m_storeInd->count() ? saved.StoreInd : -1);
    m_storeInd->blockSignals(false);
    const bool maintenanceIcon = m_listType == PTYPE_MAINTENANCE_CONSIST
        || m_listType == PTYPE_MAINTENANCE_STOCK || m_listType == PTYPE_MAINTENANCE_PATH
        || (m_mode == LIST_EDITOR_VIEW_ALL && m_host.MaintenanceTabShown());
    const int icon = m_family == FilterEditor::Consists ? (maintenanceIcon ? 6 : 5)
        : m_family == FilterEditor::Paths               ? (maintenanceIcon ? 10 : 9)
                                                        : (maintenanceIcon ? 8 : 7);
    if (FixedDefs* defs = FixedDefsForm())
        m_filterIcon->setPixmap(defs->StateImageList.Icon(icon).pixmap(16, 16));
    for (QCheckBox* box : m_checks)
        box->setChecked(saved.Include & box->property("Tag").toUInt());
    if (m_family != FilterEditor::Paths)
        m_routeNodes = m_host.RouteNodes();

    LayoutListEditor();
    FillAvailableList(m_family == FilterEditor::Paths);
    m_firstFill = false;
    if (window)
        CenterFormOver(this, window);
    // The Available column is the active one after a fill.
    m_availableBox->setFocus(Qt::OtherFocusReason);
    m_ready = true;
}

void TEditListsDlg::ReleaseLists()
{
    if (m_released)
        return;
    m_released = true;
    m_current.clear();
    m_available->Clear();
    m_host.ForgetPendingInformation();
    m_routeNodes.clear();
    static_cast<StoreIndicatorDelegate*>(m_availableBox->itemDelegate())->SetHighlightFont(nullptr);
}

void TEditListsDlg::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

void TEditListsDlg::done(int result)
{
    QDialog::done(result);
    ReleaseLists();
}

void TEditListsDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_mainPnl->setGeometry(rect());
    if (m_shown)
        LayoutListEditor();
}

bool TEditListsDlg::Busy() const { return Program().BusyMode; }

void TEditListsDlg::SetListEditorBusy(bool busy)
{
    if (busy)
        m_busy.emplace();
    else
        m_busy.reset();
    m_mainPnl->setEnabled(!busy);
}

std::string TEditListsDlg::RowText(const ItemSet& item) const
{
    return Program().ViewByFileName ? item.FileName : item.Description;
}

void TEditListsDlg::FillCurrentListBox()
{
    m_currentBox->clear();
    for (const auto& entry : m_current)
        m_currentBox->addItem(Q(RowText(*entry)));
}

// --- The fill
// --------------------------------------------------------------------------------------

FilterControls TEditListsDlg::ReadControls() const
{
    FilterControls controls;
    for (const QCheckBox* box : m_checks)
        if (box->isChecked())
            controls.CheckedBits |= box->property("Tag").toUInt();
    controls.Driveable = m_driveable->currentIndex() < 0 ? 2 : m_driveable->currentIndex();
    controls.StoreInd = m_storeInd->currentIndex();
    for (const QComboBox* combo : m_textFilters)
        controls.Texts.push_back(combo->currentText().toStdString());
    return controls;
}

void TEditListsDlg::FillAvailableList(bool rebuild)
{
    const bool hourglass = QApplication::overrideCursor() == nullptr;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_available->Clear();
    ProgramState& state = Program();
    ContentScope scope { ProgramCollection(), state.Lots };
    MessageBoxService& box = *state.MessageBox;
    if (rebuild) {
        m_cache.clear();
        if (m_family == FilterEditor::Paths) {
            StringList keep;
            keep.SetSorted(true);
            ListRouteFilesByType(scope.Roots, PTYPE_PATH, keep, state.MstsFolder);
            ListRouteFilesByType(scope.Roots, PTYPE_PATH, keep, state.StoreFolder);
            RemoveStaleCacheSections(scope.Roots, keep, PATH_CACHE_FILE);
        }
    }
    if (m_cache.empty()) {
        SetListEditorBusy(true);
        StringList errors;
        errors.SetSorted(true);
        switch (m_family) {
        case FilterEditor::Consists:
            if (!FileExists(state.StoreFolder + "\\QBDATA\\" + STOCK_CACHE_FILE)) {
                PushStatusText("CONSSTK");
                state.StockMoved = true;
                BuildAllStockItems(scope, state.StockCacheList, false, &errors);
                PopStatusText();
            }
            PushStatusText("CONS");
            state.ConsistsMoved = true;
            BuildAllConsistItems(scope, m_cache, false, &errors);
            break;
        case FilterEditor::Stock:
            PushStatusText("MTSTK");
            state.StockMoved = true;
            BuildAllStockItems(scope, m_cache, false, &errors);
            break;
        case FilterEditor::Paths:
            state.PathsMoved = true;
            if (!m_routeFolder.empty())
                BuildRoutePathItems(scope, m_cache, m_routeFolder, false, &errors);
            break;
        }
        if (!errors.Empty() && !ReadSettingBool("Suppress Where Used Analysis")) {
            TextPane* pane = m_host.InformationPane();
            WriteMemoHeading(Msg("TREE_HEADING_ERROR_ANALYSIS"), pane);
            if (WhereUsedSearch* search = m_host.WhereUsed())
                search->ReportWhereUsed(pane, errors, 0);
        }
        SetListEditorBusy(false);
    }
    const uint32_t kind = m_family == FilterEditor::Consists ? PTYPE_CONSIST
        : m_family == FilterEditor::Paths                    ? PTYPE_PATH
                                                             : PTYPE_STOCK_ITEM;
    const bool moved = m_family == FilterEditor::Consists ? state.ConsistsMoved
        : m_family == FilterEditor::Paths                 ? state.PathsMoved
                                                          : state.StockMoved;
    if (moved || state.ErrorsChanged)
        UpdateStoreIndicators(scope.Roots, state, m_cache, kind, state.ErrorItemList, box);

    // Forced filters of explore-mode lists.
    ObjectTreeNode* listNode = m_mode == LIST_EDITOR_VIEW_ALL ? nullptr : ListNode();
    ObjectTreeNode* owner = listNode ? GetListOwnerNode(listNode) : nullptr;
    const ForcedFilters forced
        = GetForcedFilters(m_family, m_listType, m_mode, owner ? owner->Data() : nullptr);
    m_driveable->blockSignals(true);
    if (forced.DriveableForced) {
        m_driveable->setCurrentIndex(0);
        m_driveable->setEnabled(false);
    } else {
        m_driveable->setEnabled(true);
    }
    m_driveable->blockSignals(false);
    if (m_electric) {
        m_electric->setEnabled(forced.ElectricAllowed);
        if (!forced.ElectricAllowed)
            m_electric->setChecked(false);
    }
    const FilterControls controls = ReadControls();
    const FilterSets sets = BuildFilterSets(controls);
    if (!m_firstFill) {
        const FilterSets saved
            = SavedFilterSets(m_family, m_listType, sets, forced, ReadSavedFilters(m_family));
        SaveFilters(m_family, saved, controls);
    }
    const ItemFilter filter = MakeItemFilter(
        m_family, m_listType, forced, controls, state.ViewByFileName, m_routeFolder);
    if (m_routeFilterChosen && m_family != FilterEditor::Paths) {
        const std::string routeText
            = Trim(controls.Texts[m_family == FilterEditor::Consists ? 2 : 1]);
        MarkUsedInRoute(
            scope, m_cache, m_routeNodes, routeText, m_family == FilterEditor::Consists);
    }
    AvailableRows rows = FillAvailableRows(m_cache, filter);
    m_routePathCount = rows.Counted;
    RefillCombos(filter, controls, rows);
    m_available->SetRows(std::move(rows.RowMap));
    if (hourglass)
        QApplication::restoreOverrideCursor();
    PopStatusText();

    const NewLotsPanel lots = GetNewLotsPanel(m_family, state.Lots);
    QPalette palette = m_newLotsPnl->palette();
    palette.setColor(QPalette::Window,
        lots.Shown ? QColor(0xFF, 0xFF, 0xE1) : QApplication::palette().color(QPalette::Button));
    m_newLotsPnl->setPalette(palette);
    if (m_family != FilterEditor::Paths) {
        m_newItemsLbl->setText(Q(lots.NewLabel));
        m_newLotsNumberLbl->setText(Q(lots.NumberLabel));
        m_newItemsLbl->setVisible(lots.Shown);
        m_newLotsNumberLbl->setVisible(lots.Shown);
    }
    CurrentListBoxEnter();
    AvailableListBoxEnter();
    m_routeFilterChosen = false;
}

void TEditListsDlg::RefillCombos(
    const ItemFilter& filter, const FilterControls& controls, const AvailableRows& rows)
{
    const std::vector<std::string> histories = FilterHistoryKeys(m_family);
    const auto refill = [&](size_t at, bool withBlank, bool maskMade, const std::string* text,
                            const std::vector<std::string>& extras) {
        QComboBox* combo = m_textFilters[at];
        const FilterCombo made = RefillFilterCombo(histories[at], withBlank, maskMade);
        combo->blockSignals(true);
        combo->clear();
        // One insertion for all rows: a combo told of each row alone takes a while for
        // thousands of lot numbers.
        QStringList rows;
        rows.reserve(static_cast<qsizetype>(made.Items.size() + extras.size()));
        for (const std::string& item : made.Items)
            rows << Q(item);
        for (const std::string& extra : extras)
            rows << Q(extra);
        combo->addItems(rows);
        combo->setCurrentIndex(-1);
        combo->setEditText(Q(text ? *text : made.Text));
        combo->blockSignals(false);
    };
    const std::vector<std::string> none;
    std::vector<std::string> routes;
    if (m_usedInRoute) {
        routes.push_back(Msg("MSTS_DEFAULT_ROUTES"));
        for (const ObjectTreeNode* route : m_routeNodes)
            if (route && route->Data())
                routes.push_back(route->Data()->Description);
    }
    switch (m_family) {
    case FilterEditor::Consists: {
        const std::string route = Trim(controls.Texts[2]);
        refill(1, true, filter.Extra1Mask != nullptr, nullptr, rows.Extra1.Items());
        refill(2, true, false, &route, routes);
        refill(0, false, filter.NameMask != nullptr, nullptr, none);
        refill(3, true, filter.Extra2Mask != nullptr, nullptr, rows.Extra2.Items());
        break;
    }
    case FilterEditor::Stock: {
        const std::string route = Trim(controls.Texts[1]);
        refill(1, true, false, &route, routes);
        refill(0, false, filter.NameMask != nullptr, nullptr, none);
        refill(2, true, filter.Extra2Mask != nullptr, nullptr, rows.Extra2.Items());
        break;
    }
    case FilterEditor::Paths:
        refill(1, true, filter.Extra1Mask != nullptr, nullptr, rows.Extra1.Items());
        refill(0, true, filter.Extra2Mask != nullptr, nullptr, rows.Extra2.Items());
        refill(2, false, filter.NameMask != nullptr, nullptr, none);
        break;
    }
}

// --- Selection and the columns ------------------------------------------------------------------

std::vector<int> TEditListsDlg::SelectedRows(bool current) const
{
    std::vector<int> rows;
    if (current) {
        for (int i = 0; i < m_currentBox->count(); ++i)
            if (m_currentBox->item(i)->isSelected())
                rows.push_back(i);
    } else {
        for (const QModelIndex& index : m_availableBox->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

void TEditListsDlg::SetAddRemoveButton(bool current)
{
    const QWidget* box = current ? static_cast<QWidget*>(m_currentBox) : m_availableBox;
    m_addRemove->setText(Q(Msg(current ? "ADDREMOVE_REMOVE_LEG" : "ADDREMOVE_ADD_LEG")));
    m_addRemove->setToolTip(
        ShortHint(Msg(current ? "ADDREMOVE_REMOVE_HINT" : "ADDREMOVE_ADD_HINT")));
    m_addRemove->resize(120, BUTTON_HEIGHT);
    m_addRemove->move(box->x() + box->width() / 2 - m_addRemove->width() / 2, m_addRemove->y());
    const bool any = !SelectedRows(current).empty();
    m_addRemoveTag = any ? (current ? 2 : 1) : 0;
    m_addRemove->setEnabled(any);
}

void TEditListsDlg::UpdateListSelection(bool current)
{
    const std::vector<int> rows = SelectedRows(current);
    SetAddRemoveButton(current);
    m_popupComponent = current ? static_cast<QWidget*>(m_currentBox) : m_availableBox;
    m_view->setEnabled(rows.size() == 1);
    QLabel* label = current ? m_currentSelected : m_selected;
    if (rows.empty()) {
        m_details->clear();
        label->hide();
        return;
    }
    label->setText(
        QString::number(rows.size()) + QLatin1Char(' ') + Q(Msg(TextsOf(m_family).selectedTag)));
    CentreOver(label, m_bevel[current ? 0 : 1]);
    label->show();
    const int focusRow
        = current ? m_currentBox->currentRow() : m_availableBox->currentIndex().row();
    const ItemSet* item = nullptr;
    if (current && focusRow >= 0 && focusRow < static_cast<int>(m_current.size()))
        item = m_current[static_cast<size_t>(focusRow)].get();
    const std::vector<int>& rowMap = m_available->RowMap();
    if (!current && focusRow >= 0 && focusRow < static_cast<int>(rowMap.size()))
        item = m_cache[static_cast<size_t>(rowMap[static_cast<size_t>(focusRow)])].get();
    if (item)
        m_host.ShowInformationLater(*item, m_detailsPane.get());
}

void TEditListsDlg::AvailableListBoxClick() { UpdateListSelection(false); }
void TEditListsDlg::CurrentListBoxClick() { UpdateListSelection(true); }

void TEditListsDlg::AvailableListBoxEnter()
{
    const FamilyTexts texts = TextsOf(m_family);
    const int shown = static_cast<int>(m_available->RowMap().size());
    const int total
        = m_family == FilterEditor::Paths ? m_routePathCount : static_cast<int>(m_cache.size());
    std::string heading = Msg(texts.availableTag) + " (";
    heading += shown == total ? IntToStr(total)
                              : IntToStr(shown) + " " + Msg("OUT_OF_TAG") + " " + IntToStr(total);
    m_availableLabel->setText(Q(heading + ")"));
    CentreOver(m_availableLabel, m_bevel[1]);
    m_details->clear();
    m_currentSelected->hide();
    m_addRemove->setEnabled(false);
    AvailableListBoxClick();
}

void TEditListsDlg::CurrentListBoxEnter()
{
    m_currentLabel->setText(Q(Msg("CURRENT_AVAILABLE_TAG") + " ("
        + IntToStr(static_cast<int64_t>(m_current.size())) + ")"));
    CentreOver(m_currentLabel, m_bevel[0]);
    m_details->clear();
    m_selected->hide();
    m_addRemove->setEnabled(false);
    CurrentListBoxClick();
}

// --- Commands
// --------------------------------------------------------------------------------------

void TEditListsDlg::AddRemoveBtnClick()
{
    if (Busy())
        return;
    if (m_addRemoveTag == 2) {
        const std::vector<int> rows = SelectedRows(true);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            m_current.erase(m_current.begin() + *it);
            delete m_currentBox->takeItem(*it);
        }
    } else if (m_addRemoveTag == 1) {
        ObjectTreeNode* node = ListNode();
        if (node && node->Data()) {
            const ObjectTreeNode* owner = node->Parent();
            std::vector<int> rows = SelectedRows(false);
            AddListItems(*node->Data(),
                owner && owner->Data() ? owner->Data()->Description : std::string(), m_listType,
                rows, m_available->RowMap(), m_cache, m_current, Program().ViewByFileName,
                *Program().MessageBox);
            FillCurrentListBox();
        }
    }
    CurrentListBoxEnter();
    m_ok->setEnabled(true);
}

void TEditListsDlg::OKBtnClick()
{
    if (Busy())
        return;
    m_host.ApplyListEdit(m_current, m_listType, m_info, m_mode);
    accept();
}

void TEditListsDlg::RefreshBtnClick()
{
    if (Busy())
        return;
    ClearReport(m_host.InformationPane());
    FillAvailableList(true);
}

void TEditListsDlg::ListNameBtnClick()
{
    QtListNameQuestion own(this);
    ListNameQuestion& question = m_questions.listName ? *m_questions.listName : own;
    if (RenameList(question, m_listName->text().toStdString(), m_info)
        && m_mode == LIST_EDITOR_EDIT) {
        m_ok->setEnabled(true);
        setWindowTitle(Q(MakeListEditorCaption(m_mode, ListNode(), m_info)));
    }
}

bool TEditListsDlg::DropFrom(QWidget* source, QWidget* target)
{
    const bool add = source == m_availableBox && target == m_currentBox;
    const bool remove = source == m_currentBox && target == m_availableBox;
    if (!add && !remove)
        return false;
    UpdateListSelection(remove);
    AddRemoveBtnClick();
    return true;
}

ListSelection TEditListsDlg::SelectionOf(QWidget* component) const
{
    ListSelection selection;
    selection.Current = component == m_currentBox;
    if (component == m_currentBox || component == m_availableBox)
        selection.Rows = SelectedRows(selection.Current);
    return selection;
}

std::vector<ItemSet*> TEditListsDlg::SelectedItemsOf(QWidget* component)
{
    return SelectedItems(SelectionOf(component), m_available->RowMap(), m_cache, m_current);
}

void TEditListsDlg::ListEditorPopupMenuPopup(QWidget* component)
{
    for (QAction* action : m_popup->actions())
        action->setVisible(false);
    // The font item of the last opening goes; a new one is added for this control.
    for (QAction* action : m_popup->actions())
        if (action->objectName() == QLatin1String("FontPopupMnu"))
            m_popup->removeAction(action);
    const bool listBox = component == m_currentBox || component == m_availableBox;
    if (component == m_details) {
        m_findItem->setVisible(true);
        m_findNextItem->setVisible(m_host.CanFindNext(component));
        m_printItem->setVisible(true);
    }
    if (listBox || component == m_details) {
        m_copyItem->setVisible(true);
        m_saveItem->setVisible(component == m_details);
        if (QAction* font = AddFontMenuItem(m_popup, component, DialogFontAsker(this)))
            font->setObjectName(QStringLiteral("FontPopupMnu"));
    }
    if (!listBox) {
        component->setFocus(Qt::PopupFocusReason);
        m_popupComponent = component;
        return;
    }
    m_popupComponent = component;
    const int n = static_cast<int>(SelectedRows(component == m_currentBox).size());
    const bool stock = m_family == FilterEditor::Stock;
    if (n == 1 && m_family != FilterEditor::Paths && m_host.ViewerAvailable(stock))
        m_sviewItem->setVisible(true);
    const bool explore
        = m_listType == PTYPE_EXPLORE_MODE_CONSIST || m_listType == PTYPE_EXPLORE_MODE_PATH;
    if (!explore && m_host.MaintenanceTabShown()) {
        const bool paths = m_family == FilterEditor::Paths;
        const bool routeInUse = !paths || (m_pathRouteState & 3) == STORE_IND_IN_USE;
        if (n > 0) {
            m_unstoreItem->setVisible(true);
            m_unstoreItem->setEnabled(routeInUse);
            if (!paths) {
                m_conBuilderItem->setVisible(
                    !ReadRegistryString(SETTINGS_KEY + "\\ConBuilder", "CB EXE Path").empty());
                m_lotItem->setVisible(true);
            }
        }
        if (n == 1) {
            m_editItem->setVisible(
                !ReadRegistryString(SETTINGS_KEY + "\\Editor", "Editor EXE Path").empty());
            m_editItem->setEnabled(routeInUse);
        }
    }
    if (n > 0 && n < 10000)
        m_whereUsedItem->setVisible(true);
}

void TEditListsDlg::RunListEditorAction(int action)
{
    std::vector<ItemSet*> items = SelectedItemsOf(m_popupComponent);
    const ImmediateFollowUp follow
        = RunImmediateAction(ProgramCollection(), action, std::move(items), m_available->RowMap(),
            m_cache, m_host.DuplicateQuestion(), *Program().MessageBox);
    m_available->RowsChanged();
    if (!follow.Item)
        return;
    switch (follow.Action) {
    case IMMEDIATE_EDIT: {
        const ProgramLaunch launch = EditorLaunch(follow.Path);
        if (launch.Program.empty())
            break;
        SetListEditorBusy(true);
        m_host.LaunchEditor(launch);
        SetListEditorBusy(false);
        break;
    }
    case IMMEDIATE_CONBUILDER:
        SetListEditorBusy(true);
        m_host.StartConBuilder();
        SetListEditorBusy(false);
        break;
    case IMMEDIATE_VIEW_STOCK:
    case IMMEDIATE_VIEW_CONSIST:
        m_host.ShowItemInViewer(*follow.Item);
        break;
    default:
        break;
    }
}

void TEditListsDlg::EditLotNumberPopupMnuClick()
{
    QtLotNumberQuestion own;
    LotNumberQuestion& question = m_questions.lotNumber ? *m_questions.lotNumber : own;
    const std::string chosen = question.Ask(m_cache, this);
    const uint32_t kind = m_family == FilterEditor::Stock ? PTYPE_STOCK_ITEM : PTYPE_CONSIST;
    ChangeLotNumbers(ProgramCollection(), kind, chosen, SelectionOf(m_popupComponent),
        m_available->RowMap(), m_cache, m_current);
    FillAvailableList(false);
}

void TEditListsDlg::WhereUsedPopupMnuClick()
{
    const StringList files = SelectionWhereUsedFiles(SelectedItemsOf(m_popupComponent));
    SetListEditorBusy(true);
    if (WhereUsedSearch* search = m_host.WhereUsed())
        search->ReportWhereUsed(m_detailsPane.get(), files, 0);
    SetListEditorBusy(false);
}

void TEditListsDlg::FilterComboKey(QComboBox* combo, int key, Qt::KeyboardModifiers modifiers)
{
    const auto at = std::find(m_textFilters.begin(), m_textFilters.end(), combo);
    if (at == m_textFilters.end())
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (combo == m_usedInRoute && enter) {
        const QString text = combo->currentText();
        if (text.isEmpty()
            || combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
            m_routeFilterChosen = true;
            FillAvailableList(false);
        } else {
            combo->setEditText({});
        }
        return;
    }
    if (enter) {
        FillAvailableList(false);
    } else if (key == Qt::Key_Delete && (modifiers & Qt::ShiftModifier)) {
        const size_t index = static_cast<size_t>(at - m_textFilters.begin());
        DeleteSettingsKey(FilterHistoryKeys(m_family)[index]);
        combo->setEditText({});
        FillAvailableList(false);
    }
}

// --- Keys, drops and the right button ------------------------------------------------------------

void TEditListsDlg::keyPressEvent(QKeyEvent* event)
{
    // The keys the focused control leaves come here; Esc stays the Cancel button's.
    if (!Busy()) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        const int key = event->key();
        if (key == Qt::Key_F5) {
            RefreshBtnClick();
            return;
        }
        const bool ctrlAlt = ctrl && (event->modifiers() & Qt::AltModifier);
        if (ctrlAlt && key == Qt::Key_M && Program().MainWindow)
            ShowMemoryUsage(Program().MainWindow->StatusBar());
        if (ctrlAlt && key == Qt::Key_T)
            ToggleTraceLog(m_host.InformationPane());
        if (ctrl && key == Qt::Key_C
            && (focusWidget() == m_availableBox || focusWidget() == m_currentBox)) {
            m_popupComponent = focusWidget();
            m_copyItem->trigger();
        }
        if (focusWidget() == m_details) {
            if (key == Qt::Key_F3)
                m_host.FindInControl(m_details, true);
            else if (ctrl && key == Qt::Key_F)
                m_host.FindInControl(m_details, false);
            else if (ctrl && key == Qt::Key_P)
                m_host.PrintControlText(m_details);
            else if (ctrl && key == Qt::Key_S)
                m_host.SaveControlText(m_details);
        }
    }
    QDialog::keyPressEvent(event);
}

bool TEditListsDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    QWidget* box = nullptr;
    if (watched == m_currentBox->viewport() || watched == m_currentBox)
        box = m_currentBox;
    else if (watched == m_availableBox->viewport() || watched == m_availableBox)
        box = m_availableBox;
    if (box && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        auto* drag = static_cast<QDropEvent*>(event);
        QObject* source = drag->source();
        const bool accepted = (box == m_currentBox && source == m_availableBox)
            || (box == m_availableBox && source == m_currentBox);
        if (accepted)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (box && type == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        DropFrom(qobject_cast<QWidget*>(drop->source()), box);
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    if (box && type == QEvent::FocusIn && watched == box) {
        if (box == m_currentBox)
            CurrentListBoxEnter();
        else
            AvailableListBoxEnter();
    }
    if (box && type == QEvent::MouseButtonPress && watched != box) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        if (mouse.button() == Qt::RightButton) {
            box->setFocus(Qt::MouseFocusReason);
            auto* view = static_cast<QAbstractItemView*>(box);
            const QModelIndex row = view->indexAt(mouse.position().toPoint());
            if (row.isValid()) {
                view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
                view->setCurrentIndex(row);
            }
            m_popupComponent = box;
            UpdateListSelection(box == m_currentBox);
            return false;
        }
    }
    if (box && type == QEvent::KeyRelease && watched == box) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.key() == Qt::Key_A && (key.modifiers() & Qt::ControlModifier)) {
            static_cast<QAbstractItemView*>(box)->selectAll();
            if (box == m_currentBox)
                CurrentListBoxEnter();
            else
                AvailableListBoxEnter();
        } else if (key.key() == Qt::Key_Delete && box == m_currentBox) {
            UpdateListSelection(true);
            AddRemoveBtnClick();
        }
    }
    if (type == QEvent::KeyPress && !Busy()) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo && watched->parent())
            combo = qobject_cast<QComboBox*>(watched->parent());
        if (combo
            && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter
                || (key.key() == Qt::Key_Delete && (key.modifiers() & Qt::ShiftModifier)))) {
            FilterComboKey(combo, key.key(), key.modifiers());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int ShowListEditor(FilterEditor family, int mode, ListEditorHost& host,
    const ListEditorQuestions& questions, QWidget* owner)
{
    TEditListsDlg dialog(family, mode, host, questions, owner);
    return dialog.exec();
}

} // namespace quenby
