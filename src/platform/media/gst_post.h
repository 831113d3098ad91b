#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

#include <gst/gst.h>

/**
 * The only way GStreamer threads talk to Qt objects. A streaming thread, a promise callback or a pad probe holds an
 * OwnerGuard (shared) and posts a closure through it; the closure runs later on the owner's (UI) thread. Once the
 * owner has cleared the guard (first thing in its destructor) nothing more is posted, and closures already queued
 * are dropped unrun by Qt when the owner dies.
 */
class OwnerGuard
{
public:
    explicit OwnerGuard(QObject *owner) : _owner(owner) {}

    /// Any thread. Never blocks for longer than the post itself.
    void post(std::function<void()> fn)
    {
        std::lock_guard lock(_mutex);
        if (_owner)
            QMetaObject::invokeMethod(_owner, std::move(fn), Qt::QueuedConnection);
    }

    /// As post(), with the owner passed to the closure (cast to its class) when it runs.
    template<typename Owner, typename Fn>
    void postToOwner(Fn fn)
    {
        std::lock_guard lock(_mutex);
        if (_owner) {
            auto *owner = static_cast<Owner *>(_owner);
            QMetaObject::invokeMethod(
                _owner, [owner, fn = std::move(fn)]() mutable { fn(owner); }, Qt::QueuedConnection);
        }
    }

    /// Owner's thread, before the owner goes.
    void clear()
    {
        std::lock_guard lock(_mutex);
        _owner = nullptr;
    }

private:
    std::mutex _mutex;
    QObject *_owner;
};

using OwnerGuardPtr = std::shared_ptr<OwnerGuard>;

/// Heap copy of a guard handed to C callbacks as user data; freed by deleteGuardCopy.
inline gpointer newGuardCopy(const OwnerGuardPtr &guard)
{
    return new OwnerGuardPtr(guard);
}

inline void deleteGuardCopy(gpointer data)
{
    delete static_cast<OwnerGuardPtr *>(data);
}

inline OwnerGuard &guardFrom(gpointer data)
{
    return **static_cast<OwnerGuardPtr *>(data);
}

/// How a bus sync handler lets a message go once it has taken what it needs. A dropped message is the handler's to
/// release (GstBus leaves that to it), and every message holds the element that posted it: one left unreleased keeps
/// that element, and through it the whole pipeline with its sockets and threads, alive for good.
inline GstBusSyncReply dropMessage(GstMessage *message)
{
    gst_message_unref(message);
    return GST_BUS_DROP;
}

/// Stops a pipeline for good, before its owner's last reference goes: NULL first (its streaming threads are joined
/// there, so no callback runs after this), then the bus lets go of the sync handler and refuses and releases any
/// message that would still hold one of its elements.
inline void stopPipeline(GstElement *pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_bus_set_flushing(bus, TRUE);
    gst_object_unref(bus);
}

/// Owning handles for GStreamer objects so that closures carrying them release them wherever they end.
struct GstObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
using ElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using MessageRef = std::shared_ptr<GstMessage>;
using SampleRef = std::shared_ptr<GstSample>;

inline MessageRef refMessage(GstMessage *message)
{
    return MessageRef(gst_message_ref(message), gst_message_unref);
}

inline SampleRef adoptSample(GstSample *sample)
{
    return SampleRef(sample, [](GstSample *s) {
        if (s)
            gst_sample_unref(s);
    });
}
