// A window shown and made the active one, as the user's click on it makes it.
// The platform delivers the activation at the next turn of the event loop: the
// wait ends on it, and kHangGuard only turns an activation that never comes
// into a failure, however busy the machine.
#pragma once

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <chrono>

#include "kxtest/hang_guard.h"

namespace kx::forms::test {

[[nodiscard]] inline bool showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, static_cast<int>(kxtest::kHangGuard.count()));
}

}  // namespace kx::forms::test
