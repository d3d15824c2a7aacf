// The client side of the automation server tests: gdbus calls to class SV on the session bus
// while the test keeps its own events running, and a wait that lets events run.
#pragma once

#include "shell/SvDBusAdaptor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>

// Failures show texts as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace sv::test {

// Lets events run until the condition holds; false when it still does not after a minute (a
// safety net against a hang, not a measure of speed).
template <typename Condition>
bool SpinUntil(Condition&& condition) {
    QDeadlineTimer safety(60000);
    while (!condition()) {
        if (safety.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs gdbus against the session bus while this process keeps serving; its printed answer, or
// "error: " and what it printed on standard error.
inline QString Gdbus(const QStringList& args) {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), args);
    EXPECT_TRUE(SpinUntil([&] { return gdbus.state() == QProcess::NotRunning; }));
    const QString err = QString::fromUtf8(gdbus.readAllStandardError()).trimmed();
    return err.isEmpty() ? QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed()
                         : QStringLiteral("error: ") + err;
}

// Calls of one server, by its bus name.
class SvClient {
public:
    explicit SvClient(QString destination = QString::fromLatin1(kAutomationService))
        : destination_(std::move(destination)) {}

    QString Call(const QString& method, const QStringList& args = {}) const {
        return Gdbus(Base() + QStringList{"--method", QStringLiteral("org.koreth.Sortivo.SV.") + method} +
                     args);
    }
    QString Get(const QString& name) const {
        return Gdbus(Base() + QStringList{"--method", "org.freedesktop.DBus.Properties.Get",
                                          kAutomationInterface, name});
    }
    QString GetAll() const {
        return Gdbus(Base() + QStringList{"--method", "org.freedesktop.DBus.Properties.GetAll", kAutomationInterface});
    }
    QString Set(const QString& name, const QString& value) const {
        return Gdbus(Base() + QStringList{"--method", "org.freedesktop.DBus.Properties.Set",
                                          kAutomationInterface, name, value});
    }

private:
    QStringList Base() const {
        return {"call", "--session", "--dest", destination_, "--object-path", kAutomationPath};
    }

    QString destination_;
};

// A client of our own on a second connection of this process. Its connection closes once the
// last handle of it is gone, so Leave() drops them all.
class OwnClient {
public:
    // destination: the server's bus name.
    explicit OwnClient(const QString& name, QString destination = QString::fromLatin1(kAutomationService))
        : name_(name), destination_(std::move(destination)) {
        connection_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
    }
    ~OwnClient() { Leave(); }

    QDBusConnection& Connection() { return *connection_; }
    QString UniqueName() const { return connection_ ? connection_->baseService() : QString(); }

    // Calls a member and waits for its answer.
    QDBusPendingCall Call(const QString& member, const QList<QVariant>& args = {}) {
        // Plain messages: a QDBusInterface would first ask this very thread for the interface
        // and wait.
        QDBusMessage message =
            QDBusMessage::createMethodCall(destination_, kAutomationPath, kAutomationInterface, member);
        message.setArguments(args);
        QDBusPendingCall call = connection_->asyncCall(message);
        EXPECT_TRUE(SpinUntil([&] { return call.isFinished(); }));
        return call;
    }

    // Runs the action, from the event loop, each time the server sends CloseRequested.
    bool OnCloseRequested(std::function<void()> action) {
        onClose_ = std::make_unique<QTimer>();
        onClose_->setSingleShot(true);
        onClose_->setInterval(0);
        QObject::connect(onClose_.get(), &QTimer::timeout, std::move(action));
        return connection_->connect(destination_, kAutomationPath, kAutomationInterface, "CloseRequested",
                                    onClose_.get(), SLOT(start()));
    }

    void Leave() {
        if (!connection_) return;
        connection_.reset();
        QDBusConnection::disconnectFromBus(name_);
    }

private:
    QString name_;
    QString destination_;
    std::unique_ptr<QDBusConnection> connection_;
    std::unique_ptr<QTimer> onClose_;
};

}  // namespace sv::test
