// The automation server: class SV on the D-Bus session bus, object path "/SV", interface
// "org.koreth.Sortivo.SV", under the per-process name "org.koreth.Sortivo.p<pid>" and, when no
// other instance holds it, the well-known name "org.koreth.Sortivo".
//
// Members: the methods Process(n) -> b, Monitor() -> b, Configure(s) -> b, AddSource(s) -> s,
// Info(s) -> s, Cancel, Pause, DoExit, Show, Hide; the properties source (read and write),
// LastError and state (read only); the signal CloseRequested, by which closing asks the
// attached clients to let go.
//
// A client attaches with its first call: it gets its own SV (which sets gAutomationMode) and is
// watched until its connection leaves the bus. Every close of the program (the main window,
// DoExit, the "terminate" command, a termination signal, the end of a command-line run) calls
// ReleaseAutomationClients before the unload: while a client is attached it sends CloseRequested
// and waits, letting events run, until every attached client but the one whose DoExit closes the
// program has left the bus or the time-out has passed; then closing goes on.
//
// The program's services (ServiceStartup.h) own the program's server: registered once the main
// window (or its headless stand-in) exists, ReleaseAutomationClients before the unload,
// unregistered at the unload.
//
// Threads: the user-interface thread only.
#pragma once

#include "shell/SvAutomation.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

class QDBusServiceWatcher;

namespace sv {

inline constexpr const char* kAutomationService = "org.koreth.Sortivo";
inline constexpr const char* kAutomationPath = "/SV";
inline constexpr const char* kAutomationInterface = "org.koreth.Sortivo.SV";
// How long closing waits for attached clients to let go.
inline constexpr int kAutomationReleaseMilliseconds = 10000;

// The per-process name: "org.koreth.Sortivo.p<pid>".
QString AutomationProcessService(long pid);

class SvDBusAdaptor;
class SvPropertiesAdaptor;

// The object exported at /SV: keeps one SV per attached client and watches the clients.
class SvAutomationServer : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit SvAutomationServer(IServiceTarget& target, QObject* parent = nullptr);
    ~SvAutomationServer() override;

    // Exports the object on the connection and asks for the per-process name and, when it is
    // free, the well-known one. True when the object and the per-process name are registered.
    bool Register(QDBusConnection connection, long pid);
    // Gives the names and the object back.
    void Unregister();

    // Whether the well-known name is ours.
    bool HoldsWellKnownName() const { return holdsWellKnownName_; }
    // The unique bus names of the attached clients still on the bus.
    QSet<QString> AttachedClients() const { return clients_; }

    // When a client is attached: sends CloseRequested and lets events run until every attached
    // client but the exit requester has left the bus or timeoutMs have passed; true when none of
    // them is left.
    bool ReleaseClients(int timeoutMs);
    // The client whose DoExit closes the program: closing does not wait for it to leave.
    void SetExitRequester(const QString& client) { exitRequester_ = client; }

    // gLastError of the program.
    std::string& LastErrorText();
    // The unique bus name of the client whose call is being served ("" outside a D-Bus call).
    QString CallingClient() const;
    // The SV of the calling client (attaching it on its first call).
    SV& Caller();
    // Answers the D-Bus call being served with an error (nothing outside a call).
    void FailCall(const std::string& reason);
    void FailCall(QDBusError::ErrorType type, const QString& reason);

Q_SIGNALS:
    // No attached client but the exit requester is left.
    void ClientsLeft();

private:
    void ClientLeft(const QString& service);
    void ForgetDepartedClients();
    bool OthersAttached() const;

    IServiceTarget& target_;
    QDBusConnection connection_{QString()};
    QString processService_;
    bool registered_ = false;
    bool holdsWellKnownName_ = false;
    QDBusServiceWatcher* watcher_ = nullptr;
    SvDBusAdaptor* adaptor_ = nullptr;
    SvPropertiesAdaptor* properties_ = nullptr;
    QSet<QString> clients_;
    QString exitRequester_;
    std::map<QString, std::unique_ptr<SV>> objects_;  // by client ("" for calls not from D-Bus)
};

// The D-Bus face of SV (interface org.koreth.Sortivo.SV).
class SvDBusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.koreth.Sortivo.SV")
    Q_PROPERTY(QString source READ source WRITE setSource)
    Q_PROPERTY(QString LastError READ LastError)
    Q_PROPERTY(int state READ state)
public:
    explicit SvDBusAdaptor(SvAutomationServer* server);

    QString source();
    void setSource(const QString& text);
    QString LastError();
    int state();

public Q_SLOTS:
    bool Process(short exitOnDone);
    bool Monitor();
    bool Configure(const QString& configuration);
    QString AddSource(const QString& src);
    QString Info(const QString& infoType);
    void Cancel();
    void Pause();
    void DoExit();
    void Show();
    void Hide();

Q_SIGNALS:
    void CloseRequested();

private:
    SvAutomationServer* server_;
};

// org.freedesktop.DBus.Properties of /SV, answered here rather than by Qt: Qt converts a written
// value to the property's type before the setter sees it, so a Set of "source" with a number
// would pass. Get, Set and GetAll read and write SvDBusAdaptor's properties for the calling
// client; a Set whose value is not of the property's D-Bus type is refused with InvalidArgs.
// GetAll leaves LastError as it was (reading source alone clears it).
class SvPropertiesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.Properties")
    // Qt describes the standard interface in the introspection data itself.
    Q_CLASSINFO("D-Bus Introspection", "")
public:
    SvPropertiesAdaptor(SvAutomationServer* server, SvDBusAdaptor* properties);

public Q_SLOTS:
    QDBusVariant Get(const QString& interfaceName, const QString& propertyName);
    void Set(const QString& interfaceName, const QString& propertyName, const QDBusVariant& value);
    QVariantMap GetAll(const QString& interfaceName);

private:
    // The index of the named property of the SV interface, or -1 after answering with an error.
    int FindProperty(const QString& interfaceName, const QString& propertyName);
    bool KnownInterface(const QString& interfaceName);

    SvAutomationServer* server_;
    SvDBusAdaptor* properties_;
};

// The closing rule for attached clients, called by every close before the unload: asks the
// clients attached to the server (null: none) to let go and waits for them up to timeoutMs, then
// clears automationMode (gAutomationMode) so the unload goes on. True when no client is left.
bool ReleaseAutomationClients(bool& automationMode, SvAutomationServer* server,
                              int timeoutMs = kAutomationReleaseMilliseconds);

}  // namespace sv
