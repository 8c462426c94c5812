// Drawing of the current frame and editing its segments with the mouse.
#include "app/UnitMain.h"
#include "display/Render.h"

#include <cstring>

namespace {

// The segment sheet is one row of cells as wide as a digit: the eight
// segments, bit 0 first, then the digit's unlit base.
constexpr int kSheetCells = 9;
constexpr int kBaseCell = 8;
// A lit segment is drawn at full strength; an unlit one faintly over the
// base, as a dark LED still shows its shape.
constexpr int kLitIntensity = 255;
constexpr int kUnlitIntensity = 64;
// The bitmaps are 24-bit: blue, green, red.
constexpr size_t kBytesPerPixel = 3;

// The distance from one row of a bitmap to the next.
std::ptrdiff_t RowStride(const TBitmap& bitmap) {
    return bitmap.Height() > 1 ? bitmap.ScanLine(1) - bitmap.ScanLine(0) : 0;
}

} // namespace

void TFormMain::DrawDigitBase(TBitmap* Bitmap, int X, int Y, int Cell) {
    const TBitmap* sheet = ImageSegments->Bitmap();
    const int cw = sheet->Width() / kSheetCells;
    const size_t rowBytes = kBytesPerPixel * size_t(cw);
    for (int r = 0; r < sheet->Height(); ++r)
        std::memcpy(Bitmap->ScanLine(Y + r) + kBytesPerPixel * X,
                    sheet->ScanLine(r) + rowBytes * Cell, rowBytes);
}

void TFormMain::DrawSegment(TBitmap* Bitmap, int X, int Y, int Cell, int Intensity) {
    const TBitmap* sheet = ImageSegments->Bitmap();
    sheetSpans_.Follow(*sheet, kSheetCells);
    DrawSegmentFromSpans(Bitmap, X, Y, Cell, Intensity);
}

// The spans must follow the sheet: one look at it serves a whole frame.
void TFormMain::DrawSegmentFromSpans(TBitmap* Bitmap, int X, int Y, int Cell, int Intensity) {
    const TBitmap* sheet = ImageSegments->Bitmap();
    const int cw = sheet->Width() / kSheetCells;
    DrawSegmentSpans(sheet->ScanLine(0) + kBytesPerPixel * cw * Cell, RowStride(*sheet),
                     Bitmap->ScanLine(Y) + kBytesPerPixel * X, RowStride(*Bitmap),
                     sheetSpans_.Cell(Cell), sheet->Height(), Intensity);
}

void TFormMain::DrawFrame(TBitmap* Bitmap, int X, int Y) {
    LoadFrame(); // may fail: nothing is drawn and no lock is taken
    sheetSpans_.Follow(*ImageSegments->Bitmap(), kSheetCells);
    TCanvas* canvas = Bitmap->Canvas();
    canvas->Lock();
    for (int i = 0; i < DigitCount; ++i) {
        const int xi = X + DigitPitch * i;
        DrawDigitBase(Bitmap, xi, Y, kBaseCell);
        for (int k = 0; k < kBaseCell; ++k)
            DrawSegmentFromSpans(Bitmap, xi, Y, k,
                                 (FrameBytes[i] & (1 << k)) ? kLitIntensity : kUnlitIntensity);
    }
    canvas->Unlock();
}

// With no lines there is no frame to show: the display goes dark, and a
// repaint of the window reports nothing, however often it comes.
void TFormMain::FormPaint(TObject* /*Sender*/) {
    TBitmap* display = ImageDisplay->Bitmap();
    if (ListBoxFrames->Items()->Count() == 0) {
        display->Canvas()->BrushColor = clBlack;
        display->Canvas()->FillRect({0, 0, display->Width(), display->Height()});
    } else {
        if (ListBoxFrames->ItemIndex() < 0)
            ListBoxFrames->SetItemIndex(0);
        DrawFrame(display, DisplayOriginX, DisplayOriginY);
    }
    ImageDisplay->Repaint();
}

void TFormMain::ImageDisplayMouseDown(TObject* Sender, TMouseButton /*Button*/, TShiftState Shift,
                                      int X, int Y) {
    ImageDisplayMouseMove(Sender, Shift, X, Y);
}

// Left lights, right darkens (and wins when both are held). A move that
// changes no bit writes nothing and draws nothing, and with no current line
// there is no frame to edit.
void TFormMain::ImageDisplayMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    if (!Shift.Contains(ssLeft) && !Shift.Contains(ssRight))
        return;
    if (ListBoxFrames->ItemIndex() < 0)
        return;
    const TBitmap* map = ImageSel->Bitmap();
    const auto hit =
        HitTest(X, Y, map->Width(), map->Height(), [map](int r) { return map->ScanLine(r); });
    if (!hit)
        return;
    const uint8_t mask = uint8_t(1u << hit->Segment);
    uint8_t& byte = FrameBytes[hit->Digit];
    const uint8_t old = byte;
    if (Shift.Contains(ssLeft))
        byte |= mask;
    if (Shift.Contains(ssRight))
        byte &= uint8_t(~mask);
    if (byte == old)
        return;
    StoreFrame();
    FormPaint(Sender);
}
