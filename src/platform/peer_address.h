#pragma once

#include <QHostAddress>
#include <QString>

/// The text of a peer's address as rate keys and viewer records use it: an IPv4 peer is "a.b.c.d" also when a
/// dual-stack socket reports it as "::ffff:a.b.c.d"; an unknown address is "" (callers pick their own fallback).
QString peerAddressText(const QHostAddress &address);
