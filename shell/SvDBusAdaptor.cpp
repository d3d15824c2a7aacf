/*
 * Routes D-Bus calls to the SV of the calling bus name and turns exceptions into error replies.
 * Methods go through Serve, which asks the server's Caller for that SV; property calls are checked
 * by name and type first and then reach the same Serve through Qt's property system. A client's
 * first call puts it under watch, and its departure drops its SV and may end a waiting
 * ReleaseClients. That wait must come before Unregister, which empties the client list and so
 * leaves nobody to wait for.
 */
#include "shell/SvDBusAdaptor.h"

#include "sessioncore/RunState.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaProperty>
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
    // Process id 4711 gives "org.koreth.Sortivo.p4711". The "p" is needed because no element of a
    // D-Bus name may begin with a digit.
    return QString::fromLatin1(kAutomationService) + QStringLiteral(".p") + QString::number(pid);
}

// ---- The exported object ----

SvAutomationServer::SvAutomationServer(IServiceTarget& target, QObject* parent)
    : QObject(parent), target_(target) {
    // Both adaptors are children of this object: ExportAdaptors finds them that way, and QObject
    // deletes them with their parent.
    adaptor_ = new SvDBusAdaptor(this);
    properties_ = new SvPropertiesAdaptor(this, adaptor_);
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
    // Set before the names are asked for, because Unregister returns at once while this is false
    // and could not take the exported object back when the per-process name is refused.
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
    // A client is known by its unique bus name, which the bus drops when the connection ends, so a
    // crashed client is noticed like one that left in good order.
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
    // The SVs in objects_ stay. Caller therefore tests clients_ apart from the object, so that
    // after a new Register a known client is watched again.
    clients_.clear();
    exitRequester_.clear();
    registered_ = false;
    holdsWellKnownName_ = false;
    processService_.clear();
}

QString SvAutomationServer::CallingClient() const {
    return calledFromDBus() ? message().service() : QString();
}

std::string& SvAutomationServer::LastErrorText() {
    return target_.Run().gLastError();
}

SV& SvAutomationServer::Caller() {
    const QString client = CallingClient();
    // The lookup creates an empty slot for a new name, and the reference fills it in place. Calls
    // from outside D-Bus share the slot "" and are never put under watch.
    std::unique_ptr<SV>& object = objects_[client];
    if (!object) object = std::make_unique<SV>(target_);
    if (!client.isEmpty() && !clients_.contains(client) && watcher_ != nullptr) {
        clients_.insert(client);
        watcher_->addWatchedService(client);
    }
    return *object;
}

void SvAutomationServer::FailCall(const std::string& reason) {
    FailCall(QDBusError::Failed, Q(reason));
}

void SvAutomationServer::FailCall(QDBusError::ErrorType type, const QString& reason) {
    // The error reply takes the place of the normal one, so the value the member returns
    // afterwards is not sent to the client.
    if (calledFromDBus()) sendErrorReply(type, reason);
}

void SvAutomationServer::ClientLeft(const QString& service) {
    // One departure can be reported twice, by the watcher and by ForgetDepartedClients; the second
    // report finds the name gone and stops here, before ClientsLeft could be emitted again.
    if (!clients_.remove(service)) return;
    if (watcher_ != nullptr) watcher_->removeWatchedService(service);
    objects_.erase(service);
    if (!OthersAttached()) emit ClientsLeft();
}

bool SvAutomationServer::OthersAttached() const {
    // Before any DoExit exitRequester_ is empty and matches no entry, since Caller never adds an
    // empty name, so each attached client counts.
    for (const QString& client : clients_)
        if (client != exitRequester_) return true;
    return false;
}

void SvAutomationServer::ForgetDepartedClients() {
    QDBusConnectionInterface* bus = connection_.interface();
    if (bus == nullptr) return;
    // A client may have left between its call and the start of the watch.
    const QSet<QString> clients = clients_;
    // The loop walks a copy because ClientLeft removes names from clients_.
    for (const QString& client : clients)
        if (!bus->isServiceRegistered(client).value()) ClientLeft(client);
}

bool SvAutomationServer::ReleaseClients(int timeoutMs) {
    ForgetDepartedClients();
    if (clients_.isEmpty()) return true;
    // Sent before the names are given back: the unload's calls to the bus follow it on the
    // same connection, so it leaves even when nobody is waited for.
    emit adaptor_->CloseRequested();
    // With the exit requester as the last client the signal has gone out, but nothing is waited
    // for.
    if (!OthersAttached()) return true;

    // The nested loop keeps serving timers and D-Bus calls while the caller is still in the middle
    // of closing, so state read before this point may have changed when it returns.
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(this, &SvAutomationServer::ClientsLeft, &wait, &QEventLoop::quit);
    timeout.start(timeoutMs);
    wait.exec();
    // Asked anew rather than judged by which signal ended the loop: the last client may leave just
    // as the time runs out, and a new one may attach during the wait.
    return !OthersAttached();
}

// ---- The adaptor ----

SvDBusAdaptor::SvDBusAdaptor(SvAutomationServer* server) : QDBusAbstractAdaptor(server), server_(server) {}

namespace {

// Runs one member for the calling client; an error becomes the call's error answer.
template <typename Result, typename Member>
Result Serve(SvAutomationServer* server, Member&& member) {
    // Caller is inside the try as well, so a failure to create the client's SV is also answered as
    // an error.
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
        // SV::Process takes a reference to a changeable value, so it gets a local copy; nothing is
        // handed back to the client.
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
    // Noted while the call is being served, because CallingClient gives "" once the timer runs.
    // Without it, ReleaseClients would wait for the very client that asked for the exit.
    server_->SetExitRequester(server_->CallingClient());
    // Closing ends the program: it runs after this call has been answered.
    QTimer::singleShot(0, server_, [server = server_] {
        try {
            // Outside a call this is the SV kept under "", created now if there is none. Creating
            // it sets the automation mode, which its DoExit then clears. An exception stops here,
            // since the client already has its answer and none may pass into the event loop.
            server->Caller().DoExit();
        } catch (const std::exception&) {
        }
    });
}

void SvDBusAdaptor::Show() {
    // SV::Show does nothing, yet the call still attaches the client through Caller.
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

// ---- The properties interface ----

namespace {

// The D-Bus type of a value as it came in a variant: basic types arrive as Qt values, the
// others still marshalled.
QString SignatureOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return qvariant_cast<QDBusArgument>(value).currentSignature();
    // A 32-bit integer gives "i", a string "s". A type unknown to Qt's D-Bus layer gives a null
    // pointer and so an empty signature, which matches no property's type.
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature != nullptr ? QString::fromLatin1(signature) : QString();
}

}  // namespace

SvPropertiesAdaptor::SvPropertiesAdaptor(SvAutomationServer* server, SvDBusAdaptor* properties)
    : QDBusAbstractAdaptor(server), server_(server), properties_(properties) {}

bool SvPropertiesAdaptor::KnownInterface(const QString& interfaceName) {
    // The D-Bus standard lets a caller leave the interface name empty, so that is taken as the SV
    // interface.
    if (interfaceName.isEmpty() || interfaceName == QLatin1String(kAutomationInterface)) return true;
    server_->FailCall(QDBusError::UnknownInterface, QStringLiteral("Interface %1 was not found in object %2")
                                                        .arg(interfaceName, QLatin1String(kAutomationPath)));
    return false;
}

int SvPropertiesAdaptor::FindProperty(const QString& interfaceName, const QString& propertyName) {
    if (!KnownInterface(interfaceName)) return -1;
    const QMetaObject* meta = properties_->metaObject();
    // An unknown name gives -1 and objectName gives an index below the offset, so the single
    // comparison below refuses both.
    const int index = meta->indexOfProperty(propertyName.toUtf8().constData());
    // Properties below the offset are QObject's own (objectName), not the interface's.
    if (index >= meta->propertyOffset()) return index;
    server_->FailCall(QDBusError::UnknownProperty, QStringLiteral("Property %1 was not found in object %2")
                                                       .arg(propertyName, QLatin1String(kAutomationPath)));
    return -1;
}

QDBusVariant SvPropertiesAdaptor::Get(const QString& interfaceName, const QString& propertyName) {
    const int index = FindProperty(interfaceName, propertyName);
    if (index < 0) return {};
    // The read runs the adaptor's getter and thus Serve, so a Get of "source" clears LastError,
    // unlike GetAll.
    return QDBusVariant(properties_->metaObject()->property(index).read(properties_));
}

void SvPropertiesAdaptor::Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value) {
    const int index = FindProperty(interfaceName, propertyName);
    if (index < 0) return;
    const QMetaProperty property = properties_->metaObject()->property(index);
    // Tested before the type, so a Set of "state" is answered with PropertyReadOnly whatever value
    // it carries.
    if (!property.isWritable()) {
        server_->FailCall(QDBusError::PropertyReadOnly, QStringLiteral("Property %1 is read-only").arg(propertyName));
        return;
    }
    const QString wanted = QString::fromLatin1(QDBusMetaType::typeToSignature(property.metaType()));
    const QString given = SignatureOf(value.variant());
    // For "source" the wanted signature is "s"; a Set with the 32-bit integer 5 arrives as "i" and
    // is refused before Qt can turn it into the text "5".
    if (given != wanted) {
        server_->FailCall(QDBusError::InvalidArgs, QStringLiteral("Property %1 takes a value of type '%2', not '%3'")
                                                       .arg(propertyName, wanted, given));
        return;
    }
    // A refusal by SetSource during a session is no D-Bus error: the Set succeeds and the reason
    // stands in LastError.
    property.write(properties_, value.variant());
}

QVariantMap SvPropertiesAdaptor::GetAll(const QString& interfaceName) {
    QVariantMap all;
    if (!KnownInterface(interfaceName)) return all;
    // A look at every property (as property browsers and introspection tools take) is no request:
    // the source getter, which clears LastError, must not hide the reason of the last refused
    // request, neither from this answer nor from a later LastError.
    std::string& lastError = server_->LastErrorText();
    // This must be a copy, because lastError refers to the very string the getters change.
    const std::string kept = lastError;
    const QMetaObject* meta = properties_->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        all.insert(QString::fromLatin1(property.name()), property.read(properties_));
    }
    lastError = kept;
    // Replaces the value the loop stored. If the kept text is a refusal, reading source empties
    // the string, the loop then records LastError as "", and this insert puts the refusal back
    // into the answer.
    all.insert(QStringLiteral("LastError"), Q(kept));
    return all;
}

bool ReleaseAutomationClients(bool& automationMode, SvAutomationServer* server, int timeoutMs) {
    // Without a server there is nobody to wait for, which counts as all clients having left.
    const bool allLeft = server == nullptr || server->ReleaseClients(timeoutMs);
    // Closing goes on either way: the clients had their chance to let go.
    automationMode = false;
    return allLeft;
}

}  // namespace sv
