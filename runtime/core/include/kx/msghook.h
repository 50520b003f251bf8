/* The plain C hook through which the link libraries ask the program to show a
 * message box (NvrMacDll's failure box, QvUsbComms' Retry/Cancel question).
 * Programs route it to their message box service; with no hook installed a
 * library uses its own fallback. Values follow the classic message box codes. */
#ifndef KX_MSGHOOK_H
#define KX_MSGHOOK_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KX_MB_OK = 0x00, KX_MB_OKCANCEL = 0x01, KX_MB_YESNO = 0x04, KX_MB_RETRYCANCEL = 0x05,
    KX_MB_ICONSTOP = 0x10, KX_MB_ICONQUESTION = 0x20, KX_MB_ICONEXCLAMATION = 0x30,
    KX_MB_ICONINFORMATION = 0x40,
    KX_MB_DEFBUTTON2 = 0x100
};
enum { KX_IDOK = 1, KX_IDCANCEL = 2, KX_IDRETRY = 4, KX_IDYES = 6, KX_IDNO = 7 };

/* Returns the button pressed (KX_ID*). May be called from any thread; the
 * caller blocks until the answer. text and caption are only valid during the call. */
typedef int (*kx_message_hook)(void *user, const char *text, const char *caption, unsigned style);

#ifdef __cplusplus
}
#endif
#endif
