// The system clipboard.
#pragma once

#include "platform/Classes.h"

// The application's access to the system clipboard, for 8-bit text.
class TClipboard : public TComponent {
public:
    explicit TClipboard(TComponent* Owner);
    ~TClipboard() override;

    // Empties the clipboard of everything it held and puts the text there as
    // its only contents. `buffer` ends with a zero byte, which marks the end
    // and is not part of the text. Fails with "Cannot open clipboard" when the
    // clipboard cannot be taken; it then keeps what it held.
    void SetTextBuf(const char* buffer);

private:
    std::unique_ptr<class TNativeClipboard> native_;
};

// The application's one clipboard object, made on its first use and released
// with the application.
TClipboard* Clipboard();
