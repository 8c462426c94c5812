// The main window of VORKAN.
#pragma once

#include <cstdint>

#include "display/SheetSpans.h"
#include "model/FrameLine.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

class TFormMain : public TForm {
public:
    // Components of the window, made from its stored layout.
    TGroupBox* GroupBoxDisplay = nullptr;
    TImage* ImageDisplay = nullptr;
    TImage* ImageSegments = nullptr;
    TImage* ImageSel = nullptr;
    TSpeedButton* SpeedButtonIns = nullptr;
    TSpeedButton* SpeedButtonDel = nullptr;
    TSpeedButton* SpeedButtonUp = nullptr;
    TSpeedButton* SpeedButtonDown = nullptr;
    TListBox* ListBoxFrames = nullptr;
    TSpeedButton* SpeedButtonPrev = nullptr;
    TSpeedButton* SpeedButtonNext = nullptr;
    TSpeedButton* SpeedButtonLoad = nullptr;
    TSpeedButton* SpeedButtonSave = nullptr;
    TOpenDialog* OpenDialogSeq = nullptr;
    TSaveDialog* SaveDialogSeq = nullptr;
    TSpeedButton* SpeedButtonRollL = nullptr;
    TSpeedButton* SpeedButtonRollR = nullptr;
    TSpeedButton* SpeedButtonDup = nullptr;
    TSpeedButton* SpeedButtonClear = nullptr;
    TSpeedButton* SpeedButtonClipboard = nullptr;
    TSpeedButton* SpeedButtonListU = nullptr;
    TSpeedButton* SpeedButtonListD = nullptr;
    TSpeedButton* SpeedButtonReverse = nullptr;
    TSpeedButton* SpeedButtonMerge = nullptr;

    // Event handlers.
    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void ImageDisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    void ImageDisplayMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SpeedButtonInsClick(TObject* Sender);
    void SpeedButtonDelClick(TObject* Sender);
    void SpeedButtonUpClick(TObject* Sender);
    void SpeedButtonDownClick(TObject* Sender);
    void SpeedButtonPrevClick(TObject* Sender);
    void SpeedButtonNextClick(TObject* Sender);
    void ListBoxFramesClick(TObject* Sender);
    void ListBoxFramesKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void SpeedButtonLoadClick(TObject* Sender);
    void SpeedButtonSaveClick(TObject* Sender);
    void SpeedButtonRollLClick(TObject* Sender);
    void SpeedButtonRollRClick(TObject* Sender);
    void SpeedButtonDupClick(TObject* Sender);
    void SpeedButtonClearClick(TObject* Sender);
    void SpeedButtonClipboardClick(TObject* Sender);
    void SpeedButtonListUClick(TObject* Sender);
    void SpeedButtonListDClick(TObject* Sender);
    void SpeedButtonReverseClick(TObject* Sender);
    void SpeedButtonMergeClick(TObject* Sender);

    explicit TFormMain(TComponent* Owner);

    // Frame buffer <-> current line.
    void ClearFrameBytes();
    void StoreFrame();
    void LoadFrame();
    // Drawing of the current frame into a 24-bit bitmap.
    void DrawDigitBase(TBitmap* Bitmap, int X, int Y, int Cell);
    void DrawSegment(TBitmap* Bitmap, int X, int Y, int Cell, int Intensity);
    void DrawFrame(TBitmap* Bitmap, int X, int Y);
    // One blank frame, current.
    void ResetSequence();

private:
    // DrawSegment with the spans already following the sheet.
    void DrawSegmentFromSpans(TBitmap* Bitmap, int X, int Y, int Cell, int Intensity);
    // Where the colour lies in the segment sheet's cells.
    TSheetSpans sheetSpans_;
};

// The working copy of the current frame: byte i lights the segments of digit i.
extern uint8_t FrameBytes[FrameSize];

extern TFormMain* FormMain;
