// The module's application object: window ownership and exception dispatch.
#include "application.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>

#include "abort.h"
#include "message_service.h"
#include "platform/data/errors.h"

namespace alvor::forms {

namespace {
// Applications made and not yet destroyed; the latest is the current one.
std::vector<Application*>& applications() {
    static std::vector<Application*> all;
    return all;
}

QString messageOf(const std::exception& error) {
    if (auto* data = dynamic_cast<const alvor::data::DataError*>(&error)) return data->message();
    return QString::fromUtf8(error.what());
}
}  // namespace

Application::Application(QObject* parent) : QObject(parent) {
    setObjectName("Application");
    applications().push_back(this);
}

Application::~Application() {
    for (auto& window : windows_) delete window.data();  // a QPointer already cleared by an earlier destruction is null
    windows_.clear();
    delete ownWindow_.data();
    std::erase(applications(), this);
}

Application& Application::instance() {
    if (applications().empty()) new Application(QCoreApplication::instance());
    return *applications().back();
}

bool Application::exists() { return !applications().empty(); }

void Application::adopt(QWidget* window) {
    if (!window) return;
    for (const auto& w : windows_)
        if (w == window) return;
    std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    windows_.emplace_back(window);
}

void Application::release(QWidget* window) {
    if (window) window->deleteLater();
}

int Application::ownedWindowCount() const {
    int alive = 0;
    for (const auto& w : windows_) alive += !w.isNull();
    return alive;
}

bool Application::hasOwnWindow() const { return !ownWindow_.isNull(); }

QWidget* Application::ensureWindow() {
    if (!ownWindow_) {
        ownWindow_ = new QWidget(nullptr, Qt::Window);
        ownWindow_->setObjectName("ApplicationWindow");
        ownWindow_->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return ownWindow_;
}

void Application::setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
bool Application::hasExceptionHandler() const { return static_cast<bool>(handler_); }

bool Application::runHandler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

void Application::handleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        // Silent: the user has already been told.
    } catch (const std::exception& e) {
        dispatch(e);
    } catch (...) {
        MessageService::instance().showMessage("Ocorreu um erro desconhecido; a operação foi interrompida.",
                                               MessageIcon::Error);
    }
}

void Application::dispatch(const std::exception& error) {
    // A handler that fails (or raises while already handling) falls back to
    // the default display instead of letting the exception escape into Qt.
    if (!handler_ || inHandler_) {
        showDefaultMessage(error);
        return;
    }
    inHandler_ = true;
    try {
        handler_(error);
    } catch (const Abort&) {
    } catch (const std::exception& secondary) {
        showDefaultMessage(secondary);
    } catch (...) {
        showDefaultMessage(error);
    }
    inHandler_ = false;
}

void Application::showDefaultMessage(const std::exception& error) {
    MessageService::instance().showMessage(messageOf(error), MessageIcon::Error, MessageButton::Ok);
}

QMetaObject::Connection connectClick(const QAbstractButton* button, const QObject* receiver,
                                     std::function<void()> handler) {
    return connectGuarded(button, &QAbstractButton::clicked, receiver, std::move(handler));
}

QMetaObject::Connection connectClick(const QAction* action, const QObject* receiver, std::function<void()> handler) {
    return connectGuarded(action, &QAction::triggered, receiver, std::move(handler));
}

}  // namespace alvor::forms
