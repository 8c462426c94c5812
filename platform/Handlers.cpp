#include "platform/Controls.h"

namespace {

THandlerErrorHook handlerErrorHook = nullptr;

} // namespace

void SetHandlerErrorHook(THandlerErrorHook hook) {
    handlerErrorHook = hook;
}

// No exception may leave a handler: between it and the message loop lie the
// toolkit's or the system's frames, which cannot be unwound. An error in
// showing the error is dropped for the same reason.
void CallHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (handlerErrorHook) {
            try {
                handlerErrorHook(CurrentException());
            } catch (...) {
            }
        }
    }
}
