#pragma once

#include <gst/gst.h>

#include <QString>

/// The text of an error or warning message from a GStreamer bus, with its debug detail.
struct GstProblem
{
    bool fatal = false; ///< an error (the pipeline stops), not a warning
    QString text;
    QString debug;

    /// `message` must be a GST_MESSAGE_ERROR or GST_MESSAGE_WARNING.
    static GstProblem from(GstMessage *message)
    {
        GError *error = nullptr;
        gchar *debug = nullptr;
        GstProblem problem;
        problem.fatal = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        if (problem.fatal)
            gst_message_parse_error(message, &error, &debug);
        else
            gst_message_parse_warning(message, &error, &debug);
        problem.text = QString::fromUtf8(error ? error->message : "unknown error");
        problem.debug = QString::fromUtf8(debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
        return problem;
    }
};
