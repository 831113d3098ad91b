#pragma once

/**
 * The process's file descriptors against its limit (RLIMIT_NOFILE, soft). GLib aborts the whole process when it
 * cannot make a wakeup descriptor (any new main context, GStreamer bus or pipeline needs one), so a server that
 * lets peers take every descriptor lets them kill the program; servers check this before keeping a connection.
 */
namespace DescriptorBudget {

/// Descriptors open in this process now; -1 where this system cannot tell.
int openCount();
/// How many this process may have open (the soft limit); -1 when unknown or unlimited.
int limit();
/// False when fewer than `reserve` descriptors are left below the limit; true when either is unknown.
bool hasRoom(int reserve);

} // namespace DescriptorBudget
