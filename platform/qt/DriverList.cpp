// The tests' driver in Qt: a list as the screen shows it. The highlighted
// row is read off the window's pixels, the rows' text off what the view
// draws, so a missed repaint or a row drawn from the wrong line shows.
#include "platform/testing/Driver.h"

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/qt/ListView.h"

namespace drive {

namespace {

// A paint device that keeps the text drawn on it and where, in the
// coordinates of the widget rendered onto it.
class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which could turn text
    // into shapes or pictures that this engine drops.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Qt reports only what changed since the last call, so the transform is kept until a new
        // one arrives.
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    // Shapes and pictures are swallowed; only text items leave a trace.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // Text arrives in the painter's current coordinates, so a row drawn under a translation
        // would be recorded at the wrong height without this mapping.
        const QPointF at = transform_.map(p);
        texts.push_back({at, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    struct Text {
        QPointF at;
        QString text;
    };
    std::vector<Text> texts;

private:
    QTransform transform_;
};

// A surface with a size but no pixels: painting on it only fills the engine's list of texts.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet must hand out an engine that can be written to.
    mutable TextRecorder engine;

protected:
    // The fixed resolution and the ratio of 1 keep recorded positions in the widget's own logical
    // pixels, whatever the real screen is.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for the ratio as an integer multiplied by this scale, so a ratio of 1 is the
            // scale itself.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
};

// The paints the window has waiting, done.
void PaintWaiting() {
    // With no receiver given, the update requests of all widgets are delivered at once, while
    // other kinds of posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

// Takes the measurements from the view but the highlight from grabbed pixels. Waiting paints are
// done first, or the grab would show the state before the last change.
TListLook LookOf(const TListBox& list) {
    PaintWaiting();
    const ::ListRowsView* view = ListViewOf(&list);
    const QWidget* viewport = view->viewport();
    TListLook look;
    look.TopRow = view->verticalScrollBar()->value();
    look.RowsShown = view->PageRows();
    look.RowHeight = view->RowRect(look.TopRow).height();
    look.ClientWidth = viewport->width();
    look.ClientHeight = viewport->height();

    // What the window's backing store holds where the viewport is.
    const QWidget* window = viewport->window();
    // Without a visible native window there is nothing to grab, and without a row height no bands
    // to examine. The measurements are still returned, with HighlightedRow left at its initial
    // value.
    if (!window->windowHandle() || !window->isVisible() || look.RowHeight <= 0)
        return look;
    const QPoint origin = viewport->mapTo(window, QPoint(0, 0));
    const QPixmap shot = window->windowHandle()->screen()->grabWindow(
        window->winId(), origin.x(), origin.y(), look.ClientWidth, look.ClientHeight);
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan lines below relies
    // on.
    const QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shot.devicePixelRatio();
    const QPalette& palette = view->palette();
    // The view may paint its selection in either colour, depending on whether its window is
    // active, so both count.
    const QRgb highlights[] = {palette.color(QPalette::Active, QPalette::Highlight).rgb(),
                               palette.color(QPalette::Inactive, QPalette::Highlight).rgb()};
    // One row more than RowsShown takes in a partly visible last row. With 10 rows shown, TopRow
    // 95 and 100 items, min(11, 5) examines 5 rows.
    const int rows = std::min(look.RowsShown + 1, list.Items()->Count() - look.TopRow);
    for (int k = 0; k < rows; ++k) {
        const int top = int(k * look.RowHeight * ratio);
        const int bottom = std::min(image.height(), int((k + 1) * look.RowHeight * ratio));
        long long lit = 0, all = 0;
        for (int y = top; y < bottom; ++y) {
            // Both sides of the comparison get a full top byte, so only red, green and blue
            // decide.
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x, ++all)
                lit += (line[x] | 0xFF000000u) == (highlights[0] | 0xFF000000u) ||
                       (line[x] | 0xFF000000u) == (highlights[1] | 0xFF000000u);
        }
        // The row's text covers part of the highlight, so more than half of the band is enough:
        // over 800 of 1600 pixels. The first such row wins, and a band wholly below the image has
        // no pixels and is passed over.
        if (all > 0 && lit * 2 > all) {
            look.HighlightedRow = look.TopRow + k;
            break;
        }
    }
    return look;
}

// Renders the viewport onto a recording device and joins the pieces of text found at the row's
// height. A row that is not drawn gives an empty string.
AnsiString RowText(const TListBox& list, int row) {
    PaintWaiting();
    ::ListRowsView* view = ListViewOf(&list);
    QWidget* viewport = view->viewport();
    const QRect rect = view->RowRect(row);
    RecordingDevice device(viewport->size());
    viewport->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // The items drawn on the row's band, left to right.
    std::multimap<qreal, QString> items;
    // The band excludes its lower edge, so a text on the border of two rows belongs to one of
    // them. The multimap sorts by x and keeps pieces with equal x in drawing order.
    for (const auto& t : device.engine.texts)
        if (t.at.y() >= rect.top() && t.at.y() < rect.top() + rect.height())
            items.emplace(t.at.x(), t.text);
    QString text;
    for (const auto& [x, piece] : items)
        text += piece;
    // A character outside Latin-1 cannot survive this conversion and comes out as a question mark.
    return text.toLatin1().toStdString();
}

TListNews NewsOf(const TListBox& list) {
    const TListChangesTold& told = list.ChangesTold();
    return {told.Resets, told.Inserts, told.Removals, told.ChangedLines};
}

// Goes through the scroll bar's own actions, so the bar's step sizes apply and a move past either
// end stops at its limit.
void ScrollList(TListBox& list, TScrollAction action) {
    QScrollBar* bar = ListViewOf(&list)->verticalScrollBar();
    switch (action) {
    case TScrollAction::LineUp:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case TScrollAction::LineDown:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case TScrollAction::PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case TScrollAction::PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case TScrollAction::ToTop:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case TScrollAction::ToBottom:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    }
}

} // namespace drive
