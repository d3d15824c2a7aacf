#include "shell/SvDBusAdaptor.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>
#include <exception>

namespace sv {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

}  // namespace

QString AutomationProcessService(long pid) {
    return QString::fromLatin1(kAutomationService) + QStringLiteral(".p") + QString::number(pid);
}

// ---- The exported object ----

SvAutomationServer::SvAutomationServer(IServiceTarget& target, QObject* parent)
    : QObject(parent), target_(target) {
    adaptor_ = new SvDBusAdaptor(this);
}

SvAutomationServer::~SvAutomationServer() {
    Unregister();
}

bool SvAutomationServer::Register(QDBusConnection connection, long pid) {
    Unregister();
    if (!connection.isConnected()) return false;
    connection_ = connection;
    if (!connection_.registerObject(QString::fromLatin1(kAutomationPath), this,
                                    QDBusConnection::ExportAdaptors))
        return false;
    registered_ = true;

    processService_ = AutomationProcessService(pid);
    QDBusConnectionInterface* bus = connection_.interface();
    if (bus == nullptr || bus->registerService(processService_, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement)
                                  .value() != QDBusConnectionInterface::ServiceRegistered) {
        Unregister();
        return false;
    }
    // A second instance keeps its per-process name only.
    holdsWellKnownName_ = bus->registerService(QString::fromLatin1(kAutomationService),
                                               QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement)
                              .value() == QDBusConnectionInterface::ServiceRegistered;

    watcher_ = new QDBusServiceWatcher(this);
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &SvAutomationServer::ClientLeft);
    return true;
}

void SvAutomationServer::Unregister() {
    if (!registered_) return;
    if (QDBusConnectionInterface* bus = connection_.interface()) {
        if (holdsWellKnownName_) bus->unregisterService(QString::fromLatin1(kAutomationService));
        if (!processService_.isEmpty()) bus->unregisterService(processService_);
    }
    connection_.unregisterObject(QString::fromLatin1(kAutomationPath));
    delete watcher_;
    watcher_ = nullptr;
    clients_.clear();
    registered_ = false;
    holdsWellKnownName_ = false;
    processService_.clear();
}

SV& SvAutomationServer::Caller() {
    const QString client = calledFromDBus() ? message().service() : QString();
    std::unique_ptr<SV>& object = objects_[client];
    if (!object) object = std::make_unique<SV>(target_);
    if (!client.isEmpty() && !clients_.contains(client) && watcher_ != nullptr) {
        clients_.insert(client);
        watcher_->addWatchedService(client);
    }
    return *object;
}

void SvAutomationServer::FailCall(const std::string& reason) {
    if (calledFromDBus()) sendErrorReply(QDBusError::Failed, Q(reason));
}

void SvAutomationServer::ClientLeft(const QString& service) {
    if (!clients_.remove(service)) return;
    if (watcher_ != nullptr) watcher_->removeWatchedService(service);
    objects_.erase(service);
    if (clients_.isEmpty()) emit ClientsLeft();
}

void SvAutomationServer::ForgetDepartedClients() {
    QDBusConnectionInterface* bus = connection_.interface();
    if (bus == nullptr) return;
    // A client may have left between its call and the start of the watch.
    const QSet<QString> clients = clients_;
    for (const QString& client : clients)
        if (!bus->isServiceRegistered(client).value()) ClientLeft(client);
}

bool SvAutomationServer::ReleaseClients(int timeoutMs) {
    ForgetDepartedClients();
    if (clients_.isEmpty()) return true;
    emit adaptor_->CloseRequested();

    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(this, &SvAutomationServer::ClientsLeft, &wait, &QEventLoop::quit);
    timeout.start(timeoutMs);
    if (!clients_.isEmpty()) wait.exec();
    return clients_.isEmpty();
}

// ---- The adaptor ----

SvDBusAdaptor::SvDBusAdaptor(SvAutomationServer* server) : QDBusAbstractAdaptor(server), server_(server) {}

namespace {

// Runs one member for the calling client; an error becomes the call's error answer.
template <typename Result, typename Member>
Result Serve(SvAutomationServer* server, Member&& member) {
    try {
        return member(server->Caller());
    } catch (const std::exception& e) {
        server->FailCall(e.what());
        return Result();
    }
}

}  // namespace

QString SvDBusAdaptor::source() {
    return Serve<QString>(server_, [](SV& sv) { return Q(sv.GetSource()); });
}

void SvDBusAdaptor::setSource(const QString& text) {
    Serve<bool>(server_, [&](SV& sv) {
        sv.SetSource(S(text));
        return true;
    });
}

QString SvDBusAdaptor::LastError() {
    return Serve<QString>(server_, [](SV& sv) { return Q(sv.LastError()); });
}

int SvDBusAdaptor::state() {
    return Serve<int>(server_, [](SV& sv) { return static_cast<int>(sv.state()); });
}

bool SvDBusAdaptor::Process(short exitOnDone) {
    return Serve<bool>(server_, [&](SV& sv) {
        std::int16_t exit = exitOnDone;
        return sv.Process(exit);
    });
}

bool SvDBusAdaptor::Monitor() {
    return Serve<bool>(server_, [](SV& sv) { return sv.Monitor(); });
}

bool SvDBusAdaptor::Configure(const QString& configuration) {
    return Serve<bool>(server_, [&](SV& sv) { return sv.Configure(S(configuration)); });
}

QString SvDBusAdaptor::AddSource(const QString& src) {
    return Serve<QString>(server_, [&](SV& sv) { return Q(sv.AddSource(S(src))); });
}

QString SvDBusAdaptor::Info(const QString& infoType) {
    return Serve<QString>(server_, [&](SV& sv) { return Q(sv.Info(S(infoType))); });
}

void SvDBusAdaptor::Cancel() {
    Serve<bool>(server_, [](SV& sv) {
        sv.Cancel();
        return true;
    });
}

void SvDBusAdaptor::Pause() {
    Serve<bool>(server_, [](SV& sv) {
        sv.Pause();
        return true;
    });
}

void SvDBusAdaptor::DoExit() {
    server_->Caller();
    // Closing ends the program: it runs after this call has been answered.
    QTimer::singleShot(0, server_, [server = server_] {
        try {
            server->Caller().DoExit();
        } catch (const std::exception&) {
        }
    });
}

void SvDBusAdaptor::Show() {
    Serve<bool>(server_, [](SV& sv) {
        sv.Show();
        return true;
    });
}

void SvDBusAdaptor::Hide() {
    Serve<bool>(server_, [](SV& sv) {
        sv.Hide();
        return true;
    });
}

// ---- The program's server ----

namespace {

// Not destroyed at exit: by then the bus connection may be gone with the application.
SvAutomationServer*& ProgramServer() {
    static SvAutomationServer* server = nullptr;
    return server;
}

}  // namespace

SvAutomationServer* gAutomationServer() {
    return ProgramServer();
}

bool RegisterAutomationServer(IServiceTarget& target) {
    SvAutomationServer*& server = ProgramServer();
    if (server != nullptr) return true;
    auto made = std::make_unique<SvAutomationServer>(target);
    if (!made->Register(QDBusConnection::sessionBus(), static_cast<long>(::getpid()))) return false;
    server = made.release();
    return true;
}

void UnregisterAutomationServer() {
    SvAutomationServer*& server = ProgramServer();
    if (server == nullptr) return;
    server->Unregister();
    // The unload may come from inside one of the server's own calls (DoExit).
    server->deleteLater();
    server = nullptr;
}

bool ReleaseAutomationClients(int timeoutMs) {
    if (!gAutomationMode()) return true;
    SvAutomationServer* server = gAutomationServer();
    const bool allLeft = server == nullptr || server->ReleaseClients(timeoutMs);
    // Closing goes on either way: the clients had their chance to let go.
    gAutomationMode() = false;
    return allLeft;
}

}  // namespace sv
