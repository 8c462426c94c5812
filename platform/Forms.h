// The application object: start-up, the message loop and the display of errors.
#pragma once

#include "platform/Controls.h"

class QApplication;
class TOpenDialog;

// Buttons and answers of the application's message box.
inline constexpr unsigned MB_OK = 0x0, MB_YESNO = 0x4, MB_ICONERROR = 0x10;
inline constexpr int IDOK = 1, IDYES = 6, IDNO = 7;

class TApplication : public TComponent {
public:
    // Makes the toolkit's application; positions stay in pixels whatever the
    // screen's resolution.
    TApplication(int& argc, char** argv);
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

    // A modal message box; returns IDOK, IDYES or IDNO. OnMessageBox, when
    // set, gives the answer instead of a box.
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags);
    std::function<int(const AnsiString& text, const AnsiString& caption, unsigned flags)>
        OnMessageBox;

    // When set, answers every file dialog instead of showing it: the chosen
    // path, or an empty name for cancel. Only programs that drive the window
    // without a user (the fuzz programs) set it.
    std::function<AnsiString(const TOpenDialog& dialog, bool saving)> OnFileDialog;

    // Makes a font the application's font, registering a bundled copy of it
    // with the application when the system does not know the family.
    void SetFont(const TFontSpec& font);

    // After a modal box or dialog closes the main form gets the focus back.
    void ModalEnded();

protected:
    void ComponentRemoved(TComponent* child) override;

private:
    std::unique_ptr<QApplication> qt_;
    TForm* mainForm_ = nullptr;
};

// The message the exception display shows: a "." is added when the last
// character sorts after ".".
AnsiString ExceptionDisplayText(const AnsiString& message);

extern TApplication* Application;
