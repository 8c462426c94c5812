#include "platform/Forms.h"

void TApplication::Start() {
    Application = this;
    SetHandlerErrorHook([](const Exception& e) {
        if (Application)
            Application->ShowException(e);
    });
}

void TApplication::End() {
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
