// Helpers of the host's window tests: the application object, event pumping
// and the log window's lines without their time stamps.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host_dlg.h"
#include "info_box.h"
#include "kxtest/hang_guard.h"

namespace hostui::testing {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "host_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics (input devices) outlive a static
    // application object and would be torn down after it.
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// Runs the event loop until condition holds; false only when it has not held
// for the hang guard, which no load uses up.
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = kxtest::kHangGuard)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The log window's lines after the 17-character time stamp: the kind's
// marker and the text, e.g. " >> dd_reset_target()".
inline std::vector<std::string> shownLines(CHostDlg& dlg)
{
    std::vector<std::string> out;
    for (const std::string& line : dlg.logWindow().lines().lines())
        out.push_back(line.size() > 17 ? line.substr(17) : line);
    return out;
}

inline bool shows(CHostDlg& dlg, const std::string& markedText)
{
    for (const std::string& line : shownLines(dlg))
        if (line == markedText) return true;
    return false;
}

// The push button of a window with this caption, or nullptr.
inline QAbstractButton* buttonCaptioned(QWidget& window, const QString& caption)
{
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Presses a button that opens a modal Dlg and works the dialog while it is
// open: body runs once the dialog is the modal window, then the dialog is
// rejected unless body closed it. Returns whether such a dialog opened; a
// button that opens none returns false without waiting for one.
template <class Dlg>
bool pressForModal(QAbstractButton* button, const std::function<void(Dlg&)>& body)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        poll.stop();
        opened = true;
        body(*dlg);
        if (dlg->isVisible()) dlg->reject();
    });
    poll.start();
    button->click();
    return opened;
}

}  // namespace hostui::testing
