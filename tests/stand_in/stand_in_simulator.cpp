// A stand-in for the simulator as it runs under Wine, for the tests: started as the runner of
// Windows programs, with the program's file first, it shows a top-level window titled "Train
// Simulator" whose class names that file in lower case (as Wine names it), deletes the explore
// marker after a while and ends later.
//
// Options after the program's file: --marker <host path> (the file to delete), --delete-after
// <seconds>, --exit-after <seconds>, --no-window (the window never appears).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "stand_in_simulator: no program file\n");
        return 2;
    }
    std::string program = argv[1];
    std::string marker;
    double deleteAfter = 1;
    double exitAfter = 3;
    bool window = true;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--marker" && i + 1 < argc)
            marker = argv[++i];
        else if (option == "--delete-after" && i + 1 < argc)
            deleteAfter = std::atof(argv[++i]);
        else if (option == "--exit-after" && i + 1 < argc)
            exitAfter = std::atof(argv[++i]);
        else if (option == "--no-window")
            window = false;
    }
    std::string file = program.substr(program.find_last_of("/\\") + 1);
    std::transform(file.begin(), file.end(), file.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    Display* display = nullptr;
    if (window) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "stand_in_simulator: no display\n");
            return 3;
        }
        const Window w
            = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 48, 0, 0, 0);
        XStoreName(display, w, "Train Simulator");
        XClassHint hint { file.data(), file.data() };
        XSetClassHint(display, w, &hint);
        XMapWindow(display, w);
        XSync(display, False);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool deleted = marker.empty();
    while (since() < exitAfter) {
        if (!deleted && since() >= deleteAfter) {
            ::unlink(marker.c_str());
            deleted = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (display)
        XCloseDisplay(display);
    return 0;
}
