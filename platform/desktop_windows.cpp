#include "platform/desktop_windows.h"

// Xlib's macros (None, Bool, Status) must not meet the program's own names: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quenby {

namespace {

    int IgnoreXError(Display*, XErrorEvent*) { return 0; }

    // A window can vanish between the listing and the question: such errors are expected, and
    // Xlib's default handler would end the program. The previous handler is put back after.
    class QuietErrors {
    public:
        explicit QuietErrors(Display* display)
            : m_display(display)
            , m_previous(XSetErrorHandler(IgnoreXError))
        {
        }
        ~QuietErrors()
        {
            XSync(m_display, False);
            XSetErrorHandler(m_previous);
        }
        QuietErrors(const QuietErrors&) = delete;
        QuietErrors& operator=(const QuietErrors&) = delete;

    private:
        Display* m_display;
        int (*m_previous)(Display*, XErrorEvent*);
    };

    std::string Latin1ToUtf8(const unsigned char* text, size_t length)
    {
        std::string out;
        out.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            const unsigned char c = text[i];
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    class X11DesktopWindows : public DesktopWindows {
    public:
        ~X11DesktopWindows() override
        {
            if (m_display)
                XCloseDisplay(m_display);
        }

        std::vector<WindowHandle> TopLevelWindows() override
        {
            std::vector<WindowHandle> windows;
            if (!Open())
                return windows;
            QuietErrors quiet(m_display);
            for (int screen = 0; screen < ScreenCount(m_display); ++screen) {
                const Window root = RootWindow(m_display, screen);
                // A window manager's list holds the programs' own windows, not its frames.
                if (ReadClientList(root, windows))
                    continue;
                Window rootReturn = 0;
                Window parent = 0;
                Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree(m_display, root, &rootReturn, &parent, &children, &count)) {
                    for (unsigned int i = 0; i < count; ++i)
                        windows.push_back(children[i]);
                    if (children)
                        XFree(children);
                }
            }
            return windows;
        }

        std::optional<uint32_t> WindowProcessId(WindowHandle window) override
        {
            if (!Open() || window == 0)
                return std::nullopt;
            QuietErrors quiet(m_display);
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            std::optional<uint32_t> pid;
            if (XGetWindowProperty(m_display, window, Intern("_NET_WM_PID"), 0, 1, False,
                    XA_CARDINAL, &type, &format, &count, &after, &data)
                    == Success
                && data) {
                if (type == XA_CARDINAL && format == 32 && count == 1)
                    pid = static_cast<uint32_t>(*reinterpret_cast<unsigned long*>(data));
                XFree(data);
            }
            return pid;
        }

        std::string WindowTitle(WindowHandle window) override
        {
            if (!Open() || window == 0)
                return {};
            QuietErrors quiet(m_display);
            const Atom utf8 = Intern("UTF8_STRING");
            std::string title;
            if (ReadTextProperty(window, Intern("_NET_WM_NAME"), utf8, title))
                return title;
            XTextProperty property {};
            if (!XGetWMName(m_display, window, &property) || !property.value)
                return {};
            if (property.encoding == XA_STRING) {
                title = Latin1ToUtf8(property.value, property.nitems);
            } else if (property.encoding == utf8) {
                title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
            } else {
                char** list = nullptr;
                int count = 0;
                if (Xutf8TextPropertyToTextList(m_display, &property, &list, &count) >= Success
                    && list) {
                    if (count > 0 && list[0])
                        title = list[0];
                    XFreeStringList(list);
                }
            }
            XFree(property.value);
            return title;
        }

        std::vector<std::string> WindowClassNames(WindowHandle window) override
        {
            std::vector<std::string> names;
            if (!Open() || window == 0)
                return names;
            QuietErrors quiet(m_display);
            XClassHint hint {};
            if (XGetClassHint(m_display, window, &hint)) {
                names.push_back(hint.res_name ? hint.res_name : "");
                names.push_back(hint.res_class ? hint.res_class : "");
                if (hint.res_name)
                    XFree(hint.res_name);
                if (hint.res_class)
                    XFree(hint.res_class);
            }
            return names;
        }

        void RestoreWindow(WindowHandle window) override
        {
            if (!Open() || window == 0)
                return;
            QuietErrors quiet(m_display);
            // Mapping an iconic window makes it normal again; the window manager is asked too.
            XMapWindow(m_display, window);
            Activate(window);
        }

        void BringToFront(WindowHandle window) override
        {
            if (!Open() || window == 0)
                return;
            QuietErrors quiet(m_display);
            XRaiseWindow(m_display, window);
            Activate(window);
        }

    private:
        bool Open()
        {
            if (!m_tried) {
                m_tried = true;
                m_display = XOpenDisplay(nullptr);
            }
            return m_display != nullptr;
        }

        Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

        bool ReadClientList(Window root, std::vector<WindowHandle>& windows)
        {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, root, Intern("_NET_CLIENT_LIST"), 0, 1L << 20, False,
                    XA_WINDOW, &type, &format, &count, &after, &data)
                    != Success
                || !data)
                return false;
            const bool ok = type == XA_WINDOW && format == 32;
            if (ok) {
                const auto* list = reinterpret_cast<const unsigned long*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    windows.push_back(list[i]);
            }
            XFree(data);
            return ok;
        }

        bool ReadTextProperty(Window window, Atom property, Atom type, std::string& text)
        {
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, window, property, 0, 4096, False, type, &actual,
                    &format, &count, &after, &data)
                    != Success
                || !data)
                return false;
            const bool ok = actual == type && format == 8;
            if (ok)
                text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
            return ok;
        }

        void Activate(Window window)
        {
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(m_display, window, &attributes))
                return;
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2; // from a pager: the window manager obeys
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(m_display, attributes.root, False,
                SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XFlush(m_display);
        }

        bool m_tried = false;
        Display* m_display = nullptr;
    };

} // namespace

std::unique_ptr<DesktopWindows> CreateX11DesktopWindows()
{
    return std::make_unique<X11DesktopWindows>();
}

} // namespace quenby
