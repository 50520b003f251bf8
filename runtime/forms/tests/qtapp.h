// One QApplication for a test process (tests run under the offscreen platform).
#pragma once

#include <QApplication>

namespace kx::forms::test {

inline QApplication &app()
{
    static int argc = 1;
    static char name[] = "kxforms-test";
    static char *argv[] = {name, nullptr};
    static auto *instance = new QApplication(argc, argv);
    return *instance;
}

// Runs posted events, deferred deletes included.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace kx::forms::test
