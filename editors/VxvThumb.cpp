/*
 * Shows page thumbnails in a list and keeps three things in step: the list's rows, the model's
 * positions, which count from 1 with 0 for none, and the toolbar's page box and arrows. Clicks,
 * the arrows and a typed page all change the list's selection, and its signal leads to
 * OnSelectionChanged, which updates model and toolbar and then tells the host. Code that selects
 * or removes items itself sets selecting_ meanwhile, so the host is not told, and brings the model
 * up to date by hand. Loading runs pending events between pages, so the strip can be destroyed in
 * the middle of OpenMultipage.
 */
#include "editors/VxvThumb.h"

#include "editors/RasterImage.h"
#include "foundation/DoEvents.h"
#include "foundation/ui/InterfaceHelpers.h"
#include "foundation/ui/ProgramIcons.h"
#include "platform/vexilon/objects/VxCxImage.h"

#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolBar>

namespace sv {

namespace {

// Each item keeps its name here, since its text is empty while labels are off. SetLabel, the
// selection callback and the mouse callback read the name from this role.
constexpr int kNameRole = Qt::UserRole;

// The page drawn in the middle of a thumbnail box with a thin frame around it.
QPixmap ThumbnailPixmap(const QImage& page, const QColor& frame) {
    QPixmap box(kThumbWidth, kThumbHeight);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    // With an odd remainder the division rounds down: 7 spare pixels give 3 on the left and 4 on
    // the right.
    const QPoint origin((kThumbWidth - page.width()) / 2, (kThumbHeight - page.height()) / 2);
    painter.drawImage(origin, page);
    painter.setPen(frame);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the -1. For a
    // page 100 wide the rectangle is 99 wide and the frame covers pixels 0 to 99, the page's own
    // edge.
    painter.drawRect(QRect(origin, page.size()).adjusted(0, 0, -1, -1));
    return box;
}

// Stops a load once the host asks or the strip is gone.
class StripStop final : public StopHook {
public:
    explicit StripStop(VxvThumb* strip) : strip_(strip) {}
    // The pointer is tested first: it turns null when the strip is destroyed, and bCancel is a
    // member of the strip.
    bool StopRequested() const override { return !strip_ || strip_->bCancel.IsSet(); }
    bool StripGone() const { return !strip_; }

private:
    QPointer<VxvThumb> strip_;
};

}  // namespace

VxvThumb::VxvThumb(QWidget* parent)
    : QWidget(parent),
      VxCx(std::make_shared<vx::VxCxImage>()),
      list_(new QListWidget(this)),
      toolbar_(new QToolBar(this)),
      statusBox_(new QLineEdit(this)) {
    list_->setObjectName(QStringLiteral("Thumbnailer1"));
    list_->setAccessibleName(QStringLiteral("Thumbnails"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(kThumbWidth, kThumbHeight));
    // The cell keeps room for one line of text even when labels are off, so SetLabel does not move
    // the thumbnails.
    list_->setGridSize(QSize(kThumbWidth + kThumbSpace, kThumbHeight + fontMetrics().height() + kThumbSpace));
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, move events come only while a button is held, and onMouseMove would miss
    // plain hovering.
    list_->viewport()->setMouseTracking(true);
    // Keys arrive at the list itself but mouse moves at its viewport, so eventFilter has to watch
    // both.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, [this] {
        if (onClick) onClick();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (onDblClick) onDblClick();
    });
    // The selection, not the current item: the view makes an item current on its own (when it
    // gets the focus) without the user choosing it.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        OnSelectionChanged(selected.isEmpty() ? nullptr : selected.front());
    });

    statusBox_->setObjectName(QStringLiteral("txtStatus"));
    statusBox_->setReadOnly(true);
    statusBox_->setAccessibleName(QStringLiteral("Status"));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(toolbar_, 0, Qt::AlignLeft);
    bottom->addWidget(statusBox_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);

    LoadToolbars();
    UpdateVisibility();
}

VxvThumb::~VxvThumb() { bCancel.Set(true); }

void VxvThumb::SetStatus(bool shown) {
    status_ = shown;
    UpdateVisibility();
}

void VxvThumb::SetControl(bool shown) {
    control_ = shown;
    UpdateVisibility();
}

void VxvThumb::SetLabel(bool shown) {
    label_ = shown;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        item->setText(label_ ? item->data(kNameRole).toString() : QString());
    }
}

void VxvThumb::UpdateVisibility() {
    toolbar_->setVisible(control_);
    statusBox_->setVisible(status_);
}

void VxvThumb::LoadToolbars() {
    toolbar_->clear();
    toolbar_->setObjectName(QStringLiteral("tlbMain"));
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setMovable(false);
    const ToolbarImages images = [](const std::string& key) { return ProgramIcon(key); };
    previous_ = AddToolbarButton(*toolbar_, tbrDefault, "PreviousPage", "Previous Page", "Previous", {}, images);
    QAction* placeholder = AddToolbarButton(*toolbar_, tbrPlaceholder, "ToolbarPageNo", {}, "800");
    next_ = AddToolbarButton(*toolbar_, tbrDefault, "NextPage", "Next Page", "Next", {}, images);
    AddToolbarButton(*toolbar_, tbrSeparator, "SepEnd", {}, {});
    connect(previous_, &QAction::triggered, this, [this] { StepBy(-1); });
    connect(next_, &QAction::triggered, this, [this] { StepBy(1); });

    // The page box lies over the placeholder.
    QWidget* slot = toolbar_->widgetForAction(placeholder);
    pageBox_ = new QLineEdit(slot);
    pageBox_->setObjectName(QStringLiteral("txtToolbar2PageNo"));
    pageBox_->setAlignment(Qt::AlignCenter);
    pageBox_->setAccessibleName(QStringLiteral("Page"));
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(2, 0, 2, 0);
    slotLayout->addWidget(pageBox_);
    pageBox_->installEventFilter(this);
    // Taken after the buttons and the page box are in place, so the width covers them; the status
    // box gets the rest of the row.
    toolbar_->setFixedWidth(toolbar_->sizeHint().width());
    UpdateToolbar(model_.Selected());
}

// The position need not be the selected one: during a load the toolbar shows the page just added
// while the selection stays as it was.
void VxvThumb::UpdateToolbar(int position) {
    const ThumbStripModel::Toolbar state = model_.ToolbarFor(position);
    pageBox_->setText(QString::fromStdString(state.pageText));
    previous_->setEnabled(state.previousEnabled);
    next_->setEnabled(state.nextEnabled);
}

// Turns a position into a row. With 3 items, position 1 is row 0 and 3 is row 2, while 0 and 4
// give nullptr, so callers can pass "none" or a step past either end.
QListWidgetItem* VxvThumb::ItemAt(int position) const {
    return position >= 1 && position <= list_->count() ? list_->item(position - 1) : nullptr;
}

void VxvThumb::OpenMultipage(const std::string& path, int pageCount) {
    // Clears a stop left from an earlier load. A host therefore has to set bCancel while this call
    // runs; setting it beforehand has no effect.
    bCancel.Set(false);
    if (!VxCx) VxCx = std::make_shared<vx::VxCxImage>();
    const std::shared_ptr<vx::VxCxImage> image = VxCx;  // lives on if the host drops it meanwhile
    // Lives on the stack, not in the strip, so it can still be asked after the strip is gone.
    const StripStop stop(this);
    LoadPageThumbnails(
        *image, path, pageCount, stop,
        [&](const std::string& name) {
            if (stop.StripGone()) return;
            Add(*image, name);
            UpdateToolbar(model_.PositionOf(name));
            DoEvents();
            // Asked again because DoEvents may have destroyed the strip, and onAddPage is one of
            // its members.
            if (!stop.StripGone() && onAddPage) onAddPage(name);
        },
        [] { DoEvents(); });
    // From here on members are used, so a strip destroyed during the load must leave now. A load
    // that was merely cancelled goes on and selects the first of the pages it made.
    if (stop.StripGone()) return;
    selecting_ = true;
    list_->setCurrentItem(ItemAt(1));
    selecting_ = false;
    // Set by hand, since the list sends no selection signal when the first item was selected
    // already. An empty list gives 0.
    model_.Select(list_->count() > 0 ? 1 : 0);
    UpdateToolbar(model_.Selected());
}

void VxvThumb::Add(const vx::VxCxImage& page, const std::string& name) {
    const QImage image = RasterToQImage(RenderThumbnail(page));
    // Leaves before list or model is touched. Both must take the same pages in the same order,
    // because position n of the model stands for row n - 1 of the list.
    if (image.isNull()) return;
    auto* item = new QListWidgetItem(QIcon(ThumbnailPixmap(image, palette().color(QPalette::Mid))),
                                     label_ ? QString::fromStdString(name) : QString());
    item->setData(kNameRole, QString::fromStdString(name));
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    selecting_ = true;
    list_->addItem(item);
    selecting_ = false;
    model_.Add(name);
}

std::string VxvThumb::GetSelected() {
    if (model_.Selected() == 0) return {};
    // Puts the selected page back into the page box, replacing a number typed there but not
    // applied.
    UpdateToolbar(model_.Selected());
    return model_.NameAt(model_.Selected());
}

void VxvThumb::DoSelect(const std::string& name) {
    const int position = model_.PositionOf(name);
    selecting_ = true;
    list_->setCurrentItem(ItemAt(position));
    // Makes sure that a name without a thumbnail leaves nothing selected, not the previous item.
    if (ItemAt(position) == nullptr) list_->clearSelection();
    selecting_ = false;
    model_.Select(position);
    if (QListWidgetItem* item = ItemAt(position)) list_->scrollToItem(item);
    UpdateToolbar(model_.Selected());
}

void VxvThumb::Clear() {
    selecting_ = true;
    list_->clear();
    selecting_ = false;
    model_.Clear();
    UpdateToolbar(0);
}

void VxvThumb::Delete(const std::string& name) {
    const int position = model_.PositionOf(name);
    QListWidgetItem* item = ItemAt(position);
    if (item == nullptr) return;
    selecting_ = true;
    // takeItem hands the item over to the caller, who must delete it.
    delete list_->takeItem(position - 1);
    selecting_ = false;
    model_.Delete(name);
    // Read after the removal, when the list has settled on its current row. currentRow() is -1
    // when there is none, which gives position 0. The model must drop the name first, so that both
    // count the same pages.
    const int current = list_->currentRow() + 1;
    model_.Select(current);
    UpdateToolbar(model_.Selected());
}

// On page 5 of 5 a step of 1 asks for position 6, which has no item, so nothing happens; the same
// goes for a step with nothing selected.
void VxvThumb::StepBy(int delta) {
    const int position = model_.Selected();
    if (position == 0 || ItemAt(position + delta) == nullptr) return;
    list_->setCurrentItem(ItemAt(position + delta));  // as the user's own selection
}

void VxvThumb::ApplyTypedPage() {
    const std::optional<int> position = model_.PositionForTypedPage(pageBox_->text().toStdString());
    if (!position) return;
    // Selecting the same item again would send no signal, so the toolbar is rewritten here to
    // replace the typed text with the model's page text.
    if (*position == model_.Selected()) {
        UpdateToolbar(*position);
        return;
    }
    list_->setCurrentItem(ItemAt(*position));
}

// Runs for selections by the user and by code alike. The host is called last, so a GetSelected
// from its callback already finds the new page; it hears nothing when the selection becomes empty.
void VxvThumb::OnSelectionChanged(QListWidgetItem* item) {
    model_.Select(item ? list_->row(item) + 1 : 0);
    if (item) list_->scrollToItem(item);
    UpdateToolbar(model_.Selected());
    if (!selecting_ && item && onSelChanged) onSelChanged(item->data(kNameRole).toString().toStdString());
}

bool VxvThumb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageBox_) {
        if (event->type() == QEvent::FocusOut) ApplyTypedPage();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // A key other than a digit applies the number typed so far, before the box itself
            // handles the key: after 1, 2 and Enter the text "12" goes to the model.
            if (key < Qt::Key_0 || key > Qt::Key_9) ApplyTypedPage();
        }
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentItem() != nullptr) {
            if (onDblClick) onDblClick();
            // The key stops here, so neither the list nor a window around it acts on it a second
            // time.
            return true;
        }
    } else if (watched == list_->viewport() && event->type() == QEvent::MouseMove && onMouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const QListWidgetItem* item = list_->itemAt(at);
        // Over the space between thumbnails the name is empty. The event is still passed on, so
        // the list sees the movement too.
        onMouseMove(mouse->buttons(), mouse->modifiers(), at.x(), at.y(),
                    item ? item->data(kNameRole).toString().toStdString() : std::string());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sv
