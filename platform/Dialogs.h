// File dialogs.
#pragma once

#include "platform/Classes.h"

enum TOpenOption : unsigned {
    ofOverwritePrompt = 1u << 0,
    // The dialog shows no "open as read-only" check box (the save dialog
    // sets it; Qt's file dialog has no such box at all).
    ofHideReadOnly = 1u << 1,
    ofFileMustExist = 1u << 2,
    ofEnableSizing = 1u << 3,
};

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner) : TComponent(Owner) {}

    AnsiString Title;
    // "Description|*.ext" pairs.
    AnsiString Filter;
    // Added to a name typed without an extension.
    AnsiString DefaultExt;
    AnsiString InitialDir;
    unsigned Options = 0;
    // The chosen file's full path; presets the name shown next time.
    AnsiString FileName;

    // Shows the dialog modally; true when the user confirmed a file.
    bool Execute();

protected:
    virtual bool Saving() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};
