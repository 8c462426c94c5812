// The list control: the item store drawn row by row by a scroll area.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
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

namespace {

// The most of a line a row shows: more than the widest screen holds.
constexpr size_t kShownChars = 4096;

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
    explicit ListAccessible(TListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    QString text(QAccessible::Text t) const override {
        auto* view = static_cast<TListView*>(widget());
        if (t == QAccessible::Value)
            return view->HighlightedRow() >= 0 ? view->RowText(view->HighlightedRow()) : QString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AccessibleOf(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<TListView*>(object))
        return new ListAccessible(view);
    return nullptr;
}

} // namespace

TListView::TListView(TListBox* box) : box_(box) {
    static const bool accessible = (QAccessible::installFactory(AccessibleOf), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
}

int TListView::Count() const {
    return box_ ? box_->Items()->Count() : 0;
}
int TListView::Current() const {
    return box_ ? box_->Items()->ItemIndex() : -1;
}

int TListView::PageRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

int TListView::TopRow() const {
    return verticalScrollBar()->value();
}

QRect TListView::RowRect(int row) const {
    return QRect(0, (row - TopRow()) * rowHeight_, viewport()->width(), rowHeight_);
}

int TListView::RowAt(QPoint at) const {
    if (at.y() < 0 || at.y() >= viewport()->height() || at.x() < 0 ||
        at.x() >= viewport()->width())
        return -1;
    const int row = TopRow() + at.y() / rowHeight_;
    return row < Count() ? row : -1;
}

int TListView::HighlightedRow() const {
    return Current();
}

// Every byte shows as one character. A row shows no more than its start, so
// a line of any length costs the view only that start.
QString TListView::RowText(int row) const {
    if (row < 0 || row >= Count())
        return {};
    const std::string_view line = box_->Items()->Line(row);
    return QString::fromLatin1(line.data(), qsizetype(std::min(line.size(), kShownChars)));
}

void TListView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    SyncRange();
    viewport()->update();
}

// The scroll bar counts rows: its value is the first row shown, and at its
// end the last row sits at the bottom.
void TListView::SyncRange() {
    QScrollBar* bar = verticalScrollBar();
    const int page = PageRows();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, Count() - page));
}

void TListView::Reveal(int row) {
    const int top = TopRow(), page = PageRows();
    if (row < top)
        verticalScrollBar()->setValue(row);
    else if (row >= top + page)
        verticalScrollBar()->setValue(row - page + 1);
}

// The scrolling stays where the user left it (as far as the new length
// allows); the program's changes scroll only through CurrentChanged.
void TListView::LinesChanged() {
    WithReserveFreed([this] {
        SyncRange();
        viewport()->update();
    });
}

void TListView::LineChanged(int i) {
    ++heard_.changedLines;
    WithReserveFreed([this, i] { viewport()->update(RowRect(i)); });
}

void TListView::CurrentChanged(int k, bool reveal) {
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

void TListView::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int top = TopRow(), count = Count(), current = Current();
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
        // Cut at the edge as it stands, never elided.
        painter.drawText(rect.adjusted(margin, 0, -margin, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, RowText(row));
    }
}

void TListView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    SyncRange();
}

void TListView::scrollContentsBy(int, int) {
    viewport()->update();
}

void TListView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange || e->type() == QEvent::EnabledChange ||
        e->type() == QEvent::PaletteChange)
        viewport()->update();
    QAbstractScrollArea::changeEvent(e);
}

void TListView::UserPicks(int row) {
    if (row < 0 || row >= Count())
        return;
    if (row == Current()) {
        Reveal(row);
        return;
    }
    box_->Items()->SetItemIndex(row); // scrolls it into view
    if (box_->OnClick)
        CallHandler([this] { box_->OnClick(box_); });
}

void TListView::keyPressEvent(QKeyEvent* e) {
    e->accept();
    if (!box_)
        return;
    if (box_->OnKeyDown) {
        uint16_t key = VirtualKeyOf(*e);
        const TShiftState shift = ShiftOf(*e);
        bool completed = false;
        CallHandler([&] {
            box_->OnKeyDown(box_, key, shift);
            completed = true;
        });
        // A handler that failed or took the key leaves nothing for the list.
        if (!completed || key == 0)
            return;
    }
    // A plain list moves its current line with the arrows, Home, End and
    // the page keys, and searches for typed characters. Nothing else: no
    // copy, no select-all, no editing, no activation. With no line current,
    // each of these keys picks the first; one column has nowhere to go
    // left or right.
    const int count = Count(), current = Current();
    if (count == 0)
        return;
    const int last = count - 1;
    switch (e->key()) {
    case Qt::Key_Up:
        return UserPicks(current < 0 ? 0 : std::max(0, current - 1));
    case Qt::Key_Down:
        return UserPicks(current < 0 ? 0 : std::min(last, current + 1));
    case Qt::Key_Left:
    case Qt::Key_Right:
        return UserPicks(std::max(0, current));
    case Qt::Key_Home:
        return UserPicks(0);
    case Qt::Key_End:
        return UserPicks(last);
    case Qt::Key_PageUp:
        return UserPicks(current < 0 ? 0 : std::max(0, current - PageRows()));
    case Qt::Key_PageDown:
        return UserPicks(current < 0 ? 0 : std::min(last, current + PageRows()));
    default:
        break;
    }
    const QString text = e->text();
    const bool typed =
        !text.isEmpty() && text.front() >= QChar(' ') && text.front() != QChar(0x7F);
    if (typed && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        Search(text);
}

bool TListView::Starts(int row, const QString& typed) const {
    const std::string_view line = box_->Items()->Line(row);
    if (size_t(typed.size()) > std::min(line.size(), kShownChars))
        return false;
    for (qsizetype k = 0; k < typed.size(); ++k)
        if (QChar::fromLatin1(line[size_t(k)]).toCaseFolded() != typed[k].toCaseFolded())
            return false;
    return true;
}

// As item views search: characters typed within the keyboard input interval
// of each other make one prefix, sought from the current line on; a new
// prefix, or one character typed again and again, starts after the current
// line, so repeating a character goes through the lines that start with it.
void TListView::Search(const QString& typed) {
    const bool joined = typedClock_.isValid() &&
                        typedClock_.restart() <= QApplication::keyboardInputInterval();
    if (!typedClock_.isValid())
        typedClock_.start();
    const int count = Count(), current = Current();
    bool skip = false;
    if (joined) {
        typed_ += typed;
    } else {
        typed_ = typed;
        skip = current >= 0;
    }
    QString sought = typed_;
    if (typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size()) {
        sought = typed_.back();
        skip = true;
    }
    int start = std::max(0, current);
    if (skip)
        start = start + 1 < count ? start + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int row = (start + n) % count;
        if (Starts(row, sought))
            return UserPicks(row);
    }
}

// Only the left button picks a line; a click below the last row picks none,
// and no modifier ever takes the highlight away.
void TListView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    UserPicks(RowAt(e->position().toPoint()));
}

void TListView::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

// Dragging with the left button held goes along the rows, and past the top
// or bottom edge scrolls a row at a time.
void TListView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !(e->buttons() & Qt::LeftButton))
        return;
    const int y = e->position().toPoint().y();
    const int top = TopRow();
    if (y < 0)
        UserPicks(std::max(0, top - 1));
    else if (y >= viewport()->height())
        UserPicks(std::min(Count() - 1, top + PageRows()));
    else
        UserPicks(RowAt(QPoint(0, y)));
}

void TListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        dragging_ = false;
}

// The view of one list box, told of every change by its item store.
class TListBox::View : public TListView {
public:
    using TListView::TListView;
};

class TListBox::Model : public TListBoxObserver {
public:
    explicit Model(TListBox* box) : box_(box) {}

    void BeginInsert(int) override { CountNews(&TListView::News::inserts); }
    void EndInsert() override { Changed(); }
    void BeginRemove(int) override { CountNews(&TListView::News::removals); }
    void EndRemove() override { Changed(); }
    void BeginReset() override { CountNews(&TListView::News::resets); }
    void EndReset() override { Changed(); }
    void LineChanged(int i) override {
        if (TListView* view = View())
            view->LineChanged(i);
    }
    void CurrentChanged(int k, bool reveal) override {
        if (TListView* view = View())
            view->CurrentChanged(k, reveal);
    }

private:
    // The widget may be gone with its parent before the list box.
    TListView* View() const { return static_cast<TListView*>(WidgetOf(box_)); }
    void CountNews(int TListView::News::*what) {
        if (TListView* view = View())
            view->CountNews(what);
    }
    void Changed() {
        if (TListView* view = View())
            view->LinesChanged();
    }

    TListBox* box_;
};

TListBox::TListBox(TComponent* Owner)
    : TWinControl(Owner, NativeOf(new View(this))), items_(std::make_unique<TListBoxStrings>()),
      view_(static_cast<View*>(WidgetOf(this))), model_(std::make_unique<Model>(this)) {
    view_->SetRowHeight(itemHeight_);
    items_->SetObserver(model_.get());
}

TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    if (view_ == WidgetOf(this))
        view_->Detach(); // the widget goes after the lines
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (WidgetOf(this))
        view_->SetRowHeight(height);
}
