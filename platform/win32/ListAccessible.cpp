// The list's accessible object. The list itself is the object (CHILDID_SELF):
// a list named by its control's accessible name, whose value is the current
// row's text; its rows are simple children, row k the child k + 1, as the
// system numbers a list box's items. What the system knows of the window
// (its parent, its place on the screen, the neighbours, what is under a
// point) comes from the system's own object for the window's client area.
//
// The object may outlive the list: a reader keeps what it was given. It holds
// only the window and finds the list through a property of that window, so
// once the window is gone it answers that it is disconnected.
#include "platform/win32/ListAccessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <atomic>

namespace {

// oleacc and oleaut32 (which bring ole32 and the RPC runtime) are loaded
// when a reader first asks for a list, not at start-up, and then kept.
struct ReaderCalls {
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&CreateStdAccessibleObject) createStdAccessibleObject = nullptr;
    decltype(&SysAllocStringLen) sysAllocStringLen = nullptr;
    decltype(&CoInitializeEx) coInitializeEx = nullptr;
};

template <class Function> Function Entry(HMODULE module, const char* name) {
    // Through a generic function pointer: FARPROC itself casts with a warning.
    return module ? reinterpret_cast<Function>(
                        reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                  : nullptr;
}

// Null when the system lacks any of them.
const ReaderCalls* Calls() {
    static const ReaderCalls* calls = [] {
        static ReaderCalls found;
        const auto load = [](const wchar_t* name) {
            return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        };
        const HMODULE oleacc = load(L"oleacc.dll"), oleaut = load(L"oleaut32.dll"),
                      ole = load(L"ole32.dll");
        found.lresultFromObject =
            Entry<decltype(found.lresultFromObject)>(oleacc, "LresultFromObject");
        found.createStdAccessibleObject =
            Entry<decltype(found.createStdAccessibleObject)>(oleacc, "CreateStdAccessibleObject");
        found.sysAllocStringLen =
            Entry<decltype(found.sysAllocStringLen)>(oleaut, "SysAllocStringLen");
        found.coInitializeEx = Entry<decltype(found.coInitializeEx)>(ole, "CoInitializeEx");
        const bool all = found.lresultFromObject && found.createStdAccessibleObject &&
                         found.sysAllocStringLen && found.coInitializeEx;
        return all ? &found : nullptr;
    }();
    return calls;
}

// The window property that leads from a list's window to its control.
const wchar_t* ListProperty() {
    static const ATOM atom = GlobalAddAtomW(L"vorkan.list.reader");
    return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(atom));
}

HRESULT Put(BSTR* out, const std::wstring& text) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    *out = Calls()->sysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutChild(VARIANT* out, LONG child) {
    if (!out)
        return E_POINTER;
    out->vt = child < 0 ? VT_EMPTY : VT_I4;
    out->lVal = child < 0 ? 0 : child;
    return child < 0 ? S_FALSE : S_OK;
}

class ListAccessible final : public IAccessible {
public:
    ListAccessible(HWND hwnd, IAccessible* system) : hwnd_(hwnd), system_(system) {}
    ~ListAccessible() {
        if (system_)
            system_->Release();
    }
    ListAccessible(const ListAccessible&) = delete;
    ListAccessible& operator=(const ListAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out)
            return E_POINTER;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) ||
            riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: readers call IAccessible itself.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible: the list and its rows.
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
        if (!count)
            return E_POINTER;
        if (!List())
            return RPC_E_DISCONNECTED;
        *count = LONG(std::max<LRESULT>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0), 0));
        return S_OK;
    }
    // The rows are simple children: the list answers for them.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (!child)
            return E_POINTER;
        *child = nullptr;
        return List() ? S_FALSE : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        const Win32Control* list = List();
        const int row = RowOf(child);
        if (!list || row < -1)
            return list ? E_INVALIDARG : RPC_E_DISCONNECTED;
        return Put(name, row < 0 ? list->AccessibleName() : RowText(*list, row));
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        const Win32Control* list = List();
        const int row = RowOf(child);
        if (!list || row < -1)
            return list ? E_INVALIDARG : RPC_E_DISCONNECTED;
        if (row >= 0)
            return DISP_E_MEMBERNOTFOUND; // a row has its text as its name
        return Put(value, RowText(*list, Current()));
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        const int row = RowOf(child);
        if (!role)
            return E_POINTER;
        if (!List() || row < -1)
            return List() ? E_INVALIDARG : RPC_E_DISCONNECTED;
        role->vt = VT_I4;
        role->lVal = row < 0 ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        const int row = RowOf(child);
        if (!state)
            return E_POINTER;
        if (!List() || row < -1)
            return List() ? E_INVALIDARG : RPC_E_DISCONNECTED;
        const bool focused = GetFocus() == hwnd_;
        LONG bits = STATE_SYSTEM_FOCUSABLE;
        if (row < 0) {
            bits |= focused ? STATE_SYSTEM_FOCUSED : 0;
            bits |= IsWindowVisible(hwnd_) ? 0 : STATE_SYSTEM_INVISIBLE;
            bits |= IsWindowEnabled(hwnd_) ? 0 : STATE_SYSTEM_UNAVAILABLE;
        } else {
            bits |= STATE_SYSTEM_SELECTABLE;
            if (row == Current())
                bits |= STATE_SYSTEM_SELECTED | (focused ? STATE_SYSTEM_FOCUSED : 0);
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    // The focused object: the current row while the list has the focus.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!List())
            return RPC_E_DISCONNECTED;
        if (GetFocus() != hwnd_)
            return PutChild(focus, -1);
        const int current = Current();
        return PutChild(focus, current >= 0 ? current + 1 : CHILDID_SELF);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!List())
            return RPC_E_DISCONNECTED;
        const int current = Current();
        return PutChild(selection, current >= 0 ? current + 1 : -1);
    }

    // What the system knows of the window, from its own object.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!List() || !system_)
            return RPC_E_DISCONNECTED;
        return system_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h,
                                          VARIANT child) override {
        if (!List() || !system_)
            return RPC_E_DISCONNECTED;
        return system_->accLocation(x, y, w, h, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
        if (!List() || !system_)
            return RPC_E_DISCONNECTED;
        return system_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
        if (!List() || !system_)
            return RPC_E_DISCONNECTED;
        return system_->accHitTest(x, y, hit);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* text) override {
        return Nothing(text);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* text) override { return Nothing(text); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
        if (topic)
            *topic = 0;
        return Nothing(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* text) override {
        return Nothing(text);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* text) override {
        return Nothing(text);
    }
    // A reader changes nothing: the list's rules decide its current line.
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // The list while its window is there; null once it is gone.
    const Win32Control* List() const {
        if (!IsWindow(hwnd_))
            return nullptr;
        const auto* list = static_cast<const Win32Control*>(GetPropW(hwnd_, ListProperty()));
        return list && list->Hwnd() == hwnd_ ? list : nullptr;
    }
    // The system's selection: the row the list draws as current.
    int Current() const { return int(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)); }
    // -1 for the list itself, the row for a row's child id, -2 for no such child.
    int RowOf(const VARIANT& child) const {
        if (child.vt != VT_I4)
            return -2;
        if (child.lVal == CHILDID_SELF)
            return -1;
        const LRESULT count = SendMessageW(hwnd_, LB_GETCOUNT, 0, 0);
        return child.lVal >= 1 && child.lVal <= count ? int(child.lVal - 1) : -2;
    }
    // A row's text as the list shows it; none for no row.
    static std::wstring RowText(const Win32Control& list, int row) {
        const auto* rows = dynamic_cast<const TListRowsShown*>(&list);
        return rows && row >= 0 ? rows->RowShown(row) : std::wstring();
    }
    HRESULT Nothing(BSTR* text) const {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        return List() ? S_FALSE : RPC_E_DISCONNECTED;
    }

    HWND hwnd_;
    IAccessible* system_;
    std::atomic<ULONG> references_{1};
};

} // namespace

LRESULT AnswerReaders(const Win32Control& list, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_GETOBJECT || LONG(lParam) != OBJID_CLIENT || !list.Hwnd())
        return 0;
    const ReaderCalls* calls = Calls();
    if (!calls)
        return 0;
    // The object is handed over through COM, which this thread may not have
    // started yet.
    static thread_local const bool com =
        (calls->coInitializeEx(nullptr, COINIT_APARTMENTTHREADED), true);
    (void)com;
    const HWND hwnd = list.Hwnd();
    SetPropW(hwnd, ListProperty(), HANDLE(&list));
    IAccessible* system = nullptr;
    if (FAILED(calls->createStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&system))))
        system = nullptr;
    auto* object = new ListAccessible(hwnd, system);
    const LRESULT answer = calls->lresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return answer > 0 ? answer : 0;
}

TellReadersCurrentChanged::~TellReadersCurrentChanged() {
    if (!list_ || !IsWindow(list_))
        return;
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, list_, OBJID_CLIENT, CHILDID_SELF);
    // The focus goes with the current row while the list has it.
    if (row_ >= 0 && GetFocus() == list_) {
        NotifyWinEvent(EVENT_OBJECT_SELECTION, list_, OBJID_CLIENT, row_ + 1);
        NotifyWinEvent(EVENT_OBJECT_FOCUS, list_, OBJID_CLIENT, row_ + 1);
    }
}
