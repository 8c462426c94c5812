// The tests' driver in Win32: a list as a screen reader reads it, through
// the system's accessibility interface (IAccessible), as asked for by a
// reader in the program's own process.
#include "platform/win32/Win32Native.h"

#include <ole2.h>
#include <oleacc.h>

#include "platform/testing/Driver.h"

namespace drive {

namespace {

AnsiString Take(HRESULT result, BSTR text) {
    AnsiString bytes;
    if (SUCCEEDED(result) && text)
        bytes = Utf8FromWide(std::wstring_view(text, SysStringLen(text)));
    SysFreeString(text);
    return bytes;
}

} // namespace

TAccessibleLook ReadAccessible(const TListBox& list) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* reader = nullptr;
    if (FAILED(AccessibleObjectFromWindow(WindowOf(list), DWORD(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&reader))) ||
        !reader)
        return {};
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    TAccessibleLook look;
    VARIANT role;
    VariantInit(&role);
    look.IsList = SUCCEEDED(reader->get_accRole(self, &role)) && role.vt == VT_I4 &&
                  role.lVal == ROLE_SYSTEM_LIST;
    VariantClear(&role);
    BSTR text = nullptr;
    HRESULT result = reader->get_accName(self, &text);
    look.Name = Take(result, text);
    text = nullptr;
    result = reader->get_accValue(self, &text);
    look.Value = Take(result, text);
    reader->Release();
    return look;
}

} // namespace drive
