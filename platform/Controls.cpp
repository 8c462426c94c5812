#include "platform/Controls.h"

#include <QAbstractListModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include "platform/Forms.h"

// ---------------------------------------------------------------- handlers

void CallHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->ShowException(CurrentException());
    }
}

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift << ssShift;
    if (modifiers & Qt::ControlModifier)
        shift << ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift << ssAlt;
    if (buttons & Qt::LeftButton)
        shift << ssLeft;
    if (buttons & Qt::RightButton)
        shift << ssRight;
    if (buttons & Qt::MiddleButton)
        shift << ssMiddle;
    return shift;
}

// The virtual-key code of a key; keys without one of their own get 0xFF.
uint16_t VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return uint16_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(112 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0xFF;
    }
}

TForm* FormOf(TComponent* c) {
    for (; c; c = c->Owner())
        if (auto* form = dynamic_cast<TForm*>(c))
            return form;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TControl

struct TControl::Holder {
    QPointer<QWidget> widget;
};

TControl::TControl(TComponent* Owner, QWidget* widget)
    : TComponent(Owner), holder_(std::make_unique<Holder>()) {
    holder_->widget = widget;
}

TControl::~TControl() {
    delete holder_->widget.data(); // may already be gone with its parent
}

QWidget* TControl::Widget() const {
    return holder_->widget.data();
}

void TControl::SetParent(TWinControl* parent) {
    parent_ = parent;
    Widget()->setParent(parent ? parent->Widget() : nullptr);
    Widget()->setVisible(visible_ && parent);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    Widget()->setGeometry(left, top, width, height);
}

int TControl::Left() const {
    return Widget()->x();
}
int TControl::Top() const {
    return Widget()->y();
}
int TControl::Width() const {
    return Widget()->width();
}
int TControl::Height() const {
    return Widget()->height();
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_)
        Widget()->setVisible(visible);
}

bool TWinControl::Focused() const {
    return Widget()->hasFocus();
}
void TWinControl::SetFocus() {
    Widget()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* Owner) : TWinControl(Owner, new QGroupBox) {
    Widget()->setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------- TImage

namespace {

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage* image) : image_(image) {
        setMouseTracking(true); // moves are reported with no button held too
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image_->Bitmap())
            painter.drawImage(0, 0, image_->Bitmap()->Image());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!image_->OnMouseDown)
            return;
        const TMouseButton button = e->button() == Qt::RightButton    ? mbRight
                                    : e->button() == Qt::MiddleButton ? mbMiddle
                                                                      : mbLeft;
        const QPoint p = e->position().toPoint();
        const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        CallHandler([&] { image_->OnMouseDown(image_, button, shift, p.x(), p.y()); });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!image_->OnMouseMove)
            return;
        const QPoint p = e->position().toPoint();
        const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        CallHandler([&] { image_->OnMouseMove(image_, shift, p.x(), p.y()); });
    }

private:
    TImage* image_;
};

} // namespace

TImage::TImage(TComponent* Owner) : TControl(Owner, new ImageWidget(this)) {}
TImage::~TImage() = default;

void TImage::SetBitmap(std::unique_ptr<TBitmap> bitmap) {
    bitmap_ = std::move(bitmap);
    if (AutoSize && bitmap_)
        Widget()->resize(bitmap_->Width(), bitmap_->Height());
    Widget()->update();
}

void TImage::Repaint() {
    // Inside the window's own paint the control is painted in the same pass.
    const TForm* form = FormOf(this);
    if (form && form->Painting())
        Widget()->update();
    else
        Widget()->repaint();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* Owner) : TControl(Owner, new QPushButton) {
    auto* button = static_cast<QPushButton*>(Widget());
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

AnsiString TSpeedButton::Caption() const {
    return static_cast<QPushButton*>(Widget())->text().toStdString();
}

void TSpeedButton::SetCaption(const AnsiString& caption) {
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(caption));
}

void TSpeedButton::Click() {
    if (OnClick)
        CallHandler([this] { OnClick(this); });
}

// ---------------------------------------------------------------- TListBox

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
            uint16_t key = VirtualKeyOf(e->key());
            const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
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
    : TWinControl(Owner, new View(this)), items_(std::make_unique<TListBoxStrings>()),
      view_(static_cast<View*>(Widget())), model_(std::make_unique<Model>(this)) {
    view_->Attach(model_.get());
    view_->SetRowHeight(itemHeight_);
    items_->SetObserver(model_.get());
}

TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    if (view_ == Widget())
        view_->setModel(nullptr);
}

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    view_->SetRowHeight(height);
}

// ---------------------------------------------------------------- TForm

class TForm::Window : public QWidget {
public:
    explicit Window(TForm* form) : form_(form) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!form_->OnPaint)
            return;
        form_->painting_ = true;
        try {
            form_->OnPaint(form_);
        } catch (...) {
            // A modal box cannot open inside a paint: show it right after.
            QTimer::singleShot(0, this, [error = CurrentException()] {
                if (Application)
                    Application->ShowException(error);
            });
        }
        form_->painting_ = false;
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowActivate && form_->ActiveControl &&
            !form_->ActiveControl->Focused())
            form_->ActiveControl->SetFocus();
        return QWidget::event(e);
    }

private:
    TForm* form_;
};

TForm::TForm(TComponent* Owner) : TWinControl(Owner, new Window(this)) {
    Widget()->setWindowFlags(Qt::Window);
}

TForm::~TForm() {
    DestroyComponents();
}

AnsiString TForm::Caption() const {
    return Widget()->windowTitle().toStdString();
}
void TForm::SetCaption(const AnsiString& caption) {
    Widget()->setWindowTitle(QString::fromStdString(caption));
}
int TForm::ClientWidth() const {
    return Widget()->width();
}
int TForm::ClientHeight() const {
    return Widget()->height();
}
void TForm::SetClientSize(int width, int height) {
    Widget()->setFixedSize(width, height);
}

void TForm::SetBorder(TBorderStyle style) {
    if (style == TBorderStyle::bsSingle)
        Widget()->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                 Qt::WindowCloseButtonHint);
    else
        Widget()->setWindowFlags(Qt::Window);
}

void TForm::SetIcon(const TBitmap& icon) {
    Widget()->setWindowIcon(QIcon(QPixmap::fromImage(icon.Image())));
}

void TForm::SetColorButtonFace() {
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    Widget()->setPalette(palette);
}

namespace {

// Places a window, frame included, in the middle of its screen. Before a
// window manager has framed the window its frame is the client area.
void CentreOnDesktop(QWidget* w) {
    const QScreen* screen = w->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = w->frameGeometry().size();
    w->move(area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2);
}

} // namespace

void TForm::Show() {
    QWidget* w = Widget();
    const bool centre = Position == TPosition::poDesktopCenter;
    if (centre)
        CentreOnDesktop(w);
    w->show();
    if (centre) {
        // A window manager frames the window a moment after it is shown; the
        // window is centred again, once, when its frame is known. With no
        // window manager it never gets one and stays where it is.
        auto* poll = new QTimer(w);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, w, [w, poll, ticks = 0]() mutable {
            const bool framed = w->frameGeometry().size() != w->size();
            if (framed)
                CentreOnDesktop(w);
            if (framed || ++ticks >= 300) {
                poll->stop();
                poll->deleteLater();
            }
        });
        poll->start();
    }
    RestoreFocus();
}

void TForm::Close() {
    Widget()->close();
}

void TForm::RestoreFocus() {
    QWidget* w = Widget();
    if (!w->isVisible())
        return;
    w->raise();
    w->activateWindow(); // with no window manager running this sets the input focus
    if (ActiveControl)
        ActiveControl->SetFocus();
}

void TForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}
