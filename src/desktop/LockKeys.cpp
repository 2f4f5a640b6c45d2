/*
 * Reads the Caps, Num and Scroll Lock lights from the X server through XKB named indicators, when
 * built with X11 support and running on an X11 display; in every other case it reports nothing.
 */
#include "desktop/LockKeys.h"

#ifdef TERVANE_HAVE_X11
#include <QGuiApplication>
// After Qt: the X11 headers define macros that clash with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace tervane {

#ifdef TERVANE_HAVE_X11

namespace {

bool IsIndicatorLit(Display* display, const char* name)
{
    // only_if_exists is True, so an indicator name that the server does not know gives None rather
    // than a new atom, and counts as unlit.
    const Atom atom = XInternAtom(display, name, True);
    Bool lit = False;
    return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &lit, nullptr, nullptr) && lit;
}

}  // namespace

std::optional<LockKeyLights> ReadLockKeyLights()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    return LockKeyLights{IsIndicatorLit(display, "Caps Lock"), IsIndicatorLit(display, "Num Lock"),
                         IsIndicatorLit(display, "Scroll Lock")};
}

#else

std::optional<LockKeyLights> ReadLockKeyLights() { return std::nullopt; }

#endif

}  // namespace tervane
