#pragma once

/// The application's lifecycle as a screen sees it. On a desktop only a minimised or hidden window leaves the
/// foreground; losing focus does not, so a click into another window never closes a dialog or a sheet.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };
