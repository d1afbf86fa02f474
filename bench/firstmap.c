/* Launches a program and prints how long it took until its first top-level window was mapped
 * on the X display, then leaves it running and prints its process id.
 *
 *   cc -O2 -o firstmap bench/firstmap.c -lX11
 *   DISPLAY=:N ./firstmap CLASS program [arguments...]
 *
 * The clock starts just before the fork. A window counts when it, or a window below it (the
 * client inside a window manager's frame), has CLASS in its WM_CLASS (instance or class name,
 * compared without regard to case). The program's own output goes to /dev/null. Output, one
 * line: "<seconds> <pid>"; exit status 1 when no such window appeared within 30 seconds (the
 * program is then ended). */

#define _GNU_SOURCE

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int HasClass(Display *display, Window window, const char *wanted)
{
    XClassHint hint;
    int found = 0;
    if (XGetClassHint(display, window, &hint)) {
        found = (hint.res_name && strcasestr(hint.res_name, wanted))
            || (hint.res_class && strcasestr(hint.res_class, wanted));
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return found;
}

static int IsOrHoldsClass(Display *display, Window window, const char *wanted, int depth)
{
    if (HasClass(display, window, wanted))
        return 1;
    if (depth == 0)
        return 0;
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    int found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = IsOrHoldsClass(display, children[i], wanted, depth - 1);
        if (children)
            XFree(children);
    }
    return found;
}

static int IgnoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0; /* windows may be gone by the time they are looked at */
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s CLASS program [arguments...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    const int fd = ConnectionNumber(display);
    while (Now() - start < 30.0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            if (IsOrHoldsClass(display, event.xmap.window, argv[1], 2)) {
                printf("%.4f %d\n", Now() - start, (int)pid);
                fflush(stdout);
                return 0;
            }
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval wait = {0, 100000};
        select(fd + 1, &fds, NULL, NULL, &wait);
    }
    kill(pid, SIGTERM);
    fprintf(stderr, "no window of class %s\n", argv[1]);
    return 1;
}
