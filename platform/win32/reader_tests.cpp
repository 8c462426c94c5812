// What only the Win32 list tells a screen reader: its rows as the children
// of its accessible object, the events it raises when its current row
// changes, and an object a reader keeps after the list is gone. The name,
// role and value every system gives are in platform/contract/.
#include "platform/win32/Win32FormFixture.h"

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <tuple>

namespace {

// The list's accessible object as a reader in this process gets it.
class Reader {
public:
    explicit Reader(HWND hwnd) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(AccessibleObjectFromWindow(hwnd, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&object_))))
            object_ = nullptr;
    }
    ~Reader() {
        if (object_)
            object_->Release();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    IAccessible* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    static VARIANT Child(LONG id) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = id;
        return v;
    }
    std::wstring Name(LONG child) const {
        BSTR text = nullptr;
        std::wstring name = SUCCEEDED(object_->get_accName(Child(child), &text)) && text
                                ? std::wstring(text, SysStringLen(text))
                                : L"<none>";
        SysFreeString(text);
        return name;
    }
    LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), LONG child) const {
        VARIANT out;
        VariantInit(&out);
        return SUCCEEDED((object_->*get)(Child(child), &out)) && out.vt == VT_I4 ? out.lVal : -1;
    }

private:
    IAccessible* object_ = nullptr;
};

// Row k is the child k + 1: a list item named by its text, selected and
// focused when it is the current row of the focused list.
TEST_F(FormTest, AReaderSeesTheRowsAsItems) {
    Fill(3);
    Lines().Put(2, "db \xE9");
    Lines().SetItemIndex(1);
    Pump();
    ASSERT_EQ(GetFocus(), list);
    const Reader reader(list);
    ASSERT_TRUE(reader);
    LONG count = 0;
    ASSERT_EQ(reader->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(reader.Name(1), L"line 0");
    EXPECT_EQ(reader.Name(3), L"db \u00E9");
    EXPECT_EQ(reader.Number(&IAccessible::get_accRole, 2), LONG(ROLE_SYSTEM_LISTITEM));
    const LONG current = reader.Number(&IAccessible::get_accState, 2);
    EXPECT_TRUE(current & STATE_SYSTEM_SELECTED);
    EXPECT_TRUE(current & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(reader.Number(&IAccessible::get_accState, 1) & STATE_SYSTEM_SELECTED);
    EXPECT_TRUE(reader.Number(&IAccessible::get_accState, CHILDID_SELF) & STATE_SYSTEM_FOCUSED);
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(reader->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 2);
    BSTR none = nullptr;
    EXPECT_EQ(reader->get_accName(Reader::Child(4), &none), E_INVALIDARG) << "no fourth row";
}

// A change of the current row is told as the list's value changing and,
// while the list has the focus, as the focus moving to the new row.
TEST_F(FormTest, AChangeOfTheCurrentRowIsToldToReaders) {
    static std::vector<std::tuple<DWORD, LONG, LONG>> heard;
    static HWND watched = nullptr;
    heard.clear();
    watched = list;
    const auto hear = [](HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
        if (hwnd == watched && object == OBJID_CLIENT)
            heard.emplace_back(event, object, child);
    };
    Fill(5);
    Pump();
    ASSERT_EQ(GetFocus(), list);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr,
                                         hear, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    Key(VK_DOWN);
    Lines().SetItemIndex(3);
    Pump();
    UnhookWinEvent(hook);
    const auto told = [](DWORD event, LONG child) {
        return std::count(heard.begin(), heard.end(), std::make_tuple(event, LONG(OBJID_CLIENT), child));
    };
    EXPECT_GE(told(EVENT_OBJECT_VALUECHANGE, CHILDID_SELF), 2);
    EXPECT_GE(told(EVENT_OBJECT_FOCUS, 1), 1) << "row 0 by the key";
    EXPECT_GE(told(EVENT_OBJECT_FOCUS, 4), 1) << "row 3 by the program";
}

// A reader may keep the object after the list is gone: it then says it is
// disconnected, and reads nothing of the list that was.
TEST_F(FormTest, AnObjectKeptAfterTheListIsGoneIsDisconnected) {
    auto* gone = new TListBox(form);
    gone->SetParent(form);
    gone->SetBounds(479, 300, 100, 100);
    gone->SetAccessibleName("Gone");
    gone->Items()->Add("line");
    gone->SetItemIndex(0);
    Pump();
    const Reader reader(WindowOf(gone));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.Name(CHILDID_SELF), L"Gone");
    delete gone;
    Pump();
    BSTR text = nullptr;
    EXPECT_EQ(reader->get_accName(Reader::Child(CHILDID_SELF), &text), RPC_E_DISCONNECTED);
    EXPECT_EQ(reader->get_accValue(Reader::Child(CHILDID_SELF), &text), RPC_E_DISCONNECTED);
    EXPECT_EQ(text, nullptr);
    LONG count = 0;
    EXPECT_EQ(reader->get_accChildCount(&count), RPC_E_DISCONNECTED);
}

} // namespace
