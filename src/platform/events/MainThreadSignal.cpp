// MainThreadSignal: an eventfd watched by the main loop.
#include "platform/events/MainThreadSignal.h"

#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace vek {

struct MainThreadSignalLoop {
    static gboolean Readable(gint, GIOCondition, gpointer raw)
    {
        auto& signal = *static_cast<MainThreadSignal*>(raw);
        uint64_t count = 0;
        while (read(signal.line, &count, sizeof count) < 0 && errno == EINTR) {
        }
        // Cleared before the run: a raise during it writes again, so none is lost.
        signal.raised.store(false);
        signal.callback(signal.argument);
        return G_SOURCE_CONTINUE;
    }
};

MainThreadSignal::MainThreadSignal(Callback callback, void* argument) : callback(callback), argument(argument)
{
    line = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (line < 0)
        return;
    GSource* watch = g_unix_fd_source_new(line, G_IO_IN);
    g_source_set_callback(watch, G_SOURCE_FUNC(&MainThreadSignalLoop::Readable), this, nullptr);
    // A source that may not recurse is taken off the loop's poll and put back around every run,
    // which wakes the loop twice more each time; the callback reads the line before it runs, so a
    // loop nested in it finds nothing to run again.
    g_source_set_can_recurse(watch, TRUE);
    source = g_source_attach(watch, nullptr);
    g_source_unref(watch);
}

MainThreadSignal::~MainThreadSignal()
{
    if (source != 0)
        g_source_remove(source);
    if (line >= 0)
        close(line);
}

void MainThreadSignal::Raise()
{
    if (line < 0 || raised.exchange(true))
        return;
    const uint64_t one = 1;
    while (write(line, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

}  // namespace vek
