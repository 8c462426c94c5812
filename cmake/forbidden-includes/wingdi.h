// Found before the system's own <wingdi.h> when the program's folders (app/,
// model/, display/, editing/, io/) are built: they reach Windows through the
// component layer only (platform/win32/).
#error "<wingdi.h> is for the component layer only (platform/win32/)"
