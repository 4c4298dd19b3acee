/* The least a window's first frame can cost here: SDL's video, a full-screen OpenGL window with
 * the game's attributes, its context, one clear and one swap. bench/first_frame.py --floor builds
 * it with the C compiler and times it exactly as the game: it logs the same
 * "startup: <phase> at <monotonic us>" lines.
 *
 * Like the game, on an X server where no window manager announces itself it makes the full-screen
 * window as a window of the screen's size, not through SDL's request (which then waits 100 ms for
 * an answer nobody gives). With the argument "sdl-request" it always asks SDL for full screen. */
#include <SDL.h>
#include <SDL_opengl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static void mark(const char* phase) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    fprintf(stderr, "startup: %s at %lld us\n", phase, (long long)ts.tv_sec * 1000000 + ts.tv_nsec / 1000);
}

/* The same question as the game's (backend/sdl/X11WindowManager.cpp). */
static int windowManagerAnnounced(void) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0) return 1;
    Display* display = XOpenDisplay(NULL);
    if (!display) return 1;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = NULL;
    int announced = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &left, &data) == Success && data) {
        announced = count > 0;
        XFree(data);
    }
    XCloseDisplay(display);
    return announced;
}

int main(int argc, char** argv) {
    int sdlRequest = argc > 1 && strcmp(argv[1], "sdl-request") == 0;
    mark("entry");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    mark("video ready");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_DisplayMode mode;
    int w = 1366, h = 768;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (sdlRequest || windowManagerAnnounced()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) return 1;
    mark("window created");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 1;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    mark("GL context current");
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    mark("first frame presented");
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
