#include "platform/Clipboard.h"

#include "platform/Forms.h"

// One clipboard object, owned by the application and found by its name.
TClipboard* Clipboard() {
    constexpr const char* kName = "Clipboard";
    if (auto* existing = dynamic_cast<TClipboard*>(Application->FindComponent(kName)))
        return existing;
    auto* clipboard = new TClipboard(Application);
    clipboard->Name = kName;
    return clipboard;
}
