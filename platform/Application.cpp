// The application object: the message loop, the exception display and
// message boxes, over the system's native application (platform/Widgetset.h).
#include <utility>

#include "platform/Forms.h"

#include "platform/Widgetset.h"

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv, TProgramIdentity identity)
    : TComponent(nullptr) {
    SetProgramIdentity(std::move(identity));
    native_ = MakeNativeApplication(argc, argv);
    // This is the running application, whose box shows handler errors.
    Application = this;
    // The hook captures nothing and looks up the global at the time of the error, so it shows the
    // box of whichever application is current then.
    SetHandlerErrorHook([](const Exception& e) {
        if (Application)
            Application->ShowException(e);
    });
}

// The forms go before the system's application.
TApplication::~TApplication() {
    // This class's own members are already gone when the base destructor runs, so the children are
    // destroyed here, while native_ still exists.
    DestroyComponents();
    // An application created later has put itself in the global; its pointer and hook must then
    // stay.
    if (Application == this) {
        Application = nullptr;
        SetHandlerErrorHook(nullptr);
    }
}

// A main form that is gone is never used again.
void TApplication::ComponentRemoved(TComponent* child) {
    if (child == mainForm_)
        mainForm_ = nullptr;
}

void TApplication::Run() {
    if (!mainForm_)
        return;
    mainForm_->Show();
    native_->Run();
}

// The font's height is in design pixels, as the layout is.
void TApplication::SetFont(const TFontChoice& font) {
    native_->SetFont({font.Name, LayerScale().Native(font.PixelHeight)});
}

AnsiString ExceptionDisplayText(const AnsiString& message) {
    // A full stop is added after letters and digits, but not after '.', '!' or ')', whose codes
    // are no higher than that of '.'. The cast makes bytes from 128 up count as high, not
    // negative.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

namespace {

TNativeWindow* NativeWindowOf(TForm* form) {
    return form ? &static_cast<TNativeWindow&>(form->Native()) : nullptr;
}

} // namespace

void TApplication::ShowException(const Exception& e) {
    // A handler replaces the box entirely and gets the exception itself, without the added full
    // stop.
    if (OnException) {
        OnException(e);
        return;
    }
    NativeShowBox(NativeWindowOf(mainForm_), ExceptionDisplayText(e.Message()), Title,
                     TBoxButtons::Ok, TBoxIcon::Error);
    ModalEnded();
}

TBoxAnswer TApplication::ShowMessageBox(const AnsiString& text, const AnsiString& caption,
                                        TBoxButtons buttons, TBoxIcon icon) {
    // The handler's answer goes back as it is, and no focus is restored, as no window was shown.
    if (OnMessageBox)
        return OnMessageBox(text, caption, buttons, icon);
    const TBoxAnswer answer = NativeShowBox(NativeWindowOf(mainForm_), text, caption, buttons, icon);
    ModalEnded();
    // The native answer is narrowed to the buttons offered: an Ok box gives Ok however it was
    // closed, and otherwise whatever is not Yes counts as No.
    if (buttons == TBoxButtons::Ok)
        return TBoxAnswer::Ok;
    return answer == TBoxAnswer::Yes ? TBoxAnswer::Yes : TBoxAnswer::No;
}

void TApplication::ModalEnded() {
    if (mainForm_)
        mainForm_->RestoreFocus();
}

// ---------------------------------------------------------------- file dialogs

namespace {

// "Text file|*.txt|All|*.*" -> its pairs; a description without a pattern
// is left out.
std::vector<std::pair<AnsiString, AnsiString>> FilterPairs(const AnsiString& filter) {
    std::vector<AnsiString> parts;
    size_t from = 0;
    for (size_t bar; (bar = filter.find('|', from)) != AnsiString::npos; from = bar + 1)
        parts.push_back(filter.substr(from, bar - from));
    parts.push_back(filter.substr(from));
    std::vector<std::pair<AnsiString, AnsiString>> pairs;
    // Stepping by two with a check on i + 1 drops an odd last part: "Text|*.txt|All" gives one
    // pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        pairs.emplace_back(parts[i], parts[i + 1]);
    return pairs;
}

} // namespace

// The name comes from the OnFileDialog handler if one is set, where an empty name means cancelled,
// or else from the native dialog. FileName changes only when something was chosen, so a cancelled
// dialog keeps its earlier name.
bool TOpenDialog::Execute() {
    std::optional<AnsiString> chosen;
    if (Application && Application->OnFileDialog) {
        AnsiString name = Application->OnFileDialog(*this, Saving());
        if (!name.empty())
            chosen = std::move(name);
    } else {
        const TFileDialogRequest request{Title,      FilterPairs(Filter), DefaultExt,
                                         InitialDir, FileName,            Options,
                                         Saving()};
        TForm* main = Application ? Application->MainForm() : nullptr;
        const TFileDialogRequest* before = nullptr;
        // The request lives on this stack frame, so the pointer to it must be put back on every
        // way out, the exception path included. Restoring the earlier value, not null, lets
        // dialogs nest.
        if (Application)
            before = std::exchange(Application->showingDialog_, &request);
        try {
            chosen = NativeRunFileDialog(NativeWindowOf(main), request);
        } catch (...) {
            if (Application)
                Application->showingDialog_ = before;
            throw;
        }
        if (Application)
            Application->showingDialog_ = before;
    }
    // The main window takes the focus back once the dialog is gone.
    if (Application)
        Application->ModalEnded();
    if (chosen)
        FileName = *chosen;
    return chosen.has_value();
}

// Only the change from 0 to 1 shows the cursor and only the change back to 0 hides it, so nested
// scopes do not flicker. The application is remembered so that both ends count on the same object,
// which must outlive this one.
TWaitCursor::TWaitCursor() : application_(Application) {
    if (application_ && application_->waitCursors_++ == 0)
        NativeShowWaitCursor(true);
}

TWaitCursor::~TWaitCursor() {
    if (application_ && --application_->waitCursors_ == 0)
        NativeShowWaitCursor(false);
}
