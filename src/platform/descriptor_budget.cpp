#include "platform/descriptor_budget.h"

#include <limits>

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <sys/resource.h>
#endif

int DescriptorBudget::openCount()
{
#ifdef Q_OS_LINUX
    // One directory read per call: a few microseconds for hundreds of descriptors, cheap next to an accept.
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count - 1; // the directory's own descriptor
#else
    return -1;
#endif
}

int DescriptorBudget::limit()
{
#ifdef Q_OS_LINUX
    rlimit limits {};
    if (::getrlimit(RLIMIT_NOFILE, &limits) != 0 || limits.rlim_cur == RLIM_INFINITY)
        return -1;
    return int(qMin<rlim_t>(limits.rlim_cur, rlim_t(std::numeric_limits<int>::max())));
#else
    return -1;
#endif
}

bool DescriptorBudget::hasRoom(int reserve)
{
    const int most = limit();
    if (most < 0)
        return true;
    const int open = openCount();
    return open < 0 || open + reserve < most;
}
