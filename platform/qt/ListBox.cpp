// The list control: the item store shown by a one-column table view.
#include "platform/Controls.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

#include "platform/qt/InputEvents.h"
#include "platform/qt/QtNative.h"

// The most of a line a row shows: more than the widest screen holds.
constexpr size_t kShownChars = 4096;

// The rows of the list, read straight from the item store.
class TListBox::Model : public QAbstractListModel, public TListBoxObserver {
public:
    Model(TListBox* box) : box_(box) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : box_->Items()->Count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // Every byte shows as one character. A row shows no more than its
        // start, so a line of any length costs the view only that start: a
        // whole 100 MB line laid out as text took ten times its size.
        const std::string_view line = box_->Items()->Line(index.row());
        return QString::fromLatin1(line.data(), qsizetype(std::min(line.size(), kShownChars)));
    }

    void BeginInsert(int i) override {
        ++busy;
        beginInsertRows({}, i, i);
    }
    void EndInsert() override {
        endInsertRows();
        --busy;
    }
    void BeginRemove(int i) override {
        ++busy;
        beginRemoveRows({}, i, i);
    }
    void EndRemove() override {
        endRemoveRows();
        --busy;
    }
    void BeginReset() override {
        ++busy;
        beginResetModel();
    }
    void EndReset() override {
        endResetModel();
        --busy;
    }
    void LineChanged(int i) override {
        const QModelIndex at = index(i);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
    void CurrentChanged(int k, bool reveal) override;

    // Changes the program makes are never the user's.
    int busy = 0;

private:
    TListBox* box_;
};

// One column of rows of a fixed height, without headers or grid: a table
// view lays out a million such rows as cheaply as ten, also when lines are
// inserted or removed.
class TListBox::View : public QTableView {
public:
    explicit View(TListBox* box) : box_(box) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        setTabKeyNavigation(false);
        setShowGrid(false);
        setWordWrap(false);
        setTextElideMode(Qt::ElideNone); // a long line is cut at the edge, as it stands
        horizontalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
        verticalHeader()->hide();
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }

    void SetRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }

    void Attach(QAbstractItemModel* model) {
        setModel(model);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { UserMoved(current); });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();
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
        // copy, no select-all, no editing, no activation.
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QTableView::keyPressEvent(e);
            return;
        default:
            break;
        }
        const QString text = e->text();
        const bool typed =
            !text.isEmpty() && text.front() >= QChar(' ') && text.front() != QChar(0x7F);
        if (typed && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            keyboardSearch(text);
    }

    // Home and End go to the first and the last line.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const int rows = model()->rowCount();
        if (rows > 0 && action == MoveHome)
            return model()->index(0, 0);
        if (rows > 0 && action == MoveEnd)
            return model()->index(rows - 1, 0);
        return QTableView::moveCursor(action, modifiers);
    }

    // The current line is always the one line shown highlighted: a click
    // below the last row changes nothing, and Ctrl never takes it away.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent*) const override {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }

    // Only the left button picks a line.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            QTableView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            QTableView::mouseDoubleClickEvent(e);
    }

    // The view would make its first row current when it gets the focus with
    // none current; the list keeps what the program set.
    void focusInEvent(QFocusEvent* e) override {
        ++box_->model_->busy;
        QTableView::focusInEvent(e);
        --box_->model_->busy;
        box_->model_->CurrentChanged(box_->Items()->ItemIndex(), false);
    }

private:
    void UserMoved(const QModelIndex& current) {
        if (box_->model_->busy)
            return;
        const int row = current.isValid() ? current.row() : -1;
        if (row == box_->Items()->ItemIndex())
            return;
        box_->Items()->SetItemIndex(row);
        if (box_->OnClick)
            CallHandler([this] { box_->OnClick(box_); });
    }

    TListBox* box_;
};

void TListBox::Model::CurrentChanged(int k, bool reveal) {
    View* view = box_->view_;
    ++busy;
    if (k < 0) {
        view->selectionModel()->clear();
    } else {
        const QModelIndex at = index(k);
        view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        if (reveal)
            view->scrollTo(at);
    }
    --busy;
}

TListBox::TListBox(TComponent* Owner)
    : TWinControl(Owner, NativeOf(new View(this))), items_(std::make_unique<TListBoxStrings>()),
      view_(static_cast<View*>(WidgetOf(this))), model_(std::make_unique<Model>(this)) {
    view_->Attach(model_.get());
    view_->SetRowHeight(itemHeight_);
    items_->SetObserver(model_.get());
}

TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    if (view_ == WidgetOf(this))
        view_->setModel(nullptr);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    view_->SetRowHeight(height);
}
