// Tells what Windows itself knows of a program's top-level windows, which an
// X11 tool cannot see under Wine: the frame around the client area, the
// styles, the work area, and the texts of the controls (a message box's
// text, a dialog's buttons).
//
//   window_probe TITLE
//
// prints one JSON object: {"workArea": [l, t, r, b], "windows": [...]}, with
// one entry per visible top-level window captioned TITLE:
//   {"pid": n, "x11": the X window Wine shows it in (0 when none),
//    "window": [l, t, r, b], "client": [l, t, r, b] (screen),
//    "style": n, "exStyle": n,
//    "controls": [{"class": s, "id": n, "visible": b, "text": s}]}
// and for a list box control also "list": {"count": n, "selected": n,
// "top": n, "itemHeight": n, "clientHeight": n}, for a static control
// "icon": whether it shows an icon.
//
//   window_probe --system-message CODE
//
// prints the system's text for the error CODE, as FormatMessage gives it.
//
//   window_probe --buttons
//
// prints the mouse buttons the desktop holds down, as any program's
// GetAsyncKeyState reads them: "left right middle", each "0" or "1".
// Texts are UTF-8. Exit code 0, or 2 on a wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                        size, nullptr, nullptr);
    return out;
}

std::wstring Wide(const char* text) {
    int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), units);
    out.resize(static_cast<size_t>(units) - 1);
    return out;
}

std::string Json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Json(const RECT& r) {
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + "]";
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT reaches controls of other processes, where GetWindowText
    // would not.
    // A program that is busy answers later; one that hangs reads as empty.
    DWORD_PTR length = 0, copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied))
        return {};
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256];
    int length = GetClassNameW(window, name, 256);
    return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (IsWindowVisible(window) && TextOf(window) == search->title) search->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

// A list box's state, by its messages; -1 where it does not answer.
std::string ListState(HWND list) {
    auto ask = [list](UINT message) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(list, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return -1L;
        return static_cast<long>(static_cast<LRESULT>(result));
    };
    RECT client{};
    GetClientRect(list, &client);
    return "{\"count\": " + std::to_string(ask(LB_GETCOUNT)) +
           ", \"selected\": " + std::to_string(ask(LB_GETCURSEL)) +
           ", \"top\": " + std::to_string(ask(LB_GETTOPINDEX)) +
           ", \"itemHeight\": " + std::to_string(ask(LB_GETITEMHEIGHT)) +
           ", \"clientHeight\": " + std::to_string(client.bottom - client.top) + "}";
}

std::string Describe(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT frame{}, client{};
    GetWindowRect(window, &frame);
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // Wine's X11 driver notes the X window on the window's properties.
    auto x11 = reinterpret_cast<uintptr_t>(GetPropW(window, L"__wine_x11_whole_window"));
    std::string out = "{\"pid\": " + std::to_string(pid) + ", \"x11\": " + std::to_string(x11) +
                      ", \"window\": " + Json(frame) +
                      ", \"client\": " + Json(client) +
                      ", \"style\": " + std::to_string(GetWindowLongW(window, GWL_STYLE) & 0xFFFFFFFFu) +
                      ", \"exStyle\": " + std::to_string(GetWindowLongW(window, GWL_EXSTYLE) & 0xFFFFFFFFu) +
                      ", \"controls\": [";
    std::vector<HWND> children;
    EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    for (size_t i = 0; i < children.size(); ++i) {
        if (i) out += ", ";
        out += "{\"class\": " + Json(Utf8(ClassOf(children[i]))) +
               ", \"id\": " + std::to_string(GetDlgCtrlID(children[i])) +
               ", \"visible\": " + (IsWindowVisible(children[i]) ? "true" : "false") +
               ", \"text\": " + Json(Utf8(TextOf(children[i])));
        if (lstrcmpiW(ClassOf(children[i]).c_str(), L"ListBox") == 0)
            out += ", \"list\": " + ListState(children[i]);
        if (lstrcmpiW(ClassOf(children[i]).c_str(), L"Static") == 0) {
            DWORD_PTR icon = 0;
            SendMessageTimeoutW(children[i], STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
            out += std::string(", \"icon\": ") + (icon ? "true" : "false");
        }
        out += "}";
    }
    return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc == 3 && std::string(argv[1]) == "--system-message") {
        wchar_t* text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(std::stoul(argv[2])), 0,
                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::printf("%s", text ? Utf8(text).c_str() : "");
        LocalFree(text);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--buttons") {
        auto down = [](int key) { return GetAsyncKeyState(key) < 0 ? 1 : 0; };
        std::printf("%d %d %d\n", down(VK_LBUTTON), down(VK_RBUTTON), down(VK_MBUTTON));
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_probe TITLE\n");
        return 2;
    }
    Search search{Wide(argv[1]), {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::string out = "{\"workArea\": " + Json(work) + ", \"windows\": [";
    for (size_t i = 0; i < search.found.size(); ++i) {
        if (i) out += ", ";
        out += Describe(search.found[i]);
    }
    std::printf("%s]}\n", out.c_str());
    return 0;
}
