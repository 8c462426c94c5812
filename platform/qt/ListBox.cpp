// The list control: the item store drawn row by row by a scroll area.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <sys/mman.h>

#include "platform/qt/InputEvents.h"
#include "platform/qt/ListView.h"
#include "platform/qt/QtNative.h"
#include "platform/qt/QtText.h"

namespace {

// Address space held back for the toolkit while the view follows a change.
// A change to the lines may take the last memory there is, and the view
// hears of it as the change ends, in a destructor, where nothing can fail:
// the toolkit's few small needs then (a repaint request) come out of this.
// It is only address space, never touched, so it costs no memory.
class ToolkitReserve {
public:
    ToolkitReserve() { Take(); }
    void Release() {
        if (block_ != MAP_FAILED)
            munmap(block_, kSize);
        block_ = MAP_FAILED;
    }
    void Take() {
        if (block_ == MAP_FAILED)
            block_ = mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                          -1, 0);
    }

private:
    static constexpr size_t kSize = size_t(4) << 20;
    void* block_ = MAP_FAILED;
};

// The one reserve of the program, whatever change the view follows. It is
// kept out of the template WithReserveFreed: a static there would be one reserve
// for each kind of change it is called with.
ToolkitReserve& TheToolkitReserve() {
    static ToolkitReserve reserve;
    return reserve;
}

// Runs what the view does about a change with the reserve set free. Should
// even that fail, the view is only late: the next change or paint puts it
// right, and the lines are never touched by it.
template <class F>
void WithReserveFreed(F&& follow) noexcept {
    ToolkitReserve& reserve = TheToolkitReserve();
    reserve.Release();
    try {
        follow();
    } catch (...) {
    }
    reserve.Take();
}

// Screen readers see a list, named by its current line.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(ListRowsView* view) : QAccessibleWidget(view, QAccessible::List) {}
    QString text(QAccessible::Text t) const override {
        auto* view = static_cast<ListRowsView*>(widget());
        if (t == QAccessible::Value)
            return view->CurrentRow() >= 0 ? view->RowText(view->CurrentRow()) : QString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AccessibleOf(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<ListRowsView*>(object))
        return new ListAccessible(view);
    return nullptr;
}

} // namespace

ListRowsView::ListRowsView(TListEvents& box) : box_(box) {
    static const bool accessible = (QAccessible::installFactory(AccessibleOf), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
}

int ListRowsView::PageRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

int ListRowsView::TopRow() const {
    return verticalScrollBar()->value();
}

QRect ListRowsView::RowRect(int row) const {
    return QRect(0, (row - TopRow()) * rowHeight_, viewport()->width(), rowHeight_);
}

int ListRowsView::RowAt(QPoint at) const {
    if (at.y() < 0 || at.y() >= viewport()->height() || at.x() < 0 ||
        at.x() >= viewport()->width())
        return -1;
    const int row = TopRow() + at.y() / rowHeight_;
    return row < Count() ? row : -1;
}

// Every byte shows as one character, as the system reads 8-bit text.
QString ListRowsView::RowText(int row) const {
    return QtLine(box_.RowText(row));
}

void ListRowsView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    SyncRange();
    viewport()->update();
}

// The scroll bar counts rows: its value is the first row shown, and at its
// end the last row sits at the bottom.
void ListRowsView::SyncRange() {
    QScrollBar* bar = verticalScrollBar();
    const int page = PageRows();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, Count() - page));
}

void ListRowsView::Reveal(int row) {
    const int top = TopRow(), page = PageRows();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + page)
        verticalScrollBar()->setValue(row - page + 1);
}

// The scrolling stays where the user left it (as far as the new length
// allows); the program's changes scroll only through CurrentChanged.
void ListRowsView::LinesChanged() {
    WithReserveFreed([this] {
        SyncRange();
        viewport()->update();
    });
}

void ListRowsView::LineChanged(int i) {
    WithReserveFreed([this, i] { viewport()->update(RowRect(i)); });
}

void ListRowsView::CurrentChanged(int k, bool reveal) {
    WithReserveFreed([this, k, reveal] {
        if (reveal && k >= 0) {
            SyncRange();
            Reveal(k);
        }
        viewport()->update();
        if (QAccessible::isActive() && hasFocus()) {
            QAccessibleValueChangeEvent event(this, k >= 0 ? RowText(k) : QString());
            QAccessible::updateAccessibility(&event);
        }
    });
}

void ListRowsView::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QFontMetrics metrics(font());
    const int top = TopRow(), count = Count(), current = box_.CurrentRow();
    const int first = top + std::max(0, e->rect().top()) / rowHeight_;
    const int last = std::min(count - 1, top + e->rect().bottom() / rowHeight_);
    for (int row = first; row <= last; ++row) {
        const QRect rect = RowRect(row);
        if (row == current) {
            painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
            painter.setPen(palette().color(group, QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(group, QPalette::Text));
        }
        // Cut at the edge as it stands, never elided; drawn from a point, as
        // the rectangle's form takes the byte 0x9C (U+009C) for the end of
        // the text and shows nothing after it.
        const QRect text = rect.adjusted(margin, 0, -margin, 0);
        painter.save();
        painter.setClipRect(text, Qt::IntersectClip);
        painter.drawText(QPointF(text.left(), text.top() + (text.height() - metrics.height()) / 2 +
                                                  metrics.ascent()),
                         RowText(row));
        painter.restore();
    }
}

void ListRowsView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    SyncRange();
}

void ListRowsView::scrollContentsBy(int, int) {
    viewport()->update();
}

void ListRowsView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::EnabledChange ||
        e->type() == QEvent::PaletteChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(e);
}

// The list box decides what a key does; the character it types follows, as
// the byte the list's text shows it by, with the moment it was typed.
void ListRowsView::keyPressEvent(QKeyEvent* e) {
    e->accept();
    box_.KeyDown(VirtualKeyOf(*e), ShiftOf(*e));
    const QString text = e->text();
    const int byte = text.size() == 1 ? LineByteOf(text.front().unicode()) : -1;
    if (byte >= 0)
        box_.Typed(static_cast<unsigned char>(byte), ShiftOf(*e), uint32_t(e->timestamp()));
}

// The mouse as it comes, in rows: the list box decides what it does. Only
// the left button may pick a line: the extra buttons count as the middle one.
static TMouseButton ListButtonOf(Qt::MouseButton button) {
    return button == Qt::LeftButton    ? TMouseButton::mbLeft
           : button == Qt::RightButton ? TMouseButton::mbRight
                                       : TMouseButton::mbMiddle;
}

void ListRowsView::mousePressEvent(QMouseEvent* e) {
    box_.PointerPressed(ListButtonOf(e->button()), RowAt(e->position().toPoint()));
}

void ListRowsView::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void ListRowsView::mouseMoveEvent(QMouseEvent* e) {
    const int y = e->position().toPoint().y();
    const int edge = y < 0 ? -1 : y >= viewport()->height() ? 1 : 0;
    box_.PointerMoved(edge ? -1 : RowAt(QPoint(0, y)), edge,
                      e->buttons().testFlag(Qt::LeftButton));
}

void ListRowsView::mouseReleaseEvent(QMouseEvent* e) {
    box_.PointerReleased(ListButtonOf(e->button()));
}

// ---------------------------------------------------------------- the native list

void QtList::SetRowHeight(int height) {
    if (ListRowsView* view = View())
        view->SetRowHeight(height);
}

int QtList::PageRows() const {
    return View() ? View()->PageRows() : 1;
}

int QtList::TopRow() const {
    return View() ? View()->TopRow() : 0;
}

void QtList::Inserted(int) noexcept {
    if (ListRowsView* view = View())
        view->LinesChanged();
}

void QtList::Removed(int) noexcept {
    if (ListRowsView* view = View())
        view->LinesChanged();
}

void QtList::ResetBegins() noexcept {}

void QtList::ResetEnded() noexcept {
    if (ListRowsView* view = View())
        view->LinesChanged();
}

void QtList::RowChanged(int row) noexcept {
    if (ListRowsView* view = View())
        view->LineChanged(row);
}

void QtList::CurrentChanged(int k, bool reveal) noexcept {
    if (ListRowsView* view = View())
        view->CurrentChanged(k, reveal);
}

std::unique_ptr<TNativeList> MakeNativeList(TListEvents& list) {
    return std::make_unique<QtList>(list);
}
