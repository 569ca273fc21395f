/*
 * Detects wine by looking up one function in the ntdll that is already loaded and calling it if
 * found; on other systems the lookup is not compiled in.
 */
#include "underwine.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString wineVersion()
{
#ifdef Q_OS_WIN
    // Wine's ntdll exports its version; Windows' own does not.
    using VersionFunction = const char *(__cdecl *)();
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll)
        return {};
    auto version = reinterpret_cast<VersionFunction>(
        reinterpret_cast<void *>(GetProcAddress(ntdll, "wine_get_version")));
    if (version)
        return QString::fromLatin1(version());
#endif
    return {};
}
