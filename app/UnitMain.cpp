// The unit's globals and the main window's start: the constructor builds the
// window from its stored layout (app/FormLayout.cpp), FormCreate readies it.
#include "app/UnitMain.h"

#include "app/FormLayout.h"

uint8_t FrameBytes[FrameSize] = {};
TFormMain* FormMain = nullptr;

TFormMain::TFormMain(TComponent* Owner) : TForm(Owner) {
    LoadFormMainLayout(*this);
}

void TFormMain::FormCreate(TObject* /*Sender*/) {
    ImageDisplay->SetBitmap(std::make_unique<TBitmap>());
    TBitmap* display = ImageDisplay->Bitmap();
    display->SetPixelFormat(TPixelFormat::pf24bit);
    display->SetSize(ImageDisplay->Width(), ImageDisplay->Height());
    ImageDisplay->Canvas()->BrushColor = clBlack;
    ImageDisplay->Canvas()->FillRect({0, 0, display->Width(), display->Height()});
    SetDoubleBuffered(true);
    ResetSequence();
}
