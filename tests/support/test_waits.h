#pragma once

// Every test program compiles with this header first (tests/CMakeLists.txt). QtTest's bare waits (QTRY_VERIFY,
// QTRY_COMPARE, ...) give up after 5 s, which a machine running a second build or suite beside the tests outruns
// (a page to load, a command to be logged). A wait ends as soon as its condition holds, so its limit is only a
// backstop for a fault: here the bare waits take the suite's backstop. A wait whose time is itself what the test
// checks names its limit (the _WITH_TIMEOUT forms).
#include <QtTest/qtestcase.h>

inline constexpr int kTestWaitBackstopMs = 30000;

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kTestWaitBackstopMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kTestWaitBackstopMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kTestWaitBackstopMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, kTestWaitBackstopMs)
