// Found before the system's own <commdlg.h> when the program's folders (app/,
// model/, display/, editing/, io/) are built: they reach Windows through the
// component layer only (platform/win32/).
#error "<commdlg.h> is for the component layer only (platform/win32/)"
