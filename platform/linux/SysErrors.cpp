// The system's descriptions of its error numbers.
#include <cstring>

#include "platform/SysUtils.h"

AnsiString SysErrorMessage(int code) {
    char buffer[256];
    // The GNU strerror_r gives its text, in the buffer or a static one.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return TrimErrorDescription(text ? text : "");
}
