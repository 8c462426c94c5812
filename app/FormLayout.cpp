/*
 * Builds the main window from two constant tables: one set of window settings and 24 rows that
 * each describe a component. LoadFormMainLayout applies the settings, then hands each row in turn
 * to MakeComponent, which creates the component, stores its pointer in the form's field and
 * attaches the handlers the row names. Row order matters, because a child finds its parent by
 * reading a form field that an earlier row has filled. The TFormMain constructor runs all this, so
 * the component fields are set before the form's other methods use them.
 */
#include "app/FormLayout.h"

// The caption is joined from adjacent string literals, so both macros must expand to literals.
// Here and in the rows below, designated initializers have to follow the order in which the struct
// declares its members.
const TWindowSettings FormMainSettings = {
    .Caption = VORKAN_DISPLAY_NAME " v" VORKAN_VERSION,
    .ClientWidth = 671,
    .ClientHeight = 614,
    .Border = TBorderStyle::bsSingle,
    .Position = TPosition::poDesktopCenter,
    .Font = {"Tahoma", 13},
    .IconResource = ":/assets/icon.bmp",
};

using F = TFormMain;
// Short form for the Parent entry of the three images. It names a field, not an object, so it can
// be constant although the group box does not exist yet.
constexpr auto Group = &F::GroupBoxDisplay;

// In creation order: a parent comes before its children.
// clang-format off
const TControlRow FormMainControls[24] = {
    {.Name = "GroupBoxDisplay", .Field = &F::GroupBoxDisplay, .Left = 2, .Top = 1, .Width = 665,
     .Height = 169},
    {.Name = "ImageDisplay", .Field = &F::ImageDisplay, .Parent = Group, .Left = 12, .Top = 24,
     .Width = 641, .Height = 137, .OnMouseDown = &F::ImageDisplayMouseDown,
     .OnMouseMove = &F::ImageDisplayMouseMove},
    {.Name = "ImageSegments", .Field = &F::ImageSegments, .Parent = Group, .Left = 48, .Top = 48,
     .Width = 405, .Height = 70, .Visible = false, .Picture = ":/assets/segments.bmp"},
    {.Name = "ImageSel", .Field = &F::ImageSel, .Parent = Group, .Left = 512, .Top = 48,
     .Width = 45, .Height = 70, .Visible = false, .Picture = ":/assets/segmap.bmp"},
    {.Name = "ListBoxFrames", .Field = &F::ListBoxFrames, .Left = 8, .Top = 176, .Width = 465,
     .Height = 430, .AccessibleName = "Frames", .OnClick = &F::ListBoxFramesClick,
     .OnKeyDown = &F::ListBoxFramesKeyDown},
    {.Name = "SpeedButtonLoad", .Field = &F::SpeedButtonLoad, .Left = 479, .Top = 176, .Width = 50,
     .Height = 22, .Caption = "Load", .OnClick = &F::SpeedButtonLoadClick},
    {.Name = "SpeedButtonSave", .Field = &F::SpeedButtonSave, .Left = 535, .Top = 176, .Width = 50,
     .Height = 22, .Caption = "Save", .OnClick = &F::SpeedButtonSaveClick},
    {.Name = "SpeedButtonClear", .Field = &F::SpeedButtonClear, .Left = 591, .Top = 176, .Width = 50,
     .Height = 22, .Caption = "Clear", .OnClick = &F::SpeedButtonClearClick},
    {.Name = "SpeedButtonMerge", .Field = &F::SpeedButtonMerge, .Left = 479, .Top = 204, .Width = 50,
     .Height = 22, .Caption = "Merge", .OnClick = &F::SpeedButtonMergeClick},
    {.Name = "SpeedButtonClipboard", .Field = &F::SpeedButtonClipboard, .Left = 479, .Top = 248, .Width = 80,
     .Height = 22, .Caption = "Clipboard", .OnClick = &F::SpeedButtonClipboardClick},
    {.Name = "SpeedButtonPrev", .Field = &F::SpeedButtonPrev, .Left = 591, .Top = 248, .Width = 24,
     .Height = 22, .Caption = "<", .OnClick = &F::SpeedButtonPrevClick},
    {.Name = "SpeedButtonNext", .Field = &F::SpeedButtonNext, .Left = 618, .Top = 248, .Width = 23,
     .Height = 22, .Caption = ">", .OnClick = &F::SpeedButtonNextClick},
    {.Name = "SpeedButtonIns", .Field = &F::SpeedButtonIns, .Left = 479, .Top = 296, .Width = 50,
     .Height = 22, .Caption = "Ins", .OnClick = &F::SpeedButtonInsClick},
    {.Name = "SpeedButtonDup", .Field = &F::SpeedButtonDup, .Left = 535, .Top = 296, .Width = 50,
     .Height = 22, .Caption = "Dup", .OnClick = &F::SpeedButtonDupClick},
    {.Name = "SpeedButtonDel", .Field = &F::SpeedButtonDel, .Left = 591, .Top = 296, .Width = 50,
     .Height = 22, .Caption = "Del", .OnClick = &F::SpeedButtonDelClick},
    {.Name = "SpeedButtonUp", .Field = &F::SpeedButtonUp, .Left = 479, .Top = 336, .Width = 50,
     .Height = 22, .Caption = "Up", .OnClick = &F::SpeedButtonUpClick},
    {.Name = "SpeedButtonDown", .Field = &F::SpeedButtonDown, .Left = 535, .Top = 336, .Width = 50,
     .Height = 22, .Caption = "Down", .OnClick = &F::SpeedButtonDownClick},
    {.Name = "SpeedButtonRollL", .Field = &F::SpeedButtonRollL, .Left = 479, .Top = 400, .Width = 50,
     .Height = 22, .Caption = "Roll L", .OnClick = &F::SpeedButtonRollLClick},
    {.Name = "SpeedButtonRollR", .Field = &F::SpeedButtonRollR, .Left = 535, .Top = 400, .Width = 50,
     .Height = 22, .Caption = "Roll R", .OnClick = &F::SpeedButtonRollRClick},
    {.Name = "SpeedButtonListU", .Field = &F::SpeedButtonListU, .Left = 479, .Top = 440, .Width = 50,
     .Height = 22, .Caption = "List U", .OnClick = &F::SpeedButtonListUClick},
    {.Name = "SpeedButtonListD", .Field = &F::SpeedButtonListD, .Left = 535, .Top = 440, .Width = 50,
     .Height = 22, .Caption = "List D", .OnClick = &F::SpeedButtonListDClick},
    {.Name = "SpeedButtonReverse", .Field = &F::SpeedButtonReverse, .Left = 479, .Top = 480, .Width = 80,
     .Height = 22, .Caption = "Reverse", .OnClick = &F::SpeedButtonReverseClick},
    {.Name = "OpenDialogSeq", .Field = &F::OpenDialogSeq, .Caption = "Open LED sequence",
     .Filter = "Text file|*.txt", .DefaultExt = "txt", .InitialDir = ".",
     .Options = ofEnableSizing},
    {.Name = "SaveDialogSeq", .Field = &F::SaveDialogSeq, .Caption = "Save LED sequence",
     .Filter = "Text file|*.txt", .DefaultExt = "txt", .InitialDir = ".",
     .Options = ofOverwritePrompt | ofHideReadOnly | ofEnableSizing},
};
// clang-format on

namespace {

// T is deduced from the field's type, so the row's Field alone decides which class is created. The
// pointer is stored in the form before the caller places the component; a later row can then use
// it as a parent. Nothing here deletes the component.
template <class T> T* Make(TFormMain& form, T* TFormMain::*field, const TControlRow& row) {
    T* component = new T(&form);
    component->Name = row.Name;
    form.*field = component;
    return component;
}

// A control gets its place (and a button its caption) before its parent:
// on a system where joining the parent makes the control's window, the
// window is then made as it stays, not made and then moved and renamed.
void PlaceControl(TFormMain& form, TControl& control, const TControlRow& row) {
    control.SetVisible(row.Visible);
    control.SetBounds(row.Left, row.Top, row.Width, row.Height);
    // Only speed buttons take their caption here; a Caption on another kind of placed control
    // would be ignored.
    if (auto* button = dynamic_cast<TSpeedButton*>(&control))
        button->SetCaption(row.Caption);
    if (row.AccessibleName)
        control.SetAccessibleName(row.AccessibleName);
    // The casts give both branches one common pointer type. A row placed ahead of its parent's row
    // would read a field that is still nullptr.
    control.SetParent(row.Parent ? static_cast<TWinControl*>(form.*row.Parent)
                                 : static_cast<TWinControl*>(&form));
}

// Turns a member function of the form into a callable for an event. The lambda keeps a reference
// to the form, so the form must outlive each use of it. Forwarding keeps reference arguments as
// references, so a change to Key in ListBoxFramesKeyDown reaches the caller.
template <class Handler> auto Bind(TFormMain& form, Handler handler) {
    return [&form, handler](auto&&... args) {
        (form.*handler)(std::forward<decltype(args)>(args)...);
    };
}

// The visitor is compiled once for each field type in the variant, and if constexpr drops the
// branches whose members that type lacks.
void MakeComponent(TFormMain& form, const TControlRow& row) {
    std::visit(
        [&](auto field) {
            auto* c = Make(form, field, row);
            using T = std::remove_pointer_t<decltype(c)>;
            // Dialogs have no place in the window, so they get texts and options but no bounds or
            // parent.
            if constexpr (std::is_base_of_v<TOpenDialog, T>) {
                c->Title = row.Caption;
                c->Filter = row.Filter;
                c->DefaultExt = row.DefaultExt;
                c->InitialDir = row.InitialDir;
                c->Options = row.Options;
            } else {
                PlaceControl(form, *c, row);
            }
            if constexpr (std::is_same_v<T, TImage>) {
                // Images with a stored picture take their size from it. ImageDisplay has none and
                // keeps its 641 by 137, from which FormCreate sizes its bitmap.
                c->AutoSize = row.Picture != nullptr;
                if (row.Picture) {
                    auto picture = std::make_unique<TBitmap>();
                    picture->LoadFromFile(row.Picture);
                    c->SetBitmap(std::move(picture));
                }
                // The images with pictures name no mouse handlers, and a null handler must not be
                // bound, since Bind would call through it.
                if (row.OnMouseDown)
                    c->OnMouseDown = Bind(form, row.OnMouseDown);
                if (row.OnMouseMove)
                    c->OnMouseMove = Bind(form, row.OnMouseMove);
            }
            // There is no null check here, so each button row must name an OnClick handler.
            if constexpr (std::is_same_v<T, TSpeedButton>)
                c->OnClick = Bind(form, row.OnClick);
            if constexpr (std::is_same_v<T, TListBox>) {
                c->SetItemHeight(16);
                // Both handlers are bound unchecked, so a list box row must supply the two of
                // them.
                c->OnClick = Bind(form, row.OnClick);
                c->OnKeyDown = Bind(form, row.OnKeyDown);
                form.ActiveControl = c;
            }
        },
        row.Field);
}

} // namespace

void LoadFormMainLayout(TFormMain& form) {
    const TWindowSettings& s = FormMainSettings;
    form.Name = "FormMain";
    // In main the application object is made before the form; without one, only the font step is
    // skipped.
    if (Application)
        Application->SetFont(s.Font);
    form.SetBorder(s.Border);
    form.SetCaption(s.Caption);
    form.SetClientSize(s.ClientWidth, s.ClientHeight);
    form.SetColorButtonFace();
    form.Position = s.Position;
    TBitmap icon;
    icon.LoadFromFile(s.IconResource);
    form.SetIcon(icon);
    // The table's length is fixed at 24 here and in the header. A missing row would still compile,
    // as an empty entry whose Field is a null member pointer, so change the length together with
    // the rows.
    for (const TControlRow& row : FormMainControls)
        MakeComponent(form, row);
    // FormCreate draws through ImageDisplay, which the loop above has filled by now.
    form.OnCreate = Bind(form, &TFormMain::FormCreate);
    form.OnPaint = Bind(form, &TFormMain::FormPaint);
}
