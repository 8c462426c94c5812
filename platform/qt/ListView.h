// The list control's view in Qt: rows of a fixed height drawn straight from
// the list box. For the layer's list and the tests that drive it.
#pragma once

#include <QAbstractScrollArea>
#include <QString>

#include "platform/qt/QtNative.h"

// Only the rows on the screen are ever looked at: the view keeps nothing per
// line, so a list of any length costs it the same, and a change to the lines
// never makes it ask for memory in proportion to them.
class ListRowsView : public QAbstractScrollArea {
public:
    explicit ListRowsView(TListEvents& box);

    // Where a row is drawn, in the viewport's coordinates.
    QRect RowRect(int row) const;
    // The row under a point of the viewport; -1 where there is none.
    int RowAt(QPoint at) const;
    // The current row, drawn highlighted; -1 for none.
    int CurrentRow() const { return box_.CurrentRow(); }
    // What a row shows.
    QString RowText(int row) const;
    // The first row shown.
    int TopRow() const;
    // Whole rows the viewport holds; at least one.
    int PageRows() const;

    void SetRowHeight(int height);

    // What the item store tells, through the list box. None of these may
    // throw: a batch of changes ends in a destructor.
    void LinesChanged();
    void LineChanged(int i);
    void CurrentChanged(int k, bool reveal);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    int Count() const { return box_.RowCount(); }
    void SyncRange();
    void Reveal(int row);
    void Pointer(QMouseEvent* e);

    TListEvents& box_;
    int rowHeight_ = 16;
};

// The list box's native list: its view, which its parent may delete first.
class QtList : public QtControlOf<TNativeList> {
public:
    explicit QtList(TListEvents& box) : QtControlOf(new ListRowsView(box)) {}

    ListRowsView* View() const { return static_cast<ListRowsView*>(widget.data()); }

    void SetRowHeight(int height) override;
    int PageRows() const override;
    int TopRow() const override;
    int RowsInView() const override { return PageRows(); }
    void Inserted(int row) noexcept override;
    void Removed(int row) noexcept override;
    void ResetBegins() noexcept override;
    void ResetEnded() noexcept override;
    void RowChanged(int row) noexcept override;
    void CurrentChanged(int k, bool reveal) noexcept override;
};

inline ListRowsView* ListViewOf(const TListBox* box) {
    return static_cast<ListRowsView*>(WidgetOf(box));
}
