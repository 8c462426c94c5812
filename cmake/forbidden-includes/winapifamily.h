// Found before the system's own <winapifamily.h> when the program's folders
// (app/, model/, display/, editing/, io/) are built. Every header of the
// Windows interface includes it (<fileapi.h>, <handleapi.h>, <winternl.h>,
// ... as much as <windows.h>), and no header of the C or C++ library does:
// so no Windows header compiles there, whatever its name. They reach Windows
// through the component layer only (platform/win32/).
#error "The Windows headers are for the component layer only (platform/win32/)"
