/* Reads and presses another program's windows as a user would, for the installer test
 * (scripts/test-windows-installer.sh builds it with MinGW-w64 and runs it under wine):
 *   dialog.exe text TITLE          prints the texts of the visible windows titled TITLE (spaces
 *                                  after it left out) and of their controls, one a line
 *   dialog.exe press TITLE BUTTON  presses the visible, enabled button whose text is BUTTON
 *                                  (without its "&") in such a window; status 1 when none is
 * The test display has no window manager and wine draws the controls itself, so neither the
 * texts nor the buttons can be reached through X. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

struct search
{
    const wchar_t *title;
    const wchar_t *button; /* NULL: print the texts */
    int pressed;
};

static void print(const wchar_t *text)
{
    char utf8[4096];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    if (length > 0)
        printf("%s\n", utf8);
}

/* The text as shown: a "&" marks the next letter as the mnemonic, "&&" is one "&". */
static void shown(const wchar_t *text, wchar_t *out, size_t size)
{
    size_t n = 0;
    for (; *text && n + 1 < size; ++text) {
        if (*text == L'&') {
            if (text[1] != L'&')
                continue;
            ++text;
        }
        out[n++] = *text;
    }
    out[n] = 0;
}

static BOOL CALLBACK control(HWND window, LPARAM data)
{
    struct search *search = (struct search *)data;
    wchar_t text[2048], plain[2048], kind[64];
    GetWindowTextW(window, text, 2048);
    if (!search->button) {
        if (IsWindowVisible(window) && text[0])
            print(text);
        return TRUE;
    }
    GetClassNameW(window, kind, 64);
    shown(text, plain, 2048);
    if (search->pressed || _wcsicmp(kind, L"Button") != 0 || wcscmp(plain, search->button) != 0
        || !IsWindowVisible(window) || !IsWindowEnabled(window))
        return TRUE;
    /* What a click makes the button send to its dialog. */
    PostMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                 (LPARAM)window);
    search->pressed = 1;
    return FALSE;
}

static BOOL CALLBACK topLevel(HWND window, LPARAM data)
{
    struct search *search = (struct search *)data;
    wchar_t title[512];
    size_t length;
    GetWindowTextW(window, title, 512);
    /* NSIS's pages give the window their caption with a space after it. */
    for (length = wcslen(title); length > 0 && title[length - 1] == L' '; --length)
        title[length - 1] = 0;
    if (!IsWindowVisible(window) || wcscmp(title, search->title) != 0)
        return TRUE;
    if (!search->button)
        print(title);
    EnumChildWindows(window, control, data);
    return !search->pressed;
}

int wmain(int argc, wchar_t **argv)
{
    struct search search = {NULL, NULL, 0};
    if (argc == 3 && wcscmp(argv[1], L"text") == 0) {
        search.title = argv[2];
    } else if (argc == 4 && wcscmp(argv[1], L"press") == 0) {
        search.title = argv[2];
        search.button = argv[3];
    } else {
        fprintf(stderr, "usage: dialog.exe text TITLE | press TITLE BUTTON\n");
        return 2;
    }
    EnumWindows(topLevel, (LPARAM)&search);
    return search.button && !search.pressed ? 1 : 0;
}
