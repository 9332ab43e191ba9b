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
// Qt must never see an exception: signals reach their handlers through
// connectGuarded() / connectClick(), other event handlers wrap their bodies
// in runHandler().
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <type_traits>
#include <vector>

#include "forms_export.h"

class QAbstractButton;
class QAction;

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
    // A callable for Qt connections that runs `handler` inside this
    // application's dispatch (the current one's once this is destroyed). It
    // passes the signal's arguments on when `handler` takes them.
    template <typename Handler>
    auto guarded(Handler handler) {
        // The return type lets Qt find how many of a signal's arguments the
        // callable takes: none, or as many as `handler` does.
        return [self = QPointer<Application>(this), handler = std::move(handler)](
                   const auto&... args) -> std::enable_if_t<std::is_invocable_v<const Handler&, decltype(args)...>> {
            (self ? *self : instance()).runHandler([&] { std::invoke(handler, args...); });
        };
    }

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

// Connects `signal` of `sender` to `handler`, run inside the current
// application's dispatch; `receiver` is the connection's context, so the
// handler no longer runs once it is destroyed. `handler` takes none of the
// signal's arguments, or the first ones.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* receiver, Handler handler) {
    return QObject::connect(sender, signal, receiver, Application::instance().guarded(std::move(handler)));
}

// The common cases: a button's click, a menu item's (or shortcut's) trigger.
ALVOR_FORMS_EXPORT QMetaObject::Connection connectClick(const QAbstractButton* button, const QObject* receiver,
                                                        std::function<void()> handler);
ALVOR_FORMS_EXPORT QMetaObject::Connection connectClick(const QAction* action, const QObject* receiver,
                                                        std::function<void()> handler);

}  // namespace alvor::forms
