// Forms (top-level windows) and the application object: start-up, the
// message loop and the display of errors.
#pragma once

#include "platform/Controls.h"
#include "platform/ProgramIdentity.h"

class TOpenDialog;

enum class TBorderStyle { bsSizeable, bsSingle };
enum class TPosition { poDesigned, poDesktopCenter };

// The font every control of the application uses; its height in design
// pixels.
struct TFontChoice {
    AnsiString Name = "Tahoma";
    int PixelHeight = 13;
};

class TApplication;

// Shows the system's wait cursor while it lives, around work that keeps the
// window from answering (a Load, a Merge, a Save): set before the work,
// given back after it, also when an error ends it. Nested ones show it
// once, until the outermost ends.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    // The application that counts the cursors; none, none shown.
    TApplication* application_;
};

// What a form's native window tells it.
class TFormEvents {
public:
    // The window paints itself.
    virtual void Paint() = 0;
    // The window became active or got the focus: true when the focus went on
    // to its ActiveControl.
    virtual bool Activated() = 0;

protected:
    ~TFormEvents() = default;
};

class TNativeWindow;

// A top-level window with a fixed client area.
class TForm : public TWinControl, private TFormEvents {
public:
    explicit TForm(TComponent* Owner);
    ~TForm() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& caption);
    int ClientWidth() const;
    int ClientHeight() const;
    // Client area of a fixed size: the user cannot resize the window.
    void SetClientSize(int width, int height);
    // System menu and minimise only: no maximise button.
    void SetBorder(TBorderStyle style);
    TPosition Position = TPosition::poDesigned;
    void SetIcon(const TBitmap& icon);
    // The system always paints a window through a back buffer, so the
    // switch is always on.
    void SetDoubleBuffered(bool) {}
    void SetColorButtonFace();

    // The control that gets the keyboard focus when the window is activated
    // and after every modal box or dialog.
    TWinControl* ActiveControl = nullptr;

    void Show();
    void Close();
    // Gives the window and its ActiveControl the focus back.
    void RestoreFocus();
    // True while OnPaint runs from the window's own paint.
    bool Painting() const override { return painting_; }

    TNotifyEvent OnCreate;
    TNotifyEvent OnPaint;

    // Runs OnCreate; called once the form and its components exist.
    void DoCreate();

private:
    void Paint() override;
    bool Activated() override;
    TNativeWindow& Window() const;
    // Runs `work` once the system's current message is done, guarded as a
    // handler is.
    void Later(std::function<void()> work);
    AnsiString caption_;
    bool painting_ = false;
};

// The buttons of a message box, and the one the user answered with.
enum class TBoxButtons { Ok, YesNo };
enum class TBoxIcon { None, Error };
enum class TBoxAnswer { Ok, Yes, No };

class TNativeApplication;

class TApplication : public TComponent {
public:
    // Makes the system's application, which settles the scale the windows
    // are drawn at (platform/Scale.h): positions and sizes stay in design
    // pixels whatever the screen's resolution.
    TApplication(int& argc, char** argv, TProgramIdentity identity);
    ~TApplication() override;

    void Initialize() {}
    AnsiString Title;

    // Makes a form owned by the application; the first one made while there
    // is no main form becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        reference = new T(this);
        if (!mainForm_)
            mainForm_ = reference;
        reference->DoCreate();
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until it is closed.
    void Run();

    // The exception display: a modal box with the message, the title as caption,
    // the error icon and an OK button. OnException, when set, is called instead.
    void ShowException(const Exception& e);
    std::function<void(const Exception&)> OnException;

    // A modal message box owned by the main form; Yes is the default button
    // of a Yes/No box, and closing it answers No. OnMessageBox, when set,
    // gives the answer instead of a box.
    TBoxAnswer ShowMessageBox(const AnsiString& text, const AnsiString& caption,
                              TBoxButtons buttons, TBoxIcon icon = TBoxIcon::None);
    std::function<TBoxAnswer(const AnsiString& text, const AnsiString& caption,
                             TBoxButtons buttons, TBoxIcon icon)>
        OnMessageBox;

    // When set, answers every file dialog instead of showing it: the chosen
    // path, or an empty name for cancel. Only programs that drive the window
    // without a user (the fuzz programs) set it.
    std::function<AnsiString(const TOpenDialog& dialog, bool saving)> OnFileDialog;

    // Makes a font the application's font, registering a bundled copy of it
    // with the application when the system does not know the family.
    void SetFont(const TFontChoice& font);

    // After a modal box or dialog closes the main form gets the focus back.
    void ModalEnded();

    // What the file dialog shown now was asked, or nullptr: a system's
    // dialog does not show all of it (its types' patterns, its flags).
    const struct TFileDialogRequest* ShowingFileDialog() const { return showingDialog_; }

    TNativeApplication& Native() const { return *native_; }

protected:
    void ComponentRemoved(TComponent* child) override;

private:
    friend class TOpenDialog;
    friend class TWaitCursor;
    std::unique_ptr<TNativeApplication> native_;
    TForm* mainForm_ = nullptr;
    const TFileDialogRequest* showingDialog_ = nullptr;
    // The wait cursors alive.
    int waitCursors_ = 0;
};

// The message the exception display shows: a "." is added when the last
// character sorts after ".".
AnsiString ExceptionDisplayText(const AnsiString& message);

extern TApplication* Application;
