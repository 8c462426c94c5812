// The stored layout of the main window: its settings and its controls as data.
#pragma once

#include <variant>

#include "app/UnitMain.h"

struct TWindowSettings {
    const char* Caption;
    int ClientWidth, ClientHeight;
    TBorderStyle Border;
    TPosition Position;
    TFontChoice Font;
    const char* IconResource;
};

// The component field a row fills; its type decides the kind of component made.
using TComponentField = std::variant<TGroupBox * TFormMain::*, TImage * TFormMain::*,
                                     TListBox * TFormMain::*, TSpeedButton * TFormMain::*,
                                     TOpenDialog * TFormMain::*, TSaveDialog * TFormMain::*>;

using TFormNotify = void (TFormMain::*)(TObject*);

struct TControlRow {
    const char* Name;
    TComponentField Field;
    // The parent control's field, or nullptr for the window itself.
    TGroupBox* TFormMain::*Parent = nullptr;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    const char* Caption = nullptr;
    // The name a screen reader says for the control.
    const char* AccessibleName = nullptr;
    bool Visible = true;
    // A picture held by an image, from the built-in resources.
    const char* Picture = nullptr;
    // File dialogs: Caption is the title.
    const char* Filter = nullptr;
    const char* DefaultExt = nullptr;
    const char* InitialDir = nullptr;
    unsigned Options = 0;
    TFormNotify OnClick = nullptr;
    void (TFormMain::*OnMouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
    void (TFormMain::*OnMouseMove)(TObject*, TShiftState, int, int) = nullptr;
    void (TFormMain::*OnKeyDown)(TObject*, uint16_t&, TShiftState) = nullptr;
};

extern const TWindowSettings FormMainSettings;
extern const TControlRow FormMainControls[24];

// Makes the window and its components from the two tables above.
void LoadFormMainLayout(TFormMain& form);
