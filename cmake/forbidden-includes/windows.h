// Found before the system's own <windows.h> when the program's folders (app/,
// model/, display/, editing/, io/) are built: they reach Windows through the
// component layer only (platform/win32/).
#error "<windows.h> is for the component layer only (platform/win32/)"
