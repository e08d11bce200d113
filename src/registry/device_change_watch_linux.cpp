// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/device_change_watch.h"

#include <QFile>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace rq517 {

DeviceChangeWatch::DeviceChangeWatch(const QString& folder)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const uint32_t events =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), events) < 0) {
        // Without a watch every question answers "changed"; a failing close changes
        // nothing about that.
        (void)::close(m_fd);
        m_fd = -1;
    }
}

DeviceChangeWatch::~DeviceChangeWatch()
{
    if (m_fd >= 0)
        (void)::close(m_fd);
}

bool DeviceChangeWatch::changed()
{
    if (m_fd < 0)
        return true;
    bool any = !m_asked;
    m_asked = true;
    // Take every queued event: one change or a hundred, the answer is the same. An
    // overflowed queue reports itself as an event too.
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            // The watch broke: from now on always walk.
            (void)::close(m_fd);
            m_fd = -1;
            return true;
        }
        return any;
    }
}

} // namespace rq517
