#include "platform/Clipboard.h"

#include "platform/Forms.h"
#include "platform/Widgetset.h"

TClipboard::TClipboard(TComponent* Owner) : TComponent(Owner), native_(MakeNativeClipboard()) {}

// The clipboard keeps its text: the system goes on serving it.
TClipboard::~TClipboard() = default;

void TClipboard::SetTextBuf(const char* buffer) {
    if (!native_->PutText(buffer))
        throw EClipboardException(SCannotOpenClipboard);
}

// One clipboard object, owned by the application and found by its name.
TClipboard* Clipboard() {
    constexpr const char* kName = "Clipboard";
    if (auto* existing = dynamic_cast<TClipboard*>(Application->FindComponent(kName)))
        return existing;
    auto* clipboard = new TClipboard(Application);
    clipboard->Name = kName;
    return clipboard;
}
