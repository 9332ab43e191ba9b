// The module's own application object (distinct from the host's): it owns
// the module's windows until it is destroyed, and runs every event handler
// inside its exception dispatch:
//   - a silent Abort is dropped without display;
//   - any other std::exception goes to the installed exception handler
//     (the error window's translation after synchronisation) or, before one
//     is installed, to the default message box (the message text, error
//     icon, OK) through the MessageService;
//   - anything thrown that is not a std::exception gets the default message
//     box with a generic text, never the handler.
// Qt must never see an exception: event handlers wrap their bodies in
// runHandler() (or connect through guarded()).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

#include "forms_export.h"

namespace alvor::forms {

using ExceptionHandler = std::function<void(const std::exception&)>;

class ALVOR_FORMS_EXPORT Application : public QObject {
    Q_OBJECT
public:
    // The latest Application made is the process's current one until it is
    // destroyed (then the one made before it is current again).
    explicit Application(QObject* parent = nullptr);
    ~Application() override;  // destroys every window it still owns

    // The module's application object; when none was made yet, one is made
    // (owned by the Qt application object) so dialogs work in any program.
    static Application& instance();
    static bool exists();

    // Ownership of windows: an owned window is destroyed with the application
    // object, unless it was destroyed before. Returns the window.
    template <typename W>
    W* own(W* window) {
        adopt(window);
        return window;
    }
    void adopt(QWidget* window);
    // Deferred release: the window is destroyed when control returns to the
    // event loop (it may still be running one of its own handlers).
    void release(QWidget* window);
    int ownedWindowCount() const;  // those still alive

    // The application's own hidden window (made on demand).
    bool hasOwnWindow() const;
    QWidget* ensureWindow();

    // Exception event.
    void setExceptionHandler(ExceptionHandler handler);  // empty: back to the default box
    bool hasExceptionHandler() const;

    // Runs an event handler inside the dispatch; returns false when it ended
    // with an exception (silent abort included).
    bool runHandler(const std::function<void()>& handler);
    // A callable for Qt connections that runs `handler` inside the dispatch.
    std::function<void()> guarded(std::function<void()> handler);

    // Dispatches an exception already caught (std::current_exception()).
    void handleException(std::exception_ptr error);
    // The platform's default display of an exception.
    static void showDefaultMessage(const std::exception& error);

private:
    void dispatch(const std::exception& error);

    std::vector<QPointer<QWidget>> windows_;
    QPointer<QWidget> ownWindow_;
    ExceptionHandler handler_;
    bool inHandler_ = false;
};

}  // namespace alvor::forms
